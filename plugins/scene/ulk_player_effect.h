#pragma once

#include <cstdint>

#include "engine/foundation/pointer.h"
#include "runtime/box2.h"
#include "runtime/effect.h"
#include "runtime/matrix2x3.h"

class DeviceContextC;
class DeviceInterfaceC;
class PlayerAttributesGroup;
class PlayerTransformGroup;
class TimeContextC;
class UlkSceneImporter;
class ViewportC;

namespace zel {
class ExposedParamContainer;
class VantOGLRenderer;
}  // namespace zel

// "VRK ULK Player": draws the 3D scene of a scene importer inside the layer's rectangle. Each
// frame it maps layer time to scene time, updates the graph, projects the chosen camera so the
// view fills the layer and draws through its own OpenGL renderer, with a host-context record
// on the stack that hands time, device and the exposed parameters to the scene's objects. The
// OpenGL state of the layer before the frame (attributes and client arrays) is put back after.
class UlkPlayerEffect : public EffectC {
 public:
  // Groups with the effect as parent, an empty exposed-parameter container, a 320 x 200
  // renderer; no importer, exposed groups not visible.
  UlkPlayerEffect();
  // An undo copy: no groups, no container, no renderer, and nothing of its own to release.
  explicit UlkPlayerEffect(UlkPlayerEffect* source);
  ~UlkPlayerEffect() override;

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;
  void copy(EditableC* other) override;
  // Takes over the undo copy's groups and container.
  void restore(EditableC* other) override;
  // Chunks 0x1000 base, 0x1500 last frame time, 0x2000 transform, 0x3000 attributes, 0x4000
  // exposed parameters.
  int save(ChunkWriterC* writer) override;
  // A failing exposed-parameter container gives status 5; at the end of the list the exposed
  // groups become visible and the loaded container survives the first scene change.
  int load(ChunkReaderC* reader) override;

  // Refreshes the scene binding first; 2, plus the exposed groups while they are visible.
  int get_param_group_count() override;
  ParamGroupC* get_param_group(int index) override;
  ClassIdC get_class_id() override;
  const char* get_class_name() override;
  void set_default_file(int time, FileHandleC* file) override;
  // 1 "Position", 3 "Scale".
  ParamC* get_default_param(int kind) override;
  // A scene change on the attributes group decides whether the exposed groups are offered.
  int update_notify(int group_id, int param_id, int time) override;
  // Inside the bounding box, edges included.
  bool hit_test(const Vector2C& point) override;
  // Takes the time context and probes the OpenGL extensions the renderer uses.
  int initialize(int reason, DeviceContextC* device_context, TimeContextC* time_context) override;
  void do_frame(int time, DeviceContextC* device_context, TimeContextC* time_context) override;
  Box2C get_bbox() override;
  Matrix2x3C* get_transform_matrix() override;

  virtual zel::VantOGLRenderer* GetRenderer();

  // What the last frame or scene change found (not owned).
  UlkSceneImporter* GetCurrentImporter() const { return m_current_importer; }
  int32_t GetLastFrameTime() const { return m_last_frame_time; }
  float GetAspect() const { return m_aspect; }
  bool AreExposedGroupsVisible() const { return m_exposed_visible; }
  zel::ExposedParamContainer* GetExposedParams() const { return m_exposed; }
  // Scene time in seconds of the last frame that had a root.
  float GetLastSceneTime() const { return m_last_scene_time; }

 private:
  // The frame after the importer, device and viewport are known, inside the saved state.
  void DrawFrame(int time, UlkSceneImporter& importer, DeviceInterfaceC& device,
                 ViewportC& viewport, DeviceContextC* device_context, TimeContextC* time_context);
  void SetCurrentImporter(UlkSceneImporter* importer);

  PlayerTransformGroup* m_transform = nullptr;
  PlayerAttributesGroup* m_attributes = nullptr;
  float m_aspect = 1.0f;
  Matrix2x3C m_matrix;
  Box2C m_bbox;
  int32_t m_last_frame_time = 0;
  zel::Pointer<zel::VantOGLRenderer> m_renderer;
  UlkSceneImporter* m_current_importer = nullptr;
  bool m_exposed_visible = false;
  zel::ExposedParamContainer* m_exposed = nullptr;
  float m_last_scene_time = 0.0f;
};

// A new default player effect, owned by the caller.
CoreObjectC* CreateUlkPlayerEffect();
