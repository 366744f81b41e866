#pragma once

// Record builders for the line, point and particle tests: the Geometry part and the vertex
// containers it refers to, written field by field.

#include <cstdint>
#include <vector>

#include "engine/foundation/color_rgb.h"
#include "engine/foundation/vector3f.h"
#include "tests/foundation/stream_builder.h"
#include "tests/scene/scene_test_util.h"

namespace zel_test {

// Stored ids of the Geometry part's references, 0 for none.
struct GeometryIds {
  uint32_t vertices = 0;
  uint32_t normals = 0;
  uint32_t colors = 0;
  uint32_t textures[4] = {0, 0, 0, 0};
  uint32_t bump = 0;
  uint32_t vertex_shader = 0;
  uint32_t vertex_constants = 0;
  uint32_t pixel_shader = 0;
  uint32_t pixel_constants = 0;
};

// Object, Spatial and Geometry parts of a record with the class key (no name, no controllers).
inline StreamBuilder& GeometryRecord(StreamBuilder& b, const char* key, uint32_t id,
                                     int32_t vertex_quantity, const GeometryIds& ids) {
  b.ObjectPart(key, id, "", 0, static_cast<int32_t>(id), 0);
  WriteSpatialPart(b, SpatialPart());
  b.Int32(vertex_quantity).Float(0).Float(0).Float(0).Float(1);
  b.UInt32(ids.vertices).UInt32(ids.normals).UInt32(ids.colors);
  for (uint32_t t : ids.textures) b.UInt32(t);
  b.UInt32(ids.bump).UInt32(ids.vertex_shader).UInt32(ids.vertex_constants);
  return b.UInt32(ids.pixel_shader).UInt32(ids.pixel_constants);
}

inline StreamBuilder& Vector3fRecord(StreamBuilder& b, uint32_t id,
                                     const std::vector<zel::Vector3f>& points) {
  b.ObjectPart("ZelSmartVector3fDataContainer", id, "", 0, static_cast<int32_t>(id), 0);
  b.Int32(static_cast<int32_t>(points.size()));
  for (const zel::Vector3f& p : points) Vec(b, p);
  return b;
}

inline StreamBuilder& ColorRecord(StreamBuilder& b, uint32_t id,
                                  const std::vector<zel::ColorRGB>& colors) {
  b.ObjectPart("ZelSmartColorRGBDataContainer", id, "", 0, static_cast<int32_t>(id), 0);
  b.Int32(static_cast<int32_t>(colors.size()));
  for (const zel::ColorRGB& c : colors) b.Float(c.R).Float(c.G).Float(c.B);
  return b;
}

}  // namespace zel_test
