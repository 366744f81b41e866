/*
 * Helpers shared by the image effects' Transform group. They add its four layout parameters, find
 * them for default handles, and compose them into one matrix at a given time. They also test a
 * point against a four-corner quad and turn an image-map rectangle into texture coordinates.
 */
#include "plugins/image/image_quad.h"

#include <cstdint>

#include "plugins/image/image_map_importable.h"
#include "runtime/float_param.h"
#include "runtime/image_importable.h"
#include "runtime/param_list_group.h"
#include "runtime/vector2_param.h"

namespace {

// The fallback is returned for a missing or non-vector parameter, and it also seeds the value
// before get_val.
Vector2C read_vector2(ParamListGroupC* group, int id, const Vector2C& fallback, int time) {
  ParamC* param = group->find_parameter(id);
  if (param == nullptr || param->get_type() != PARAM_TYPE_VECTOR2) return fallback;
  Vector2C value = fallback;
  static_cast<Vector2ParamC*>(param)->get_val(time, value);
  return value;
}

// A missing or non-float parameter reads as 0.
float read_float(ParamListGroupC* group, int id, int time) {
  ParamC* param = group->find_parameter(id);
  if (param == nullptr || param->get_type() != PARAM_TYPE_FLOAT) return 0.0f;
  float value = 0.0f;
  static_cast<FloatParamC*>(param)->get_val(time, value);
  return value;
}

}  // namespace

void add_transform_parameters(ParamListGroupC* group) {
  const Vector2C none(0, 0);
  group->add_parameter(Vector2ParamC::create(group, "Position", Vector2C(0, 0),
                                             TRANSFORM_POSITION, 0x81, true, none, none, 0.1f));
  group->add_parameter(Vector2ParamC::create(group, "Pivot", Vector2C(0, 0), TRANSFORM_PIVOT,
                                             0x301, true, none, none, 0.1f));
  group->add_parameter(FloatParamC::create(group, "Rotation", 0.0f, TRANSFORM_ROTATION, 0x41, true,
                                           0.0f, 0.0f, 1.0f));
  group->add_parameter(Vector2ParamC::create(group, "Scale", Vector2C(1, 1), TRANSFORM_SCALE, 0x21,
                                             true, none, none, 0.01f));
}

// Kinds 1 to 4 map to position, rotation, scale and pivot; anything else gives null.
ParamC* find_transform_default(ParamListGroupC* group, int kind) {
  switch (kind) {
    case 1: return group->find_parameter(TRANSFORM_POSITION);
    case 2: return group->find_parameter(TRANSFORM_ROTATION);
    case 3: return group->find_parameter(TRANSFORM_SCALE);
    case 4: return group->find_parameter(TRANSFORM_PIVOT);
    default: return nullptr;
  }
}

// Missing parameters fall back to no offset, no rotation and a scale of 1. Rotation is stored in
// degrees and converted to radians before it reaches the matrix.
Matrix2x3C read_layout_transform(ParamListGroupC* group, int time) {
  const Vector2C position = read_vector2(group, TRANSFORM_POSITION, Vector2C(0, 0), time);
  const Vector2C pivot = read_vector2(group, TRANSFORM_PIVOT, Vector2C(0, 0), time);
  const float rotation = read_float(group, TRANSFORM_ROTATION, time);
  const Vector2C scale = read_vector2(group, TRANSFORM_SCALE, Vector2C(1, 1), time);
  Matrix2x3C pivot_matrix;
  pivot_matrix.set_translation(pivot);
  Matrix2x3C rotation_matrix;
  rotation_matrix.set_rotation(rotation * DEGREES_TO_RADIANS);
  Matrix2x3C scale_matrix;
  scale_matrix.set_scale(scale);
  Matrix2x3C position_matrix;
  position_matrix.set_translation(position);
  return pivot_matrix * rotation_matrix * scale_matrix * position_matrix;
}

// This is an even-odd crossing test: each edge crossed to the right of the point flips inside. The
// half-open y test counts a shared vertex once and skips horizontal edges, so the division never
// divides by zero. For example, with the unit square and the point (0.5, 0.5), only the two
// vertical edges pass; their x values are 0 and 1, and only x = 1 lies to the right, giving one
// flip, so the point is inside.
bool quad_contains(const Vector2C corners[4], const Vector2C& point) {
  bool inside = false;
  for (int i = 0, j = 3; i < 4; j = i++) {
    const Vector2C& a = corners[i];
    const Vector2C& b = corners[j];
    if ((a.y <= point.y && point.y < b.y) || (b.y <= point.y && point.y < a.y)) {
      if (point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
  }
  return inside;
}

void image_map_coords(ImageMapImportableC* maps, int selection, ImageImportableC* image,
                      Vector2C coords[4]) {
  uint16_t corners[8] = {};
  // Only the low 16 bits of the selection are used as the map index.
  maps->get_map_corners(selection & 0xFFFF, corners);
  const float width = image->get_width();
  const float height = image->get_height();
  // Pixel corners are divided by the image's sides: (320, 240) in a 640 x 480 image gives (0.5,
  // 0.5), with no flip of y.
  for (int i = 0; i < 4; ++i) {
    coords[i] = Vector2C(corners[2 * i] / width, corners[2 * i + 1] / height);
  }
}
