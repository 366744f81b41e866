/*
 * Builds the Extended Image effect from five parameter groups and draws it each frame. do_frame
 * evaluates the render, border and blur groups first. It then turns each blur sample into eight
 * corners (image and border) by combining the sample's blur matrix with the layout transform read
 * at that sample's own time, and collects them in m_samples along with their bounding box. Next it
 * sets an orthographic view over that box, draws the border quads, clears and applies the render
 * states, and draws the textured image quads; both quad passes are cut to the quads that fit the
 * fill budget. Undo copies own no groups of their own: restore() hands the pointers over.
 */
#include "plugins/image/extended_image_effect.h"

#include <GL/gl.h>

#include <algorithm>
#include <iterator>

#include "platform/system/crt_random.h"
#include "plugins/image/blur_param_group.h"
#include "plugins/image/border_param_group.h"
#include "plugins/image/extended_image_attributes_group.h"
#include "plugins/image/image_map_importable.h"
#include "plugins/image/image_quad.h"
#include "plugins/image/render_param_group.h"
#include "runtime/chunk_reader.h"
#include "runtime/chunk_writer.h"
#include "runtime/color_param.h"
#include "runtime/effect_group_chunks.h"
#include "runtime/image_importable.h"
#include "runtime/int_param.h"
#include "runtime/fill_run.h"
#include "runtime/fill_weigher.h"
#include "runtime/opengl_viewport_lookup.h"
#include "runtime/param_list_group.h"
#include "runtime/vector2_param.h"
#include "runtime/viewport.h"
#include "runtime/vrk_class_ids.h"

namespace {

// GROUP_CHUNKS must follow get_param_group's index order, because the count of groups is taken
// from its size.
constexpr uint32_t CHUNK_BASE = 0x1000;
constexpr uint32_t CHUNK_TRANSFORM = 0x2000;
constexpr uint32_t CHUNK_ATTRIBUTES = 0x3000;
constexpr uint32_t CHUNK_RENDER = 0x4000;
constexpr uint32_t CHUNK_BORDER = 0x5000;
constexpr uint32_t CHUNK_BLUR = 0x6000;
// The chunk of each group, by its index (get_param_group).
constexpr uint32_t GROUP_CHUNKS[] = {CHUNK_TRANSFORM, CHUNK_ATTRIBUTES, CHUNK_RENDER,
                                     CHUNK_BORDER, CHUNK_BLUR};

// This is the largest finite float; the bounding box starts inverted with it, so the first corner
// widened sets both ends.
constexpr float FLOAT_MAX = 3.4028235e38f;

// The fallback is returned when the id is missing or is not an int parameter, and it also seeds
// the value before get_val.
int read_int(ParamListGroupC* group, int id, int time, int fallback) {
  ParamC* param = group->find_parameter(id);
  if (param == nullptr || param->get_type() != PARAM_TYPE_INT) return fallback;
  int value = fallback;
  static_cast<IntParamC*>(param)->get_val(time, value);
  return value;
}

// A missing or non-vector parameter reads as (0, 0).
Vector2C read_vector2(ParamListGroupC* group, int id, int time) {
  ParamC* param = group->find_parameter(id);
  if (param == nullptr || param->get_type() != PARAM_TYPE_VECTOR2) return Vector2C(0, 0);
  Vector2C value;
  static_cast<Vector2ParamC*>(param)->get_val(time, value);
  return value;
}

void widen(Box2C& box, const Vector2C& p) {
  box.min.x = std::min(box.min.x, p.x);
  box.min.y = std::min(box.min.y, p.y);
  box.max.x = std::max(box.max.x, p.x);
  box.max.y = std::max(box.max.y, p.y);
}

}  // namespace

CoreObjectC* CreateExtendedImageEffect() { return new ExtendedImageEffect(); }

// The Transform group takes the four image_quad.h parameters, then the four shifts with ids
// TRANSFORM_UL_SHIFT + i. The names array must therefore list the shifts in UL, UR, BR, BL order
// to match ids 4 to 7.
ExtendedImageEffect::ExtendedImageEffect() {
  m_transform = ParamListGroupC::create(this, "Transform", 0);
  add_transform_parameters(m_transform);
  const Vector2C none(0, 0);
  const char* shift_names[4] = {"UL Shift", "UR Shift", "BR Shift", "BL Shift"};
  for (int i = 0; i < 4; ++i) {
    m_transform->add_parameter(Vector2ParamC::create(m_transform, shift_names[i], none,
                                                     TRANSFORM_UL_SHIFT + i, 1, true, none, none,
                                                     1.0f));
  }
  // The attributes group gets its parameters here by hand; the border and blur groups come
  // complete from their create().
  m_attributes = new ExtendedImageAttributesGroup(this, 1);
  m_attributes->set_name("Attributes");
  m_attributes->create_parameters();
  m_render = RenderParamGroup::create(this);
  m_border = BorderParamGroup::create(this);
  m_blur = BlurParamGroup::create(this);
}

ExtendedImageEffect::ExtendedImageEffect(ExtendedImageEffect* source) : EffectC(source) {}

// Undo copies skip the release, since their group pointers, if any, come from restore().
ExtendedImageEffect::~ExtendedImageEffect() {
  if (is_undo_copy()) return;
  release_object(m_transform);
  release_object(m_attributes);
  release_object(m_render);
  release_object(m_border);
  release_object(m_blur);
}

CoreObjectC* ExtendedImageEffect::create() { return CreateExtendedImageEffect(); }

EditableC* ExtendedImageEffect::create_undo_copy() { return new ExtendedImageEffect(this); }

// Copies the contents of each group into this effect's own groups. A pair with a null on either
// side, such as an undo copy before restore, is skipped.
void ExtendedImageEffect::copy(EditableC* other) {
  auto* effect = static_cast<ExtendedImageEffect*>(other);
  EffectC::copy(other);
  auto copy_group = [](ParamGroupC* mine, ParamGroupC* theirs) {
    if (mine != nullptr && theirs != nullptr) mine->copy(theirs);
  };
  copy_group(m_transform, effect->m_transform);
  copy_group(m_attributes, effect->m_attributes);
  copy_group(m_render, effect->m_render);
  copy_group(m_border, effect->m_border);
  copy_group(m_blur, effect->m_blur);
}

// This takes the other effect's group pointers rather than copies, so both effects then point at
// the same groups.
void ExtendedImageEffect::restore(EditableC* other) {
  auto* effect = static_cast<ExtendedImageEffect*>(other);
  EffectC::restore(other);
  m_transform = effect->m_transform;
  m_attributes = effect->m_attributes;
  m_render = effect->m_render;
  m_border = effect->m_border;
  m_blur = effect->m_blur;
}

int ExtendedImageEffect::save(ChunkWriterC* writer) {
  return save_effect_groups(writer, *this, CHUNK_BASE, GROUP_CHUNKS, 1);
}

int ExtendedImageEffect::load(ChunkReaderC* reader) {
  return load_effect_groups(reader, *this, CHUNK_BASE, GROUP_CHUNKS, 1);
}

int ExtendedImageEffect::get_param_group_count() {
  return static_cast<int>(std::size(GROUP_CHUNKS));
}

// Any index outside 0 to 4 gives null.
ParamGroupC* ExtendedImageEffect::get_param_group(int index) {
  switch (index) {
    case GROUP_TRANSFORM: return m_transform;
    case GROUP_ATTRIBUTES: return m_attributes;
    case GROUP_RENDER: return m_render;
    case GROUP_BORDER: return m_border;
    case GROUP_BLUR: return m_blur;
    default: return nullptr;
  }
}

ClassIdC ExtendedImageEffect::get_class_id() { return CLASS_EXTENDED_IMAGE_EFFECT; }
const char* ExtendedImageEffect::get_class_name() { return "VRK Extended Image"; }

void ExtendedImageEffect::set_default_file(int time, FileHandleC* file) {
  m_attributes->set_image_source(time, file, get_undo());
}

// Kinds 1 to 4 give position, rotation, scale and pivot; any other kind gives null.
ParamC* ExtendedImageEffect::get_default_param(int kind) {
  return find_transform_default(m_transform, kind);
}

// Only image corners 0 to 3 of the first sample pushed are tested, and that is the highest blur
// index because the loop counts down. With no samples from the last frame, nothing is hit.
bool ExtendedImageEffect::hit_test(const Vector2C& point) {
  if (m_samples.empty()) return false;
  return quad_contains(m_samples.front().corners, point);
}

int ExtendedImageEffect::initialize(int, DeviceContextC*, TimeContextC*) { return 0; }

void ExtendedImageEffect::do_frame(int time, DeviceContextC* device_context,
                                   TimeContextC* time_context) {
  // The groups are evaluated first, so the border and blur caches hold this frame's values before
  // the sample loop reads them.
  m_render->Evaluate(time);
  m_border->Evaluate(time);
  m_blur->Evaluate(time);

  // Without an image the quad is 50 by 50 units around the origin. With one, it uses half the
  // image's sides: 640 x 480 gives corners at ±320, ±240.
  float w = 25.0f;
  float h = 25.0f;
  int local_time = 0;
  ImageImportableC* image = m_attributes->get_image(time, local_time);
  if (image != nullptr) {
    image->eval_state(local_time, device_context, time_context);
    w = image->get_width() / 2.0f;
    h = image->get_height() / 2.0f;
  }
  const Vector2C base[4] = {Vector2C(-w, -h), Vector2C(w, -h), Vector2C(w, h), Vector2C(-w, h)};

  // Cleared, not freed: the storage of the last frame serves this one.
  m_samples.clear();
  // The fill stays opaque black when the attributes group has no colour parameter; when it has
  // one, white is seeded before get_val.
  ColorC fill(0.0f, 0.0f, 0.0f, 1.0f);
  ParamC* fill_param = m_attributes->find_parameter(SimpleImageAttributesGroup::PARAM_FILL_COLOR);
  if (fill_param != nullptr && fill_param->get_type() == PARAM_TYPE_COLOR) {
    fill = ColorC(1, 1, 1, 1);
    static_cast<ColorParamC*>(fill_param)->get_val(time, fill);
  }
  m_selection = read_int(m_attributes, SimpleImageAttributesGroup::PARAM_SELECTION, time, -1);
  m_filter_mode = read_int(m_attributes, SimpleImageAttributesGroup::PARAM_FILTER_MODE, time, 1);

  // Seeding with the frame time makes the random blur rules draw the same values whenever the same
  // time is drawn.
  platform::crt_srand(static_cast<uint32_t>(time));
  // For example, six sub-groups of 10 frames each give 1,000,000 samples, which the cap cuts to
  // 16384. A negative product already comes back as 0, so nothing is drawn.
  const int count = std::min(m_blur->GetSampleCount(), MAX_SAMPLES);
  Box2C bounds(Vector2C(FLOAT_MAX, FLOAT_MAX), Vector2C(-FLOAT_MAX, -FLOAT_MAX));
  const float xs[4] = {-1, 1, 1, -1};
  const float ys[4] = {-1, -1, 1, 1};
  // Sample 0 is pushed last, so when every quad fits it is drawn over the others. The fill budget
  // cuts samples from the end of the vector.
  for (int k = count - 1; k >= 0; --k) {
    ImageSample sample;
    sample.color = fill;
    int sample_time = time;
    Matrix2x3C blur_matrix;
    // A sample whose alpha ran out enters neither m_samples nor the bounding box.
    if (!m_blur->GetSample(k, blur_matrix, sample.color, sample_time)) continue;

    // The shifts are read at the sample's time, so animated shifts trail along with the blur.
    Vector2C shifts[4];
    shifts[0] = read_vector2(m_transform, TRANSFORM_BL_SHIFT, sample_time);
    shifts[1] = read_vector2(m_transform, TRANSFORM_BR_SHIFT, sample_time);
    shifts[2] = read_vector2(m_transform, TRANSFORM_UR_SHIFT, sample_time);
    shifts[3] = read_vector2(m_transform, TRANSFORM_UL_SHIFT, sample_time);
    // After the loop, m_matrix holds the layout transform of the last sample not skipped, and
    // get_transform_matrix exposes that.
    m_matrix = read_layout_transform(m_transform, sample_time);
    const Matrix2x3C combined = blur_matrix * m_matrix;

    for (int j = 0; j < 4; ++j) {
      sample.corners[j] = Matrix2x3C::transform(combined, base[j] + shifts[j]);
      if (m_border->enabled) {
        const float size = static_cast<float>(m_border->size);
        // The border corner adds the border shift, the transform shift and size outward along xs
        // and ys. For example, a size of 2 moves the bottom-left corner by (-2, -2) and the
        // top-right corner by (2, 2) before the transform.
        const Vector2C grown = base[j] + m_border->shifts[j] + shifts[j] +
                               Vector2C(size * xs[j], size * ys[j]);
        sample.corners[4 + j] = Matrix2x3C::transform(combined, grown);
      } else {
        // A disabled border repeats the image corners, so widening over all eight corners changes
        // nothing.
        sample.corners[4 + j] = sample.corners[j];
      }
    }
    for (const Vector2C& corner : sample.corners) widen(bounds, corner);
    m_samples.push_back(sample);
  }
  // With no samples the box stays inverted, at min FLOAT_MAX and max -FLOAT_MAX.
  m_bbox = bounds;

  DeviceInterfaceC* device = nullptr;
  ViewportC* viewport = nullptr;
  // The samples and the box are kept even when no OpenGL viewport is found; only the drawing is
  // skipped.
  if (!find_opengl_viewport(device_context, device, viewport)) return;
  viewport->set_ortho(m_bbox, m_bbox.min.x, m_bbox.max.x, m_bbox.max.y, m_bbox.min.y, -1.0f, 1.0f);

  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  if (m_border->enabled) {
    // The borders are drawn untextured, unscissored and without depth writes, and before
    // ClearBuffers and ApplyStates run.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_FALSE);
    const ColorC& border = m_border->color;
    const float colour[4] = {border.r, border.g, border.b, border.a};
    glColor4fv(colour);
    // The borders take their share of the budget first; the image pass below counts again from the
    // first sample.
    const size_t borders = take_fitting_quads(4);
    glBegin(GL_QUADS);
    for (size_t k = 0; k < borders; ++k) {
      for (int j = 4; j < 8; ++j) glVertex2f(m_samples[k].corners[j].x, m_samples[k].corners[j].y);
    }
    glEnd();
  }

  m_render->ClearBuffers();
  m_render->ApplyStates();

  if (image != nullptr) {
    glEnable(GL_TEXTURE_2D);
    // The bind flags depend only on whether the filter mode is zero.
    image->bind_texture(device, m_filter_mode != 0 ? 0x30 : 0x50);
  } else {
    glDisable(GL_TEXTURE_2D);
  }

  // By default the texture coordinates cover the whole texture in corner order. They are replaced
  // only when there are maps, a selection other than -1 and an image.
  Vector2C coords[4] = {Vector2C(0, 0), Vector2C(1, 0), Vector2C(1, 1), Vector2C(0, 1)};
  ImageMapImportableC* maps = m_attributes->get_image_map(time);
  if (maps != nullptr && m_selection != -1 && image != nullptr) {
    image_map_coords(maps, m_selection, image, coords);
  }

  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
  const size_t drawn = take_fitting_quads(0);
  glBegin(GL_QUADS);
  for (size_t k = 0; k < drawn; ++k) {
    const ImageSample& sample = m_samples[k];
    const float colour[4] = {sample.color.r, sample.color.g, sample.color.b, sample.color.a};
    glColor4fv(colour);
    for (int j = 0; j < 4; ++j) {
      glTexCoord2f(coords[j].x, coords[j].y);
      glVertex2f(sample.corners[j].x, sample.corners[j].y);
    }
  }
  glEnd();
  glDisable(GL_TEXTURE_2D);
}

// Each call starts a fresh FillRunC, which weighs quad k from corners[first_corner] on and counts
// how many fit in order.
size_t ExtendedImageEffect::take_fitting_quads(int first_corner) const {
  FillRunC run;
  return run.count_fitting(m_samples.size(), [&](const FillWeigherC& weigher, size_t k) {
    return weigher.quad(m_samples[k].corners + first_corner);
  });
}

Box2C ExtendedImageEffect::get_bbox() { return m_bbox; }
Matrix2x3C* ExtendedImageEffect::get_transform_matrix() { return &m_matrix; }
