/*
 * Places a nested scene, taken from the Scene importer named by the "Scene" file parameter, as a
 * rectangle in the outer layout and draws its layers into that rectangle. Each do_frame reads
 * position, scale, the clear switch and the file at the frame's time, builds m_transform, and
 * stores the transformed corners and their bounding box. hit_test, get_bbox and
 * get_transform_matrix later answer from these stored values. Drawing maps the outer viewport
 * frame and layout into the nested scene's pixel space, draws the layers through draw_layers and
 * then restores the viewport. The constructed effect owns both parameter groups; undo copies
 * borrow them through restore.
 */
#include "runtime/scene_effect.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "runtime/chunk_reader.h"
#include "runtime/chunk_writer.h"
#include "runtime/device_context.h"
#include "runtime/device_interface.h"
#include "runtime/effect_group_chunks.h"
#include "runtime/file_handle.h"
#include "runtime/file_param.h"
#include "runtime/gui_draw_interface.h"
#include "runtime/int_param.h"
#include "runtime/layer_walk.h"
#include "runtime/nested_scene_frame.h"
#include "runtime/param_list_group.h"
#include "runtime/scene.h"
#include "runtime/scene_import.h"
#include "runtime/undo.h"
#include "runtime/vector2_param.h"
#include "runtime/viewport.h"

namespace {

// Ids of the three sections that save writes in this order; the two group chunks are matched back
// to groups through GROUP_CHUNKS.
constexpr uint32_t CHUNK_BASE = 0x1000;
constexpr uint32_t CHUNK_TRANSFORM = 0x2000;
constexpr uint32_t CHUNK_ATTRIBUTES = 0x3000;
// The chunk of each group, by its index (get_param_group).
constexpr uint32_t GROUP_CHUNKS[] = {CHUNK_TRANSFORM, CHUNK_ATTRIBUTES};

// Group ids given to ParamListGroupC::create; each equals the index get_param_group answers for
// that group.
constexpr int GROUP_TRANSFORM = 0;
constexpr int GROUP_ATTRIBUTES = 1;
// Parameter ids looked up by find_parameter within their own group, so the same numbers serve in
// both groups without clashing.
constexpr int PARAM_POSITION = 0;
constexpr int PARAM_SCALE = 1;
constexpr int PARAM_SCENE = 0;
constexpr int PARAM_CLEAR_LAYOUT = 1;

// Half the side of the square that stands for a missing nested scene.
constexpr float EMPTY_HALF_SIZE = 25.0f;

}  // namespace

// The accessors below find these parameters by the same ids, so an id changed here must change in
// the constants as well.
SceneEffectC::SceneEffectC() {
  m_transform.set_identity();
  m_transform_group = ParamListGroupC::create(this, "Transform", GROUP_TRANSFORM);
  m_transform_group->add_parameter(Vector2ParamC::create(m_transform_group, "Position",
                                                         Vector2C(0, 0), PARAM_POSITION, 0x81, true,
                                                         Vector2C(0, 0), Vector2C(0, 0), 0.1f));
  m_transform_group->add_parameter(Vector2ParamC::create(m_transform_group, "Scale", Vector2C(1, 1),
                                                         PARAM_SCALE, 0x21, true, Vector2C(0, 0),
                                                         Vector2C(0, 0), 0.01f));
  m_attributes_group = ParamListGroupC::create(this, "Attributes", GROUP_ATTRIBUTES);
  m_attributes_group->add_parameter(FileParamC::create(m_attributes_group, "Scene",
                                                       SUPERCLASS_NONE, CLASS_SCENE_IMPORT,
                                                       PARAM_SCENE, 8, true));
  IntParamC* clear = IntParamC::create(m_attributes_group, "Clear Layout", 1, PARAM_CLEAR_LAYOUT,
                                       2, true, 0, 1, 1);
  // Names for the two values of the switch; do_frame clears only when the value is 1.
  clear->add_label(1, "On");
  clear->add_label(0, "Off");
  m_attributes_group->add_parameter(clear);
}

// The undo copy starts with both group pointers null, so its accessors answer null and copy skips
// the groups until restore fills them.
SceneEffectC::SceneEffectC(SceneEffectC* source) : EffectC(source) { m_transform.set_identity(); }

SceneEffectC::~SceneEffectC() {
  // An undo copy only borrowed its groups through restore, so releasing them here would free the
  // live effect's groups.
  if (is_undo_copy()) return;
  release_object(m_transform_group);
  release_object(m_attributes_group);
}

CoreObjectC* SceneEffectC::create() { return new SceneEffectC(); }

EditableC* SceneEffectC::create_undo_copy() { return new SceneEffectC(this); }

void SceneEffectC::copy(EditableC* other) {
  auto* effect = static_cast<SceneEffectC*>(other);
  EffectC::copy(other);
  // The null checks cover undo copies, which hold no groups until restore.
  if (m_transform_group != nullptr && effect->m_transform_group != nullptr) {
    m_transform_group->copy(effect->m_transform_group);
  }
  if (m_attributes_group != nullptr && effect->m_attributes_group != nullptr) {
    m_attributes_group->copy(effect->m_attributes_group);
  }
}

void SceneEffectC::restore(EditableC* other) {
  auto* effect = static_cast<SceneEffectC*>(other);
  EffectC::restore(other);
  // The pointers are taken over without copying, so both effects share the groups afterwards; only
  // the one that is not an undo copy releases them.
  m_transform_group = effect->m_transform_group;
  m_attributes_group = effect->m_attributes_group;
}

int SceneEffectC::save(ChunkWriterC* writer) {
  writer->begin_chunk(CHUNK_BASE, 1);
  EffectC::save(writer);
  writer->end_chunk();
  writer->begin_chunk(CHUNK_TRANSFORM, 1);
  m_transform_group->save(writer);
  writer->end_chunk();
  writer->begin_chunk(CHUNK_ATTRIBUTES, 1);
  const int status = m_attributes_group->save(writer);
  writer->end_chunk();
  return status;
}

int SceneEffectC::load(ChunkReaderC* reader) {
  return load_effect_groups(reader, *this, CHUNK_BASE, GROUP_CHUNKS, 1);
}

int SceneEffectC::get_param_group_count() {
  // The count follows the chunk table, so a new group needs an entry in GROUP_CHUNKS and a case in
  // get_param_group together.
  return static_cast<int>(std::size(GROUP_CHUNKS));
}

ParamGroupC* SceneEffectC::get_param_group(int index) {
  if (index == 0) return m_transform_group;
  if (index == 1) return m_attributes_group;
  return nullptr;
}

ClassIdC SceneEffectC::get_class_id() { return CLASS_SCENE_EFFECT; }

const char* SceneEffectC::get_class_name() { return "Scene Effect"; }

void SceneEffectC::set_default_file(int time, FileHandleC* file) {
  FileParamC* param = scene_file();
  if (param == nullptr) return;
  // begin_undo hands the parameter the effect's undo record and returns the one it held, which
  // set_undo puts back once the file is set.
  UndoC* previous = param->begin_undo(get_undo());
  param->set_file(time, file);
  param->set_undo(previous);
}

ParamC* SceneEffectC::get_default_param(int kind) {
  if (kind == 1) return position();
  if (kind == 3) return scale();
  return nullptr;
}

// Casts a ray from the point towards +x and flips inside at each edge it crosses. Example with
// position (0,0) and scale (1,1), the placeholder corners are (-25,-25) to (25,25): for the point
// (0,0) only the right edge crosses, at x = 25 > 0, the left one at x = -25 does not count, so the
// answer is true.
bool SceneEffectC::hit_test(const Vector2C& point) {
  bool inside = false;
  // j trails i by one and starts at the last corner, so the pairs are the closed edges (3,0),
  // (0,1), (1,2), (2,3).
  for (int i = 0, j = 3; i < 4; j = i++) {
    const Vector2C& a = m_corners[i];
    const Vector2C& b = m_corners[j];
    // Only an edge that spans the point's y is crossed, so its y extent is never zero here.
    if ((a.y <= point.y && point.y < b.y) || (b.y <= point.y && point.y < a.y)) {
      const float x = a.x + (b.x - a.x) * (point.y - a.y) / (b.y - a.y);
      if (x > point.x) inside = !inside;
    }
  }
  return inside;
}

// Nothing to prepare here; the nested scene's effects are initialised by SceneImportC::initialize.
int SceneEffectC::initialize(int, DeviceContextC*, TimeContextC*) { return 0; }

void SceneEffectC::do_frame(int time, DeviceContextC* device_context, TimeContextC* time_context) {
  // A nested scene that shows this effect again draws nothing for the repeat, and leaves
  // the outer pass's transform and corners alone.
  NestedSceneFrameC pass(m_drawing);
  if (!pass.entered()) return;

  // Defaults when a parameter is missing: position (0,0), scale (1,1), clear off, no file.
  Vector2C p;
  Vector2C s(1, 1);
  int clear = 0;
  FileHandleC* handle = nullptr;
  int local_time = 0;
  if (Vector2ParamC* param = position()) param->get_val(time, p);
  if (Vector2ParamC* param = scale()) param->get_val(time, s);
  if (IntParamC* param = clear_layout()) param->get_val(time, clear);
  if (FileParamC* param = scene_file()) param->get_file(time, handle, local_time);

  Matrix2x3C scaling;
  scaling.set_scale(s);
  Matrix2x3C translation;
  translation.set_translation(p);
  m_transform = scaling * translation;

  // A file whose importable is not a Scene importer gives no scene and is handled like a missing
  // file.
  SceneC* scene = handle != nullptr ? SceneImportC::scene_of(handle->get_importable()) : nullptr;
  // Without a scene the corners form a 50 x 50 square, so the effect still has bounds and can be
  // hit.
  float hw = EMPTY_HALF_SIZE;
  float hh = EMPTY_HALF_SIZE;
  if (scene != nullptr) {
    hw = static_cast<float>(scene->get_width()) * 0.5f;
    hh = static_cast<float>(scene->get_height()) * 0.5f;
  }
  const Vector2C corners[4] = {Vector2C(-hw, -hh), Vector2C(hw, -hh), Vector2C(hw, hh),
                               Vector2C(-hw, hh)};
  for (int i = 0; i < 4; ++i) m_corners[i] = Matrix2x3C::transform(m_transform, corners[i]);
  // The box is computed every frame, with or without a scene and before any device check, so
  // get_bbox and hit_test match this frame even when nothing is drawn.
  m_bbox.min = m_bbox.max = m_corners[0];
  for (int i = 1; i < 4; ++i) {
    m_bbox.min.x = std::min(m_bbox.min.x, m_corners[i].x);
    m_bbox.min.y = std::min(m_bbox.min.y, m_corners[i].y);
    m_bbox.max.x = std::max(m_bbox.max.x, m_corners[i].x);
    m_bbox.max.y = std::max(m_bbox.max.y, m_corners[i].y);
  }

  if (scene == nullptr || device_context == nullptr) return;
  // A missing device or viewport ends the frame quietly, after the bounds are stored.
  DeviceInterfaceC* device = device_context->get_device_by_super_class(SUPERCLASS_GRAPHICS_DEVICE);
  if (device == nullptr) return;
  auto* viewport = static_cast<ViewportC*>(device->query_interface(SUPERCLASS_VIEWPORT));
  if (viewport == nullptr) return;

  // A zero scale (or a scene without width or height) leaves a box without extent: nothing
  // of the nested scene would be visible, and its scale factors would divide by zero.
  const float box_width = std::fabs(m_bbox.max.x - m_bbox.min.x);
  const float box_height = std::fabs(m_bbox.max.y - m_bbox.min.y);
  if (!(box_width > 0.0f) || !(box_height > 0.0f)) return;
  // Layout units to nested pixels: a 640 x 480 scene with m_bbox from (-160,-120) to (160,120)
  // gives kx = 640 / 320 = 2 and ky = 480 / 240 = 2.
  const float kx = static_cast<float>(scene->get_width()) / box_width;
  const float ky = static_cast<float>(scene->get_height()) / box_height;
  if (!std::isfinite(kx) || !std::isfinite(ky)) return;
  const Vector2C origin = m_bbox.min;
  // With that example, (-160,-120) maps to (0,0) and (160,120) to (640,480).
  auto to_nested = [&](const Vector2C& q) {
    return Vector2C((q.x - origin.x) * kx, (q.y - origin.y) * ky);
  };

  // Both are put back after drawing, so the outer pass continues with its own frame and layout.
  const Box2C saved_layout = viewport->get_layout();
  const Box2C saved_frame = viewport->get_frame();
  const Box2C nested_rect(Vector2C(0, 0), Vector2C(static_cast<float>(scene->get_width()),
                                                   static_cast<float>(scene->get_height())));
  // The outer frame expressed in nested coordinates and clipped to the scene rectangle, so nested
  // layers cannot draw outside it.
  viewport->set_frame(
      nested_rect.intersect(Box2C(to_nested(saved_frame.min), to_nested(saved_frame.max))));
  viewport->set_layout(Box2C(to_nested(saved_layout.min), to_nested(saved_layout.max)));

  // With Clear Layout on, the scene's background colour is drawn before its layers, when the
  // device offers a GUI draw interface.
  if (clear == 1) {
    auto* gui =
        static_cast<GUIDrawInterfaceC*>(device->query_interface(SUPERCLASS_GUI_DRAW_INTERFACE));
    if (gui != nullptr) {
      gui->begin_draw();
      gui->draw_layout(*scene->get_colour());
      gui->end_draw();
    }
  }

  // local_time is the nested scene's own time from the file parameter, not the outer time.
  draw_layers(scene, local_time, device_context, time_context);

  viewport->set_frame(saved_frame);
  viewport->set_layout(saved_layout);
}

Box2C SceneEffectC::get_bbox() { return m_bbox; }

Matrix2x3C* SceneEffectC::get_transform_matrix() { return &m_transform; }

// These accessors answer null while a group is missing; the static_cast relies on the constructor
// having added a parameter of that type under each id.
Vector2ParamC* SceneEffectC::position() {
  return m_transform_group != nullptr
             ? static_cast<Vector2ParamC*>(m_transform_group->find_parameter(PARAM_POSITION))
             : nullptr;
}

Vector2ParamC* SceneEffectC::scale() {
  return m_transform_group != nullptr
             ? static_cast<Vector2ParamC*>(m_transform_group->find_parameter(PARAM_SCALE))
             : nullptr;
}

FileParamC* SceneEffectC::scene_file() {
  return m_attributes_group != nullptr
             ? static_cast<FileParamC*>(m_attributes_group->find_parameter(PARAM_SCENE))
             : nullptr;
}

IntParamC* SceneEffectC::clear_layout() {
  return m_attributes_group != nullptr
             ? static_cast<IntParamC*>(m_attributes_group->find_parameter(PARAM_CLEAR_LAYOUT))
             : nullptr;
}
