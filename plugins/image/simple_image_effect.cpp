/*
 * Draws one image as a tinted quad, placed by the Transform group's matrix, with its texture,
 * filter mode and image-map cell taken from the Attributes group. do_frame does the work: each
 * frame it computes the matrix, the four corners and their bounding box and keeps them, so
 * hit_test, get_bbox and get_transform_matrix report the last frame. The default constructor
 * builds both groups. Undo copies start without groups and get the group pointers through restore,
 * which is why the destructor leaves them alone for undo copies.
 */
#include "plugins/image/simple_image_effect.h"

#include <GL/gl.h>

#include <algorithm>
#include <iterator>

#include "plugins/image/image_map_importable.h"
#include "plugins/image/image_quad.h"
#include "plugins/image/simple_image_attributes_group.h"
#include "runtime/chunk_reader.h"
#include "runtime/chunk_writer.h"
#include "runtime/color_param.h"
#include "runtime/effect_group_chunks.h"
#include "runtime/image_importable.h"
#include "runtime/int_param.h"
#include "runtime/fill_run.h"
#include "runtime/opengl_viewport_lookup.h"
#include "runtime/param_list_group.h"
#include "runtime/viewport.h"
#include "runtime/vrk_class_ids.h"

namespace {

constexpr uint32_t CHUNK_BASE = 0x1000;
constexpr uint32_t CHUNK_TRANSFORM = 0x2000;
constexpr uint32_t CHUNK_ATTRIBUTES = 0x3000;
// The chunk of each group, by its index (get_param_group).
constexpr uint32_t GROUP_CHUNKS[] = {CHUNK_TRANSFORM, CHUNK_ATTRIBUTES};

// Returns the fallback when the id is missing or is not an int parameter. The fallback is also the
// starting value, so whatever get_val leaves in place is what comes back.
int read_int(ParamListGroupC* group, int id, int time, int fallback) {
  ParamC* param = group->find_parameter(id);
  if (param == nullptr || param->get_type() != PARAM_TYPE_INT) return fallback;
  int value = fallback;
  static_cast<IntParamC*>(param)->get_val(time, value);
  return value;
}

}  // namespace

CoreObjectC* CreateSimpleImageEffect() { return new SimpleImageEffect(); }

// The 0 and 1 given to the groups line up with GROUP_TRANSFORM, GROUP_ATTRIBUTES and the order of
// GROUP_CHUNKS, so each group's chunk is found by its index.
SimpleImageEffect::SimpleImageEffect() {
  m_transform = ParamListGroupC::create(this, "Transform", 0);
  add_transform_parameters(m_transform);
  m_attributes = new SimpleImageAttributesGroup(this, 1);
  m_attributes->set_name("Attributes");
  m_attributes->create_parameters();
}

// Both group pointers stay null; only restore fills them.
SimpleImageEffect::SimpleImageEffect(SimpleImageEffect* source) : EffectC(source) {}

// An undo copy shares the group pointers handed over by restore, so only the effect that built the
// groups releases them.
SimpleImageEffect::~SimpleImageEffect() {
  if (is_undo_copy()) return;
  release_object(m_transform);
  release_object(m_attributes);
}

CoreObjectC* SimpleImageEffect::create() { return CreateSimpleImageEffect(); }

EditableC* SimpleImageEffect::create_undo_copy() { return new SimpleImageEffect(this); }

// Copies the base part, then each group's contents into this effect's own groups. A group is
// skipped when either side has none, as with an undo copy that was never restored.
void SimpleImageEffect::copy(EditableC* other) {
  auto* effect = static_cast<SimpleImageEffect*>(other);
  EffectC::copy(other);
  if (m_transform != nullptr && effect->m_transform != nullptr) {
    m_transform->copy(effect->m_transform);
  }
  if (m_attributes != nullptr && effect->m_attributes != nullptr) {
    m_attributes->copy(effect->m_attributes);
  }
}

// Takes the other effect's group pointers rather than copying contents, so both effects point at
// the same groups afterwards.
void SimpleImageEffect::restore(EditableC* other) {
  auto* effect = static_cast<SimpleImageEffect*>(other);
  EffectC::restore(other);
  m_transform = effect->m_transform;
  m_attributes = effect->m_attributes;
}

// save and load must pass the same base chunk, group table and trailing argument, or what one
// writes the other cannot match.
int SimpleImageEffect::save(ChunkWriterC* writer) {
  return save_effect_groups(writer, *this, CHUNK_BASE, GROUP_CHUNKS, 1);
}

int SimpleImageEffect::load(ChunkReaderC* reader) {
  return load_effect_groups(reader, *this, CHUNK_BASE, GROUP_CHUNKS, 1);
}

// The count follows GROUP_CHUNKS, so a new group needs an entry there and a branch in
// get_param_group.
int SimpleImageEffect::get_param_group_count() {
  return static_cast<int>(std::size(GROUP_CHUNKS));
}

ParamGroupC* SimpleImageEffect::get_param_group(int index) {
  if (index == GROUP_TRANSFORM) return m_transform;
  if (index == GROUP_ATTRIBUTES) return m_attributes;
  return nullptr;
}

ClassIdC SimpleImageEffect::get_class_id() { return CLASS_SIMPLE_IMAGE_EFFECT; }
const char* SimpleImageEffect::get_class_name() { return "VRK Simple Image"; }

void SimpleImageEffect::set_default_file(int time, FileHandleC* file) {
  m_attributes->set_image_source(time, file, get_undo());
}

ParamC* SimpleImageEffect::get_default_param(int kind) {
  return find_transform_default(m_transform, kind);
}

// Tests against the corners kept by the last do_frame; before the first frame they hold their
// default values.
bool SimpleImageEffect::hit_test(const Vector2C& point) { return quad_contains(m_corners, point); }

int SimpleImageEffect::initialize(int, DeviceContextC*, TimeContextC*) { return 0; }

void SimpleImageEffect::do_frame(int time, DeviceContextC* device_context,
                                 TimeContextC* time_context) {
  // Everything below depends on the matrix, so it is read first, at this frame's time.
  m_matrix = read_layout_transform(m_transform, time);

  // Half extents of the quad. Without an image the 25s give a 50 x 50 quad; a 640 x 480 image
  // gives 320 and 240, and the quad is centred on the matrix origin.
  float w = 25.0f;
  float h = 25.0f;
  int local_time = 0;
  // local_time comes back from get_image and is the time handed to the image's own eval_state.
  ImageImportableC* image = m_attributes->get_image(time, local_time);
  if (image != nullptr) {
    image->eval_state(local_time, device_context, time_context);
    w = image->get_width() / 2.0f;
    h = image->get_height() / 2.0f;
  }
  // A selection of -1 means no image-map cell is used; the filter mode defaults to 1.
  m_selection = read_int(m_attributes, SimpleImageAttributesGroup::PARAM_SELECTION, time, -1);
  m_filter_mode = read_int(m_attributes, SimpleImageAttributesGroup::PARAM_FILTER_MODE, time, 1);

  // The corners run around the quad in the same order as the texture coordinates below, so each
  // image corner lands on the matching quad corner.
  const Vector2C base[4] = {Vector2C(-w, -h), Vector2C(w, -h), Vector2C(w, h), Vector2C(-w, h)};
  for (int i = 0; i < 4; ++i) m_corners[i] = Matrix2x3C::transform(m_matrix, base[i]);
  // The box starts at the first corner and grows with each of the others, so it covers a rotated
  // quad: a 50 x 50 quad turned 45 degrees gives a box about 70.7 on a side.
  m_bbox.min = m_corners[0];
  m_bbox.max = m_corners[0];
  for (int i = 1; i < 4; ++i) {
    m_bbox.min.x = std::min(m_bbox.min.x, m_corners[i].x);
    m_bbox.min.y = std::min(m_bbox.min.y, m_corners[i].y);
    m_bbox.max.x = std::max(m_bbox.max.x, m_corners[i].x);
    m_bbox.max.y = std::max(m_bbox.max.y, m_corners[i].y);
  }

  // When the fill parameter is missing or is not a colour, m_color keeps its last value, opaque
  // black at first.
  ParamC* fill = m_attributes->find_parameter(SimpleImageAttributesGroup::PARAM_FILL_COLOR);
  if (fill != nullptr && fill->get_type() == PARAM_TYPE_COLOR) {
    static_cast<ColorParamC*>(fill)->get_val(time, m_color);
  }

  DeviceInterfaceC* device = nullptr;
  ViewportC* viewport = nullptr;
  // Without an OpenGL viewport the geometry above is still updated for hit tests and the bbox, but
  // nothing is drawn.
  if (!find_opengl_viewport(device_context, device, viewport)) return;
  viewport->set_ortho(m_bbox, m_bbox.min.x, m_bbox.max.x, m_bbox.max.y, m_bbox.min.y, -1.0f, 1.0f);
  // The quad is weighed by its pixels; one that does not fit the frame is not drawn.
  if (!FillRunC().quad(m_corners)) return;

  if (image != nullptr) {
    image->bind_texture(device, m_filter_mode != 0 ? 0x30 : 0x50);
    glEnable(GL_TEXTURE_2D);
  } else {
    // With no image, texturing is switched off and the quad is drawn in the plain colour.
    glDisable(GL_TEXTURE_2D);
  }

  // These coordinates cover the whole image; image_map_coords replaces them only when there is a
  // map, a selected cell and an image.
  Vector2C coords[4] = {Vector2C(0, 0), Vector2C(1, 0), Vector2C(1, 1), Vector2C(0, 1)};
  ImageMapImportableC* maps = m_attributes->get_image_map(time);
  if (maps != nullptr && m_selection != -1 && image != nullptr) {
    image_map_coords(maps, m_selection, image, coords);
  }

  // The colour is set before glBegin, so it applies to every vertex of the quad.
  const float colour[4] = {m_color.r, m_color.g, m_color.b, m_color.a};
  glColor4fv(colour);
  glBegin(GL_QUADS);
  for (int i = 0; i < 4; ++i) {
    glTexCoord2f(coords[i].x, coords[i].y);
    glVertex2f(m_corners[i].x, m_corners[i].y);
  }
  glEnd();
}

// Both return values from the last do_frame.
Box2C SimpleImageEffect::get_bbox() { return m_bbox; }
Matrix2x3C* SimpleImageEffect::get_transform_matrix() { return &m_matrix; }
