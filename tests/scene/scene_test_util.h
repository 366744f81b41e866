#pragma once

// Small helpers shared by the hierarchy, camera and light tests: matrix comparison, stream
// round trips and record builders for the Spatial and Node parts.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/foundation/matrix3f.h"
#include "engine/foundation/matrix4f.h"
#include "engine/foundation/quaternion.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/vector3f.h"
#include "tests/foundation/stream_builder.h"

namespace zel_test {

inline void ExpectMatrixNear(const zel::Matrix4f& actual, const zel::Matrix4f& expected,
                             float tolerance = 1e-5f) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      EXPECT_NEAR(actual.m[r][c], expected.m[r][c], tolerance) << "row " << r << " column " << c;
    }
  }
}

inline void ExpectMatrix3Near(const zel::Matrix3f& actual, const zel::Matrix3f& expected,
                              float tolerance = 1e-5f) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(actual.m[r][c], expected.m[r][c], tolerance) << "row " << r << " column " << c;
    }
  }
}

inline void ExpectVectorNear(const zel::Vector3f& actual, const zel::Vector3f& expected,
                             float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.X, expected.X, tolerance);
  EXPECT_NEAR(actual.Y, expected.Y, tolerance);
  EXPECT_NEAR(actual.Z, expected.Z, tolerance);
}

inline bool LoadBytes(zel::SceneStream& stream, const std::vector<uint8_t>& bytes) {
  return stream.LoadFromMemory(0, static_cast<int32_t>(bytes.size()), bytes.data());
}

// Saves the top-level objects into a block.
inline std::vector<uint8_t> SaveObjects(const std::vector<zel::Object*>& top_level) {
  zel::SceneStream stream;
  for (zel::Object* o : top_level) stream.AddTopLevel(o);
  std::vector<uint8_t> block;
  EXPECT_TRUE(stream.SaveToMemory(block));
  return block;
}

// Round trip: save, load, save again; the two blocks must be the same bytes, and the first one
// as long as the registered objects' disk sizes plus one top-level mark per top-level object.
inline void ExpectRoundTrip(const std::vector<zel::Object*>& top_level) {
  zel::SceneStream sizer;
  for (zel::Object* o : top_level) sizer.AddTopLevel(o);
  const int32_t disk_size = sizer.GetDiskSize();
  std::vector<uint8_t> first = SaveObjects(top_level);
  EXPECT_EQ(static_cast<int32_t>(first.size()),
            disk_size + 13 * static_cast<int32_t>(top_level.size()));
  zel::SceneStream loaded;
  ASSERT_TRUE(LoadBytes(loaded, first));
  std::vector<zel::Object*> again;
  for (int32_t i = 0; i < loaded.GetTopLevelCount(); ++i) again.push_back(loaded.GetTopLevel(i));
  ASSERT_EQ(again.size(), top_level.size());
  EXPECT_EQ(SaveObjects(again), first);
}

// The Spatial part: placement fields, one effect id and the render-state ids.
struct SpatialPart {
  zel::Quaternion local_rotate;
  zel::Vector3f local_translate;
  zel::Vector3f local_scale{1, 1, 1};
  zel::Quaternion local_scale_rotate;
  uint8_t visible = 1;
  zel::Quaternion offset_rotate;
  zel::Vector3f offset_translate;
  zel::Vector3f offset_scale{1, 1, 1};
  zel::Quaternion offset_scale_rotate;
  uint32_t effect_id = 0;
  std::vector<uint32_t> state_ids;
};

inline StreamBuilder& Quat(StreamBuilder& b, const zel::Quaternion& q) {
  return b.Float(q.W).Float(q.X).Float(q.Y).Float(q.Z);
}

inline StreamBuilder& Vec(StreamBuilder& b, const zel::Vector3f& v) {
  return b.Float(v.X).Float(v.Y).Float(v.Z);
}

inline StreamBuilder& WriteSpatialPart(StreamBuilder& b, const SpatialPart& s) {
  Quat(b, s.local_rotate);
  Vec(b, s.local_translate);
  Vec(b, s.local_scale);
  Quat(b, s.local_scale_rotate);
  b.Byte(s.visible);
  Quat(b, s.offset_rotate);
  Vec(b, s.offset_translate);
  Vec(b, s.offset_scale);
  Quat(b, s.offset_scale_rotate);
  b.UInt32(s.effect_id).Int32(static_cast<int32_t>(s.state_ids.size()));
  for (uint32_t id : s.state_ids) b.UInt32(id);
  return b;
}

// The Node part after the Spatial part (no stored used count: version 1.06).
inline StreamBuilder& WriteNodePart(StreamBuilder& b, int32_t grow_by,
                                    const std::vector<uint32_t>& child_ids) {
  b.Int32(grow_by).Int32(static_cast<int32_t>(child_ids.size()));
  for (uint32_t id : child_ids) b.UInt32(id);
  return b;
}

// A whole record of a plain node (no name, no controllers).
inline StreamBuilder& NodeRecord(StreamBuilder& b, const char* key, uint32_t id,
                                 const std::vector<uint32_t>& child_ids,
                                 const SpatialPart& spatial = SpatialPart()) {
  b.ObjectPart(key, id, "", 0, static_cast<int32_t>(id), 0);
  WriteSpatialPart(b, spatial);
  return WriteNodePart(b, 1, child_ids);
}

// A test leaf record with its model sphere.
inline StreamBuilder& LeafRecord(StreamBuilder& b, uint32_t id, const char* name,
                                 const SpatialPart& spatial = SpatialPart(), float radius = 1.0f) {
  b.ObjectPart("ZelTestLeaf", id, name, 0, static_cast<int32_t>(id), 0);
  WriteSpatialPart(b, spatial);
  return b.Float(0).Float(0).Float(0).Float(radius);
}

// A directional light record: colours, attenuation, intensity 1, on, FREE, then the direction
// (0, 0, -1) and view axis 2.
inline StreamBuilder& DirectionalLightRecord(StreamBuilder& b, uint32_t id, const char* name) {
  b.ObjectPart("ZelDirectionalLight", id, name, 0, static_cast<int32_t>(id), 0);
  b.Float(0.1f).Float(0.2f).Float(0.3f);  // ambient
  b.Float(0.4f).Float(0.5f).Float(0.6f);  // diffuse
  b.Float(0.7f).Float(0.8f).Float(0.9f);  // specular
  b.Float(1).Float(0).Float(0).Float(1);  // attenuation, intensity
  b.Byte(0).Byte(1).Byte(0);              // attenuate, on, specular after texture
  b.Int32(0).Float(0);                    // type FREE, target distance
  b.Float(0).Float(0).Float(-1);          // direction
  return b.Byte(2).Byte(0).Byte(0);       // view axis, flip, inherit target up
}

}  // namespace zel_test
