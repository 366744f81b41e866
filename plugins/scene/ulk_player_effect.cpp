/*
 * Renders an imported scene as a layer effect and stores the effect's parameters. do_frame takes
 * the importer named by the attributes group, finds an OpenGL viewport and, inside pushed OpenGL
 * attribute and client state, calls DrawFrame. DrawFrame computes the layer matrix and bounding
 * box, maps layer time to scene time, updates the scene graph, sets projection and view from the
 * chosen camera and draws through the renderer. The transform group, attributes group and
 * exposed-parameter container are saved as separate chunks, and m_current_importer with
 * m_exposed_visible decides whether the container's groups follow the two fixed parameter groups.
 */
#include "plugins/scene/ulk_player_effect.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "engine/foundation/exposed_param_container.h"
#include "engine/foundation/exposed_param_group.h"
#include "engine/foundation/host_context.h"
#include "engine/foundation/host_context_scope.h"
#include "engine/foundation/matrix4f.h"
#include "engine/scene/camera.h"
#include "engine/scene/camera_node.h"
#include "engine/scene/node.h"
#include "plugins/scene/camera_view.h"
#include "plugins/scene/opengl_extensions.h"
#include "plugins/scene/player_attributes_group.h"
#include "plugins/scene/player_transform_group.h"
#include "plugins/scene/ulk_scene_importer.h"
#include "plugins/scene/ulk_shared_time_context.h"
#include "plugins/scene/vant_ogl_renderer.h"
#include "runtime/chunk_reader.h"
#include "runtime/chunk_table.h"
#include "runtime/chunk_writer.h"
#include "runtime/file_param.h"
#include "runtime/frame_budget.h"
#include "runtime/opengl_device.h"
#include "runtime/opengl_viewport_lookup.h"
#include "runtime/time_context.h"
#include "runtime/viewport.h"
#include "runtime/vrk_class_ids.h"

namespace {

// Chunk ids that save writes and load lists, each with CHUNK_VERSION.
constexpr uint32_t CHUNK_BASE = 0x1000;
constexpr uint32_t CHUNK_LAST_FRAME_TIME = 0x1500;
constexpr uint32_t CHUNK_TRANSFORM = 0x2000;
constexpr uint32_t CHUNK_ATTRIBUTES = 0x3000;
constexpr uint32_t CHUNK_EXPOSED = 0x4000;
constexpr uint32_t CHUNK_VERSION = 1;

constexpr double RADIANS_PER_DEGREE = 3.14159265358979323846 / 180.0;
// Scene seconds are counted at 1024 frames a second of the time context.
constexpr double SCENE_FRAME_RATE = 1024.0;

// |a / b|, or 1 when either is 0.
float ratio_or_one(float a, float b) {
  // For example (2, -4) gives 0.5 and (0, 3) gives 1, so a zero scale or size never divides by
  // zero.
  if (a == 0.0f || b == 0.0f) return 1.0f;
  return std::fabs(a / b);
}

// The matrix OpenGL holds for `which`, in the engine's order (rows first).
zel::Matrix4f read_gl_matrix(GLenum which) {
  // OpenGL hands matrices out column by column; the transpose turns them into the engine's
  // rows-first order.
  float values[16];
  glGetFloatv(which, values);
  zel::Matrix4f opengl_order;
  std::memcpy(opengl_order.m, values, sizeof(values));
  return zel::Matrix4f::Transpose(opengl_order);
}

}  // namespace

// Used both by the class descriptor and by create.
CoreObjectC* CreateUlkPlayerEffect() { return new UlkPlayerEffect(); }

UlkPlayerEffect::UlkPlayerEffect()
    : m_transform(new PlayerTransformGroup(this)),
      m_attributes(new PlayerAttributesGroup(this)),
      m_renderer(new zel::VantOGLRenderer(zel::VantOGLRenderer::DEFAULT_WIDTH,
                                          zel::VantOGLRenderer::DEFAULT_HEIGHT)),
      m_exposed(new zel::ExposedParamContainer()) {
  // The effect owns the container, and the attributes group is given the same container.
  m_exposed->SetOwner(this);
  m_attributes->SetExposedParams(m_exposed);
}

// The base copy constructor is the only initialiser, so every group, container and renderer member
// keeps its null default.
UlkPlayerEffect::UlkPlayerEffect(UlkPlayerEffect* source) : EffectC(source) {}

UlkPlayerEffect::~UlkPlayerEffect() {
  // An undo copy releases nothing; otherwise the two groups and the container are released here,
  // while the renderer goes with its Pointer member.
  if (is_undo_copy()) return;
  release_object(m_transform);
  release_object(m_attributes);
  release_object(m_exposed);
}

CoreObjectC* UlkPlayerEffect::create() { return CreateUlkPlayerEffect(); }

EditableC* UlkPlayerEffect::create_undo_copy() { return new UlkPlayerEffect(this); }

void UlkPlayerEffect::copy(EditableC* other) {
  auto* effect = static_cast<UlkPlayerEffect*>(other);
  EffectC::copy(other);
  // Each part is copied only when both effects have it.
  if (m_transform != nullptr && effect->m_transform != nullptr) {
    m_transform->copy(effect->m_transform);
  }
  if (m_attributes != nullptr && effect->m_attributes != nullptr) {
    m_attributes->copy(effect->m_attributes);
  }
  if (m_exposed != nullptr && effect->m_exposed != nullptr) m_exposed->copy(effect->m_exposed);
}

void UlkPlayerEffect::restore(EditableC* other) {
  auto* effect = static_cast<UlkPlayerEffect*>(other);
  EffectC::restore(other);
  m_transform = effect->m_transform;
  m_attributes = effect->m_attributes;
  m_exposed = effect->m_exposed;
  // The attributes group is pointed at whichever container this effect now holds, so the two stay
  // paired.
  if (m_attributes != nullptr) m_attributes->SetExposedParams(m_exposed);
}

int UlkPlayerEffect::save(ChunkWriterC* writer) {
  writer->begin_chunk(CHUNK_BASE, CHUNK_VERSION);
  EffectC::save(writer);
  writer->end_chunk();
  writer->begin_chunk(CHUNK_LAST_FRAME_TIME, CHUNK_VERSION);
  writer->write_i32(m_last_frame_time);
  writer->end_chunk();
  writer->begin_chunk(CHUNK_TRANSFORM, CHUNK_VERSION);
  m_transform->save(writer);
  writer->end_chunk();
  writer->begin_chunk(CHUNK_ATTRIBUTES, CHUNK_VERSION);
  // The returned status is the attributes group's; the other chunks' results are not reported.
  const int status = m_attributes->save(writer);
  writer->end_chunk();
  writer->begin_chunk(CHUNK_EXPOSED, CHUNK_VERSION);
  m_exposed->save(writer);
  writer->end_chunk();
  return status;
}

int UlkPlayerEffect::load(ChunkReaderC* reader) {
  using Effect = UlkPlayerEffect;
  static constexpr ChunkReadC<Effect> CHUNKS[] = {
      {CHUNK_BASE, CHUNK_VERSION,
       [](Effect& effect, ChunkReaderC* reader) { return effect.EffectC::load(reader); }},
      {CHUNK_LAST_FRAME_TIME, CHUNK_VERSION,
       [](Effect& effect, ChunkReaderC* reader) { return reader->read_i32(effect.m_last_frame_time); }},
      {CHUNK_TRANSFORM, CHUNK_VERSION,
       [](Effect& effect, ChunkReaderC* reader) { return effect.m_transform->load(reader); }},
      {CHUNK_ATTRIBUTES, CHUNK_VERSION,
       [](Effect& effect, ChunkReaderC* reader) { return effect.m_attributes->load(reader); }},
      {CHUNK_EXPOSED, CHUNK_VERSION,
       [](Effect& effect, ChunkReaderC* reader) {
         // Any container status other than IO_OK becomes IO_READ_ERROR.
         return effect.m_exposed->load(reader) != IO_OK ? IO_READ_ERROR : IO_OK;
       }},
  };
  const int status = load_chunk_table(reader, *this, CHUNKS);
  // Only IO_END, the end of the chunk list, counts as a full load; any other status returns before
  // the flags below are touched.
  if (status != IO_END) return status;
  // The container read here is the scene's state as the document saved it: the first scene
  // change must not rebuild it.
  m_exposed_visible = true;
  // No importer is known until update_notify or the next frame finds one.
  m_current_importer = nullptr;
  m_attributes->MarkDocumentLoad();
  return IO_OK;
}

int UlkPlayerEffect::get_param_group_count() {
  if (m_attributes == nullptr) return 0;
  // The scene parameter is reported at the last drawn frame's time before counting.
  m_attributes->notify_parent(PlayerAttributesGroup::PARAM_SCENE, m_last_frame_time);
  // The transform and attributes groups always take indices 0 and 1.
  int count = 2;
  if (m_exposed_visible && m_exposed != nullptr) count += m_exposed->GetGroupCount();
  return count;
}

ParamGroupC* UlkPlayerEffect::get_param_group(int index) {
  if (index == 0) return m_transform;
  if (index == 1) return m_attributes;
  if (index < 2 || !m_exposed_visible || m_exposed == nullptr) return nullptr;
  // Index 2 is the container's group 0, index 3 its group 1, and so on; each group handed out gets
  // this effect as parent.
  zel::ExposedParamGroup* group = m_exposed->GetGroup(index - 2);
  if (group != nullptr) group->set_parent(this);
  return group;
}

ClassIdC UlkPlayerEffect::get_class_id() { return CLASS_ULK_PLAYER_EFFECT; }

const char* UlkPlayerEffect::get_class_name() { return "VRK ULK Player"; }

void UlkPlayerEffect::set_default_file(int time, FileHandleC* file) {
  if (m_attributes == nullptr) return;
  ParamC* param = m_attributes->get_parameter(PlayerAttributesGroup::PARAM_SCENE);
  if (param == nullptr || param->get_type() != PARAM_TYPE_FILE) return;
  UndoC* undo = get_undo();
  // With an undo, the file change is recorded in this effect's undo and the parameter's previous
  // undo is put back afterwards.
  UndoC* previous = undo != nullptr ? param->begin_undo(undo) : nullptr;
  static_cast<FileParamC*>(param)->set_file(time, file);
  if (undo != nullptr) param->set_undo(previous);
}

ParamC* UlkPlayerEffect::get_default_param(int kind) {
  if (m_transform == nullptr) return nullptr;
  switch (kind) {
    case 1: return m_transform->get_parameter(PlayerTransformGroup::PARAM_POSITION);
    case 3: return m_transform->get_parameter(PlayerTransformGroup::PARAM_SCALE);
    default: return nullptr;
  }
}

int UlkPlayerEffect::update_notify(int group_id, int param_id, int time) {
  if (m_attributes != nullptr && group_id == m_attributes->get_id() &&
      param_id == PlayerAttributesGroup::PARAM_SCENE) {
    // Only the scene parameter of the attributes group decides visibility; every notification
    // still reaches the base class.
    m_current_importer = m_attributes->GetCurrentImporter();
    m_exposed_visible = m_current_importer != nullptr;
  }
  return EffectC::update_notify(group_id, param_id, time);
}

bool UlkPlayerEffect::hit_test(const Vector2C& point) {
  return m_bbox.min.x <= point.x && point.x <= m_bbox.max.x && m_bbox.min.y <= point.y &&
         point.y <= m_bbox.max.y;
}

int UlkPlayerEffect::initialize(int /*reason*/, DeviceContextC* /*device_context*/,
                                TimeContextC* time_context) {
  UpdateUlkSharedTimeContext(time_context);
  zel::InitExtensionEntryPoints();
  // 1 only when the renderer exists and its extension probe succeeds.
  return m_renderer ? (m_renderer->ProbeExtensions() ? 1 : 0) : 0;
}

zel::VantOGLRenderer* UlkPlayerEffect::GetRenderer() { return m_renderer.Get(); }

Box2C UlkPlayerEffect::get_bbox() { return m_bbox; }

Matrix2x3C* UlkPlayerEffect::get_transform_matrix() { return &m_matrix; }

void UlkPlayerEffect::SetCurrentImporter(UlkSceneImporter* importer) {
  m_current_importer = importer;
  m_exposed_visible = importer != nullptr;
  m_attributes->SetCurrentImporter(importer);
}

void UlkPlayerEffect::do_frame(int time, DeviceContextC* device_context,
                               TimeContextC* time_context) {
  // A missing group or renderer skips the frame before the importer is looked at.
  if (m_attributes == nullptr || m_transform == nullptr || !m_renderer) return;
  UlkSceneImporter* importer = m_attributes->GetSceneImporter(time);
  // Called even with a null importer, so a layer whose scene is gone hides the exposed groups.
  SetCurrentImporter(importer);
  if (importer == nullptr) return;
  DeviceInterfaceC* device = nullptr;
  ViewportC* viewport = nullptr;
  // Without an OpenGL viewport nothing is drawn and no OpenGL state is pushed.
  if (!find_opengl_viewport(device_context, device, viewport)) return;

  // Whatever the scene and the renderer change, the layers after this one find OpenGL as
  // this layer found it, client arrays included.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  // Stored before drawing; save writes it and get_param_group_count reports the scene at it.
  m_last_frame_time = time;
  DrawFrame(time, *importer, *device, *viewport, device_context, time_context);
  // Pops run in the reverse order of the pushes.
  glPopClientAttrib();
  glPopAttrib();
}

void UlkPlayerEffect::DrawFrame(int time, UlkSceneImporter& importer, DeviceInterfaceC& device,
                                ViewportC& viewport, DeviceContextC* device_context,
                                TimeContextC* time_context) {
  const Vector2C scale = m_transform->GetScale(time);
  const Vector2C position = m_transform->GetPosition(time);
  const float time_shift = m_transform->GetTimeShift(time);
  const float time_scale = m_transform->GetTimeScale(time);

  Matrix2x3C scaling;
  scaling.set_scale(scale);
  Matrix2x3C moving;
  moving.set_translation(position);
  // The layer matrix and bounding box are computed before any scene check, so hit_test and
  // get_bbox follow the transform even when nothing is drawn.
  m_matrix = scaling * moving;

  const Vector2C size = m_attributes->GetSize(time);
  // The corners are ±half the layer size; with scale 1 and no offset a 320 x 200 layer spans
  // (-160, -100) to (160, 100).
  const Vector2C a = Matrix2x3C::transform(m_matrix, Vector2C(-size.x * 0.5f, -size.y * 0.5f));
  const Vector2C b = Matrix2x3C::transform(m_matrix, Vector2C(size.x * 0.5f, size.y * 0.5f));
  // A negative scale can put a past b, hence normalize.
  m_bbox = Box2C(a, b).normalize();

  const int camera_index = m_attributes->GetCamera(time);
  // The perspective aspect comes from the scale, not the layer size: scale (2, 1) gives 2.
  m_aspect = ratio_or_one(scale.x, scale.y);

  // The cast yields null when the device is not an OpenGL device.
  zel::HostContext context(dynamic_cast<OpenGLDeviceC*>(&device), time_context, device_context);
  context.ExposedParams = m_exposed;
  // The track controllers may warn about their timing again in this frame.
  zel::SetTimingWarningShown(false);
  context.SetHostTime(time);
  // Every scene call below, to the end of this function, finds this context.
  zel::HostContextScope scope(context);
  // The frame's update and draw share one effect budget.
  const FrameBudgetC::FrameC budget_frame;

  // Held for the frame: a scene change inside it must not free the graph under the draw.
  const zel::Pointer<zel::Node> root = importer.GetRoot();
  // Without a root nothing is updated and m_last_scene_time keeps its old value.
  if (!root) return;

  // Without a time context the shared one is used.
  const TimeContextC& clock = time_context != nullptr ? *time_context : UlkSharedTimeContext();
  // Frames at 1024 a second divided by 1024 give seconds: 2048 frames, time scale 0.5 and shift 1
  // give 2048 / 1024 * 0.5 + 1 = 2 seconds.
  const float scene_time = static_cast<float>(clock.tick_to_frame(time, SCENE_FRAME_RATE) *
                                              (1.0 / SCENE_FRAME_RATE)) *
                               time_scale +
                           time_shift;
  m_last_scene_time = scene_time;

  // The order is render states, preprocess controllers, world transforms, world bounds, then
  // postprocess controllers, which see the updated world.
  zel::Spatial::UpdateRenderStates(root.Get(), nullptr);
  root->UpdatePreprocessControllers(scene_time);
  root->UpdateWorldState(scene_time);
  root->UpdateWorldBound();
  // When the root hangs under another node, that node and its ancestors take the new bound too.
  if (zel::Node* parent = root->GetParent()) {
    parent->UpdateWorldBound();
    zel::Spatial::UpdateAncestorBounds(parent);
  }
  root->UpdatePostprocessControllers(scene_time);

  zel::CameraNode* camera_node = importer.GetCamera(camera_index);
  zel::Camera* camera = camera_node != nullptr ? camera_node->GetCamera() : nullptr;
  // A camera index with no camera stops here: the scene was updated but nothing is drawn.
  if (camera == nullptr) return;
  camera->Update(scene_time);

  const float clip_near = camera->GetClipNear();
  const float clip_far = camera->GetClipFar();
  const double half_fov = camera->GetFOV() * RADIANS_PER_DEGREE * 0.5;
  if (camera->IsOrtographics()) {
    // The orthographic half-extent grows with target distance: distance 10 and FOV 90 give p = 10,
    // and a 320 x 200 layer gives r = 10 / 1.6 = 6.25.
    const float p = static_cast<float>(camera->GetTargetDistance() * std::tan(half_fov));
    const float r = p / ratio_or_one(size.x, size.y);
    viewport.set_ortho(m_bbox, -p, p, r, -r, clip_near, clip_far);
  } else {
    // atan(tan(x)) folds the field of view into -180..180 degrees.
    const float fov = static_cast<float>(2.0 * std::atan(std::tan(half_fov)) / RADIANS_PER_DEGREE);
    viewport.set_perspective(m_bbox, fov, m_aspect, clip_near, clip_far);
  }
  // Read back after set_ortho or set_perspective, so shaders get the projection actually in
  // OpenGL.
  const zel::Matrix4f projection = read_gl_matrix(GL_PROJECTION_MATRIX);
  context.SetShaderMatrix(zel::HostContext::MATRIX_PROJECTION, projection);

  glMatrixMode(GL_MODELVIEW);
  m_renderer->SetCamera(camera);
  ApplyCameraView(*camera);
  context.SetCameraPosition(camera->GetLocation());
  // Read after ApplyCameraView has set the modelview matrix for the camera.
  const zel::Matrix4f view = read_gl_matrix(GL_MODELVIEW_MATRIX);
  context.SetShaderMatrix(zel::HostContext::MATRIX_VIEW, view);
  // The layer draws with this projection, not with the camera's stored frustum bounds: the
  // scene culls against what is drawn, for this frame only.
  const zel::Camera::DrawnViewScope drawn_view(*camera, zel::Matrix4f::Multiply(projection, view));

  float depth = camera->GetFar() - camera->GetNear();
  if (depth == 0.0f) depth = 1.0f;
  // The clip planes are placed within the camera's near..far span: near 1, far 101, clip 1..51
  // give a depth range of 0 to 0.5; a zero span uses 1 to avoid dividing by zero.
  glDepthRange((clip_near - camera->GetNear()) / depth, (clip_far - camera->GetNear()) / depth);

  const bool override_states = m_attributes->GetOverrideState(time) != 0;
  // Other layers and this one's set-up have had OpenGL since the renderer's last frame.
  m_renderer->BeginStateTracking();
  m_renderer->EnableVertexArray();
  m_renderer->SetOverrideState(override_states);
  // Default states are restored, and later shaders disabled, only when the layer does not override
  // states.
  if (!override_states) m_renderer->RestoreDefaultStates();
  if (m_renderer->BeginScene()) {
    m_renderer->DrawScene(root.Get());
    m_renderer->EndScene();
  }
  if (!override_states) m_renderer->DisableShaders();
  m_renderer->EndStateTracking();
  // The renderer drops the camera so it keeps no pointer into the scene past the frame.
  m_renderer->SetCamera(nullptr);
  // The depth range goes back to the full 0..1.
  glDepthRange(0.0, 1.0);
}
