#include "engine/foundation/host_context.h"

#include <cstring>
#include <string>

#include "platform/system/debug_sink.h"
#include "runtime/file_handle.h"
#include "runtime/float_to_int.h"
#include "runtime/import_interface.h"
#include "runtime/importable.h"
#include "runtime/time_context.h"

namespace zel {

namespace {

// The runtime counts time in frames at a chosen rate; at this rate a frame count over the rate
// is a time in seconds, which ties Seconds to HostTime.
constexpr double kSecondsRate = 1024.0;

bool g_timing_warning_shown = false;

// A name of the form stem.ext.n names the file stem.ext: cut at the second dot.
std::string LookupName(const char* name) {
  std::string copy(name);
  size_t first = copy.find('.');
  if (first != std::string::npos) {
    size_t second = copy.find('.', first + 1);
    if (second != std::string::npos) copy.resize(second);
  }
  return copy;
}

}  // namespace

bool IsTimingWarningShown() { return g_timing_warning_shown; }
void SetTimingWarningShown(bool shown) { g_timing_warning_shown = shown; }

HostContext::HostContext() { g_timing_warning_shown = false; }

HostContext::HostContext(HostContextMode mode) : Mode(mode) { g_timing_warning_shown = false; }

HostContext::HostContext(OpenGLDeviceC* graphics_device, TimeContextC* time_context,
                         DeviceContextC* device_context)
    : Mode(HostContextMode::FRAME),
      GraphicsDevice(graphics_device),
      TimeContext(time_context),
      DeviceContext(device_context) {
  g_timing_warning_shown = false;
}

HostContext::HostContext(ImportInterfaceC* import_interface, TimeContextC* time_context)
    : Mode(HostContextMode::IMPORT), ImportInterface(import_interface), TimeContext(time_context) {
  g_timing_warning_shown = false;
}

void HostContext::SetHostTime(int32_t ticks) {
  HostTime = ticks;
  if (TimeContext) {
    Seconds = static_cast<float>(TimeContext->tick_to_frame(ticks, kSecondsRate) / kSecondsRate);
  }
}

int32_t HostContext::SecondsToHostTime(float seconds) const {
  if (!TimeContext) return 0;
  // Out-of-range and NaN results follow the one conversion rule (INT_MIN).
  return float_to_int(TimeContext->frame_to_tick(static_cast<double>(seconds) * kSecondsRate,
                                                 kSecondsRate));
}

FileHandleC* HostContext::FindFileHandle(const char* name, const SuperClassIdC& super_class_filter,
                                         const ClassIdC& class_filter) {
  // An unnamed object has no file to look up; the lookup would have nothing to ask for.
  if (!ImportInterface || !name) return nullptr;
  std::string lookup = LookupName(name);
  FileHandleC* handle = ImportInterface->request_file(lookup.c_str(), super_class_filter,
                                                      class_filter);
  if (!handle) {
    platform::debug_printf("No file handle for '%s'!\n", lookup.c_str());
    return nullptr;
  }
  ImportableC* importable = handle->get_importable();
  if (importable && importable->has_properties()) {
    importable->edit_properties(DeviceContext, TimeContext, ImportInterface);
  }
  return handle;
}

void HostContext::SetShaderMatrix(MatrixSlot slot, const Matrix4f& matrix) {
  if (slot < 0 || slot >= MATRIX_SLOT_COUNT) return;
  ShaderMatrices[MATRIX_PLAIN][slot] = matrix;
  TransposeMatrix4(ShaderMatrices[MATRIX_TRANSPOSED][slot], matrix);
  InvertMatrix4(matrix, ShaderMatrices[MATRIX_INVERSE][slot]);
  TransposeMatrix4(ShaderMatrices[MATRIX_INVERSE_TRANSPOSED][slot],
                   ShaderMatrices[MATRIX_INVERSE][slot]);
}

void HostContext::SetCameraPosition(const Vector3f& position) {
  CameraPosition[0] = position.X;
  CameraPosition[1] = position.Y;
  CameraPosition[2] = position.Z;
  CameraPosition[3] = 1.0f;
}

}  // namespace zel
