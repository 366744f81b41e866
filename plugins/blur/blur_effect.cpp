/*
 * Implements the blur effect. The constructor builds two parameter groups, and save and load
 * handle them as chunks beside the effect base. Each frame reads the transform group to place a
 * rectangle on the viewport's frame, then reads the attributes group and hands the rectangle,
 * radius and axes to ScreenBlur. The rectangle and matrix that do_frame keeps are what hit_test,
 * get_bbox and get_transform_matrix report, so those answer as of the last frame drawn. Parameters
 * are looked up by id in their groups each time they are used.
 */
#include "plugins/blur/blur_effect.h"

#include <iterator>

#include "plugins/blur/screen_blur.h"
#include "runtime/chunk_reader.h"
#include "runtime/chunk_table.h"
#include "runtime/chunk_writer.h"
#include "runtime/device_context.h"
#include "runtime/device_interface.h"
#include "runtime/effect_group_chunks.h"
#include "runtime/frame_budget_interface.h"
#include "runtime/int_param.h"
#include "runtime/param_list_group.h"
#include "runtime/vector2_param.h"
#include "runtime/viewport.h"

namespace {

// get_param_group_count takes the group count from the size of GROUP_CHUNKS, so a new group needs
// its chunk added there in index order.
constexpr uint32_t CHUNK_BASE = 0x1000;
constexpr uint32_t CHUNK_TRANSFORM = 0x2000;
constexpr uint32_t CHUNK_ATTRIBUTES = 0x3000;
constexpr uint32_t CHUNK_VERSION = 1;
// The chunk of each group, by its index (get_param_group).
constexpr uint32_t GROUP_CHUNKS[] = {CHUNK_TRANSFORM, CHUNK_ATTRIBUTES};

// Editor hints of the parameters, as the image effects give theirs.
constexpr int STYLE_POSITION = 0x81;
constexpr int STYLE_PIVOT = 0x301;
constexpr int STYLE_SCALE = 0x21;
constexpr int STYLE_PLAIN = 1;
constexpr int STYLE_LABELS = 2;

// Size defaults to 4 and is bounded at 32, both by its editor range and again in do_frame.
constexpr int DEFAULT_SIZE = 4;
constexpr int MAX_SIZE = 32;

// Kind codes of get_default_param.
constexpr int DEFAULT_PARAM_POSITION = 1;
constexpr int DEFAULT_PARAM_SCALE = 3;
constexpr int DEFAULT_PARAM_PIVOT = 4;

// end_chunk runs even when the group's save failed, so the chunk is always closed; the group's
// error takes precedence over the end's.
int save_group(ChunkWriterC* writer, uint32_t id, ParamListGroupC* group) {
  writer->begin_chunk(id, CHUNK_VERSION);
  int status = group->save(writer);
  const int end = writer->end_chunk();
  return status != IO_OK ? status : end;
}

}  // namespace

// The groups are created here and released by the destructor; the undo-copy constructor creates
// none.
BlurEffect::BlurEffect()
    : m_transform(ParamListGroupC::create(this, "Transform", GROUP_TRANSFORM)),
      m_attributes(ParamListGroupC::create(this, "Attributes", GROUP_ATTRIBUTES)) {
  const Vector2C zero(0.0f, 0.0f);
  const Vector2C one(1.0f, 1.0f);
  // No vector is clamped (min = max).
  m_transform->add_parameter(Vector2ParamC::create(m_transform, "Position", zero, PARAM_POSITION,
                                                   STYLE_POSITION, true, zero, zero, 0.1f));
  m_transform->add_parameter(Vector2ParamC::create(m_transform, "Pivot", zero, PARAM_PIVOT,
                                                   STYLE_PIVOT, true, zero, zero, 0.1f));
  m_transform->add_parameter(Vector2ParamC::create(m_transform, "Scale", one, PARAM_SCALE,
                                                   STYLE_SCALE, true, zero, zero, 0.01f));

  // Size accepts 0 to MAX_SIZE in steps of 1. Direction ranges over the three DIRECTION_* values
  // and shows them by their labels.
  m_attributes->add_parameter(IntParamC::create(m_attributes, "Size", DEFAULT_SIZE, PARAM_SIZE,
                                                STYLE_PLAIN, true, 0, MAX_SIZE, 1));
  IntParamC* direction = IntParamC::create(m_attributes, "Direction", DIRECTION_BOTH,
                                           PARAM_DIRECTION, STYLE_LABELS, true,
                                           DIRECTION_HORIZONTAL, DIRECTION_BOTH, 1);
  direction->add_label(DIRECTION_HORIZONTAL, "Horizontal");
  direction->add_label(DIRECTION_VERTICAL, "Vertical");
  direction->add_label(DIRECTION_BOTH, "Both");
  m_attributes->add_parameter(direction);

  // The matrix stays the identity until the first frame computes the placement.
  m_transform_matrix.set_identity();
}

BlurEffect::BlurEffect(BlurEffect* source) : EffectC(source) {
  m_transform_matrix.set_identity();
}

BlurEffect::~BlurEffect() {
  // An undo copy only holds groups shared through restore(), so releasing them here would free
  // them under the effect that created them.
  if (is_undo_copy()) return;
  release_object(m_transform);
  release_object(m_attributes);
}

CoreObjectC* BlurEffect::create() { return new BlurEffect(); }

EditableC* BlurEffect::create_undo_copy() { return new BlurEffect(this); }

void BlurEffect::copy(EditableC* other) {
  auto* effect = static_cast<BlurEffect*>(other);
  // Copying onto itself is skipped before the base copy runs.
  if (effect == this) return;
  EffectC::copy(other);
  // Groups are copied only when both sides have them, which an undo copy does not until restore().
  if (m_transform != nullptr && effect->m_transform != nullptr) {
    m_transform->copy(effect->m_transform);
  }
  if (m_attributes != nullptr && effect->m_attributes != nullptr) {
    m_attributes->copy(effect->m_attributes);
  }
}

void BlurEffect::restore(EditableC* other) {
  auto* effect = static_cast<BlurEffect*>(other);
  EffectC::restore(other);
  // The pointers are taken over rather than their contents copied, so both objects use the same
  // groups afterwards.
  m_transform = effect->m_transform;
  m_attributes = effect->m_attributes;
}

// The base chunk is closed even when EffectC::save fails, and the first error stops the chunks
// that follow.
int BlurEffect::save(ChunkWriterC* writer) {
  writer->begin_chunk(CHUNK_BASE, CHUNK_VERSION);
  int status = EffectC::save(writer);
  const int end = writer->end_chunk();
  if (status == IO_OK) status = end;
  if (status != IO_OK) return status;
  // A missing group writes no chunk at all, not an empty one.
  if (m_transform != nullptr) status = save_group(writer, CHUNK_TRANSFORM, m_transform);
  if (status != IO_OK) return status;
  if (m_attributes != nullptr) status = save_group(writer, CHUNK_ATTRIBUTES, m_attributes);
  return status;
}

int BlurEffect::load(ChunkReaderC* reader) {
  // Another effect's or a later version's chunk is passed over.
  return ended_well(load_effect_groups(reader, *this, CHUNK_BASE, GROUP_CHUNKS, CHUNK_VERSION));
}

int BlurEffect::get_param_group_count() {
  return static_cast<int>(std::size(GROUP_CHUNKS));
}

ParamGroupC* BlurEffect::get_param_group(int index) {
  // Group ids are their indices; any other index, negative ones included, gives null.
  if (index == GROUP_TRANSFORM) return m_transform;
  if (index == GROUP_ATTRIBUTES) return m_attributes;
  return nullptr;
}

ClassIdC BlurEffect::get_class_id() { return CLASS_BLUR_EFFECT; }

// The name the demo's documents store for the class.
const char* BlurEffect::get_class_name() { return "Blur"; }

void BlurEffect::set_default_file(int, FileHandleC*) {}

// Kind 2 and every other unlisted kind give null; the three listed kinds come from the transform
// group.
ParamC* BlurEffect::get_default_param(int kind) {
  switch (kind) {
    case DEFAULT_PARAM_POSITION:
      return find_vector2(PARAM_POSITION);
    case DEFAULT_PARAM_SCALE:
      return find_vector2(PARAM_SCALE);
    case DEFAULT_PARAM_PIVOT:
      return find_vector2(PARAM_PIVOT);
    default:
      return nullptr;
  }
}

// Points on the edges count as inside.
bool BlurEffect::hit_test(const Vector2C& point) {
  return point.x >= m_bbox.min.x && point.x <= m_bbox.max.x && point.y >= m_bbox.min.y &&
         point.y <= m_bbox.max.y;
}

int BlurEffect::initialize(int, DeviceContextC*, TimeContextC*) { return 0; }

void BlurEffect::do_frame(int time, DeviceContextC* device_context, TimeContextC*) {
  // A missing context, OpenGL device or viewport ends the frame without drawing or moving the
  // rectangle.
  if (device_context == nullptr) return;
  DeviceInterfaceC* device = device_context->get_device(CLASS_OPENGL_DEVICE);
  if (device == nullptr) return;
  auto* viewport = static_cast<ViewportC*>(device->query_interface(SUPERCLASS_VIEWPORT));
  if (viewport == nullptr) return;

  // Placed before the size check, so a Size of 0 still moves the rectangle that hit_test and
  // get_bbox report.
  update_rectangle(time, viewport->get_frame());

  // When the Size parameter is missing, size stays 0 and nothing is blurred.
  int size = 0;
  int direction = DIRECTION_BOTH;
  if (IntParamC* param = find_int(PARAM_SIZE)) param->get_val(time, size);
  if (IntParamC* param = find_int(PARAM_DIRECTION)) param->get_val(time, direction);
  // A stored value is taken unclamped; the blur itself is bounded.
  if (size > MAX_SIZE) size = MAX_SIZE;
  // Example: a stored 40 becomes 32, while 0 or a negative value draws nothing.
  if (size <= 0) return;
  // Any Direction other than horizontal or vertical, including an out-of-range stored value, blurs
  // both axes.
  int axes = ScreenBlur::HORIZONTAL | ScreenBlur::VERTICAL;
  if (direction == DIRECTION_HORIZONTAL) axes = ScreenBlur::HORIZONTAL;
  if (direction == DIRECTION_VERTICAL) axes = ScreenBlur::VERTICAL;
  // The player's device takes the blur's weight from its frame's budget; a device without
  // the interface leaves it unweighed.
  auto* budget =
      static_cast<FrameBudgetInterfaceC*>(device->query_interface(SUPERCLASS_FRAME_BUDGET));
  // The pointer is kept only when the object itself reports the frame-budget super class id;
  // otherwise the blur runs with no budget.
  if (budget != nullptr && budget->get_super_class_id() != SUPERCLASS_FRAME_BUDGET) {
    budget = nullptr;
  }
  m_blur.apply(viewport, m_bbox, static_cast<float>(size), axes, budget);
}

Box2C BlurEffect::get_bbox() { return m_bbox; }

Matrix2x3C* BlurEffect::get_transform_matrix() { return &m_transform_matrix; }

// Missing parameters fall back to no shift, no pivot and a scale of 1.
void BlurEffect::update_rectangle(int time, const Box2C& frame) {
  Vector2C position(0.0f, 0.0f);
  Vector2C pivot(0.0f, 0.0f);
  Vector2C scale(1.0f, 1.0f);
  if (Vector2ParamC* param = find_vector2(PARAM_POSITION)) param->get_val(time, position);
  if (Vector2ParamC* param = find_vector2(PARAM_PIVOT)) param->get_val(time, pivot);
  if (Vector2ParamC* param = find_vector2(PARAM_SCALE)) param->get_val(time, scale);

  const Box2C normal = frame.normalize();
  // Example: a 640x480 frame from (0,0) has its centre at (320,240) and a half size of (320,240).
  const Vector2C centre((normal.min.x + normal.max.x) * 0.5f, (normal.min.y + normal.max.y) * 0.5f);
  const Vector2C half((normal.max.x - normal.min.x) * 0.5f, (normal.max.y - normal.min.y) * 0.5f);

  // Pivot first, then scale, then the placement: the order the image effects use.
  Matrix2x3C to_pivot;
  to_pivot.set_translation(pivot);
  Matrix2x3C scaling;
  scaling.set_scale(scale);
  Matrix2x3C placement;
  placement.set_translation(centre + position);
  m_transform_matrix = to_pivot * scaling * placement;

  // The corners are taken about the origin, so the matrix alone places them. Example: with that
  // frame and the defaults, they land at (0,0) and (640,480), the whole frame; Scale (0.5,0.5)
  // gives (160,120) to (480,360).
  const Vector2C corners[4] = {Vector2C(-half.x, -half.y), Vector2C(half.x, -half.y),
                               Vector2C(half.x, half.y), Vector2C(-half.x, half.y)};
  for (int i = 0; i < 4; ++i) {
    const Vector2C p = Matrix2x3C::transform(m_transform_matrix, corners[i]);
    // i == 0 sets all four bounds from the first corner, so the previous frame's box has no effect
    // on this one.
    if (i == 0 || p.x < m_bbox.min.x) m_bbox.min.x = p.x;
    if (i == 0 || p.y < m_bbox.min.y) m_bbox.min.y = p.y;
    if (i == 0 || p.x > m_bbox.max.x) m_bbox.max.x = p.x;
    if (i == 0 || p.y > m_bbox.max.y) m_bbox.max.y = p.y;
  }
}

// Null when the group is missing, the id is absent or the parameter has another type, so the
// static cast below only ever sees the matching type.
Vector2ParamC* BlurEffect::find_vector2(int id) {
  ParamC* param = m_transform != nullptr ? m_transform->find_parameter(id) : nullptr;
  if (param == nullptr || param->get_type() != PARAM_TYPE_VECTOR2) return nullptr;
  return static_cast<Vector2ParamC*>(param);
}

IntParamC* BlurEffect::find_int(int id) {
  ParamC* param = m_attributes != nullptr ? m_attributes->find_parameter(id) : nullptr;
  if (param == nullptr || param->get_type() != PARAM_TYPE_INT) return nullptr;
  return static_cast<IntParamC*>(param);
}
