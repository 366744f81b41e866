#pragma once

#include <cstdint>

#include "engine/foundation/matrix4f.h"
#include "runtime/class_id.h"

// Runtime classes the record points at; the record owns none of them.
class DeviceContextC;
class FileHandleC;
class ImportInterfaceC;
class OpenGLDeviceC;
class TimeContextC;

namespace zel {

class ExposedParamContainer;

// Kind of host call a record describes.
enum class HostContextMode : int32_t {
  NONE = 0,    // a default record
  IMPORT = 1,  // a scene file is imported
  LOAD = 2,    // the scene is read from the document
  FRAME = 3,   // a frame is drawn (the scene-graph tree window uses it too)
  SAVE = 4,
};

// What a host call into a scene graph passes down: the kind of call, its time and the runtime
// interfaces scene objects may use. The caller keeps the record in its own frame, pushes it on
// the host-context stack for the length of the call (HostContextScope) and pops it before it
// returns. Readers test every pointer for null: each mode fills only some of them.
class HostContext {
 public:
  // Groups of the shader matrix table: each slot as the engine uses it (rows first), its
  // transpose (OpenGL's order), its inverse and the transpose of the inverse.
  enum MatrixGroup : int32_t {
    MATRIX_PLAIN = 0,
    MATRIX_TRANSPOSED = 1,
    MATRIX_INVERSE = 2,
    MATRIX_INVERSE_TRANSPOSED = 3,
    MATRIX_GROUP_COUNT = 4,
  };
  // Slots of each group. World-view and world-view-projection are kept for the table's shape;
  // nothing fills or reads them, so they stay zero.
  enum MatrixSlot : int32_t {
    MATRIX_WORLD = 0,
    MATRIX_VIEW = 1,
    MATRIX_PROJECTION = 2,
    MATRIX_WORLD_VIEW = 3,
    MATRIX_WORLD_VIEW_PROJECTION = 4,
    MATRIX_SLOT_COUNT = 5,
  };

  // Mode 0, times 0, no interfaces.
  HostContext();
  // A record of the given mode and nothing else (the load and save records).
  explicit HostContext(HostContextMode mode);
  // Frame record: mode 3 with the three interfaces; the caller then sets the exposed
  // parameters and the host time.
  HostContext(OpenGLDeviceC* graphics_device, TimeContextC* time_context,
              DeviceContextC* device_context);
  // Import record: mode 1 with the import interface and the time context.
  HostContext(ImportInterfaceC* import_interface, TimeContextC* time_context);
  // The stack holds the record's address: a copy would be a different record.
  HostContext(const HostContext&) = delete;
  HostContext& operator=(const HostContext&) = delete;

  // HostTime = ticks; with a time context Seconds follows (ticks at 1024 frames per second,
  // divided by 1024). Without one Seconds keeps its value.
  void SetHostTime(int32_t ticks);
  // Seconds as ticks through the time context, truncated toward zero; 0 without one.
  int32_t SecondsToHostTime(float seconds) const;
  // The file the import interface finds under the name (a name "stem.ext.n" is looked up as
  // "stem.ext"), restricted by the filters. A found importable that has settings gets to edit
  // them. Null, with a debugger line when the lookup itself failed, when there is no file or
  // no import interface. The handle belongs to the host's file list.
  FileHandleC* FindFileHandle(const char* name, const SuperClassIdC& super_class_filter,
                              const ClassIdC& class_filter);

  // Stores the matrix in the slot of all four groups: as is, transposed, inverted (cofactor
  // inverse, no singularity test) and inverted and transposed.
  void SetShaderMatrix(MatrixSlot slot, const Matrix4f& matrix);
  const Matrix4f& GetShaderMatrix(MatrixGroup group, MatrixSlot slot) const {
    return ShaderMatrices[group][slot];
  }
  // Camera location x, y, z and 1.
  void SetCameraPosition(const Vector3f& position);

  HostContextMode Mode = HostContextMode::NONE;
  float Seconds = 0.0f;
  int32_t HostTime = 0;
  ImportInterfaceC* ImportInterface = nullptr;
  OpenGLDeviceC* GraphicsDevice = nullptr;
  TimeContextC* TimeContext = nullptr;
  DeviceContextC* DeviceContext = nullptr;
  ExposedParamContainer* ExposedParams = nullptr;

  // Frame mode: filled by the frame (view, projection, camera position) and by the renderer
  // (world) for shader parameters; zero until then.
  Matrix4f ShaderMatrices[MATRIX_GROUP_COUNT][MATRIX_SLOT_COUNT];
  float CameraPosition[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// The track controllers' once-only timing warning: set when the warning has been shown;
// cleared by every construction of a HostContext, so each host call may show it once more.
bool IsTimingWarningShown();
void SetTimingWarningShown(bool shown);

}  // namespace zel
