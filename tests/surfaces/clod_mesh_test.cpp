// The level-of-detail mesh moves between its records without touching the vertices, and its
// stream form keeps the level it is at.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "engine/surfaces/clod_mesh.h"

using namespace zel;

namespace {

// A mesh whose target is set by the test.
class TargetedClodMesh : public ClodMesh {
 public:
  using ClodMesh::ClodMesh;
  // SelectLevelOfDetail reads its wanted record through this override, so a test picks a level by
  // setting target.
  int32_t GetTargetRecord() override { return target; }
  int32_t target = 0;
};

// Vertex y(n + 1) + x lies at (x, y), raised by 0.05 times (x * y) % 3. The uneven relief gives
// the collapses different costs.
Pointer<SmartVector3fDataContainer> GridVertices(int32_t n) {
  Pointer<SmartVector3fDataContainer> v(new SmartVector3fDataContainer((n + 1) * (n + 1)));
  for (int32_t y = 0; y <= n; ++y) {
    for (int32_t x = 0; x <= n; ++x) {
      const float z = 0.05f * static_cast<float>((x * y) % 3);
      v->Set(y * (n + 1) + x, Vector3f(static_cast<float>(x), static_cast<float>(y), z));
    }
  }
  return v;
}

// Each cell adds (a, b, d) and (a, d, c), with one winding throughout. For n = 4 that is 16 cells,
// 32 triangles and 96 indices.
Pointer<SmartIntDataContainer> GridIndices(int32_t n) {
  Pointer<SmartIntDataContainer> i(new SmartIntDataContainer());
  for (int32_t y = 0; y < n; ++y) {
    for (int32_t x = 0; x < n; ++x) {
      const int32_t a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
      i->Elements().insert(i->Elements().end(), {a, b, d, a, d, c});
    }
  }
  return i;
}

// No records are passed, so construction computes them and may reorder the index array.
Pointer<TargetedClodMesh> MakeGridMesh(int32_t n) {
  Pointer<SmartIntDataContainer> indices = GridIndices(n);
  const int32_t triangles = indices->GetQuantity() / 3;
  return new TargetedClodMesh((n + 1) * (n + 1), GridVertices(n).Get(), nullptr, nullptr,
                              nullptr, triangles, indices.Get());
}

TEST(ClodMeshTest, TriangleCountFallsWithTheTargetAndUndoRestoresTheIndices) {
  Pointer<TargetedClodMesh> mesh = MakeGridMesh(4);
  ASSERT_GT(mesh->GetRecordCount(), 3);
  // full is taken after construction, so it already holds any reordering the build made, and it is
  // the array of record 0.
  const std::vector<int32_t> full = mesh->GetIndexContainer()->Elements();
  int32_t previous = mesh->GetTriangleQuantity();
  // Each step moves forward by one record. The current record follows the target, and the triangle
  // count matches the record and never rises.
  for (int32_t k = 1; k < mesh->GetRecordCount(); ++k) {
    mesh->target = k;
    mesh->SelectLevelOfDetail();
    EXPECT_EQ(mesh->GetCurrentRecord(), k);
    EXPECT_EQ(mesh->GetTriangleQuantity(), mesh->GetRecords()[k].triangle_quantity);
    EXPECT_LE(mesh->GetTriangleQuantity(), previous);
    previous = mesh->GetTriangleQuantity();
  }
  // Jumping straight back to record 0 undoes every collapse, restoring the exact index array.
  mesh->target = 0;
  mesh->SelectLevelOfDetail();
  EXPECT_EQ(mesh->GetCurrentRecord(), 0);
  EXPECT_EQ(mesh->GetIndexContainer()->Elements(), full);
  EXPECT_EQ(mesh->GetTriangleQuantity(), mesh->GetRecords()[0].triangle_quantity);
}

TEST(ClodMeshTest, TargetsOutsideTheRecordsAreClamped) {
  Pointer<TargetedClodMesh> mesh = MakeGridMesh(3);
  const int32_t last = mesh->GetRecordCount() - 1;
  // A target past the last record selects the last one, and a negative target selects record 0.
  mesh->target = 1000;
  mesh->SelectLevelOfDetail();
  EXPECT_EQ(mesh->GetCurrentRecord(), last);
  mesh->target = -5;
  mesh->SelectLevelOfDetail();
  EXPECT_EQ(mesh->GetCurrentRecord(), 0);
}

TEST(ClodMeshTest, GivenRecordsAreUsedAndArraysLeftAlone) {
  Pointer<SmartIntDataContainer> indices(new SmartIntDataContainer());
  indices->Elements() = {0, 1, 2, 2, 1, 3};
  std::vector<ClodLevelRecord> records(2);
  records[0].vertex_quantity = 4;
  records[0].triangle_quantity = 2;
  // In field order: kept 3, removed 2, 3 vertices, 1 triangle, and positions 2 and 99.
  records[1] = {3, 2, 3, 1, {2, 99}};  // position 99 lies outside: passed over
  Pointer<TargetedClodMesh> mesh = new TargetedClodMesh(4, GridVertices(1).Get(), nullptr,
                                                        nullptr, nullptr, 2, indices.Get(),
                                                        records);
  // Records passed in are used as given, with no rebuild, so the indices keep their order.
  EXPECT_EQ(mesh->GetIndexContainer()->Elements(), (std::vector<int32_t>{0, 1, 2, 2, 1, 3}));
  mesh->target = 1;
  mesh->SelectLevelOfDetail();
  // Applying record 1 writes the kept vertex 3 at position 2, turning 0, 1, 2 into 0, 1, 3.
  // Position 99 is skipped, and both counts come from the record.
  EXPECT_EQ(mesh->GetIndexContainer()->Elements(), (std::vector<int32_t>{0, 1, 3, 2, 1, 3}));
  EXPECT_EQ(mesh->GetTriangleQuantity(), 1);
  EXPECT_EQ(mesh->GetVertexQuantity(), 3);
}

// A failed save is reported as a test failure, but the block is still returned.
std::vector<uint8_t> Save(Object* object) {
  SceneStream stream;
  stream.AddTopLevel(object);
  std::vector<uint8_t> block;
  EXPECT_TRUE(stream.SaveToMemory(block));
  return block;
}

TEST(ClodMeshTest, RoundTripResumesAtTheStoredLevel) {
  Pointer<TargetedClodMesh> mesh = MakeGridMesh(3);
  ASSERT_GT(mesh->GetRecordCount(), 2);
  mesh->target = 2;
  mesh->SelectLevelOfDetail();
  SceneStream sizer;
  sizer.AddTopLevel(mesh.Get());
  const int32_t disk_size = sizer.GetDiskSize();
  const std::vector<uint8_t> block = Save(mesh.Get());
  // The block holds the object's disk size plus one top-level mark.
  EXPECT_EQ(static_cast<int32_t>(block.size()), disk_size + SceneStream::TOP_LEVEL_MARK_SIZE);

  SceneStream loaded;
  ASSERT_TRUE(loaded.LoadFromMemory(0, static_cast<int32_t>(block.size()), block.data()));
  auto* copy = static_cast<ClodMesh*>(Object::CastTo(loaded.GetTopLevel(0), ClodMesh::TYPE));
  ASSERT_NE(copy, nullptr);
  // The copy resumes at the stored record 2, not 0, and saving it again gives the same bytes.
  EXPECT_EQ(copy->GetCurrentRecord(), 2);
  EXPECT_EQ(copy->GetRecordCount(), mesh->GetRecordCount());
  EXPECT_EQ(copy->GetTriangleQuantity(), mesh->GetTriangleQuantity());
  EXPECT_EQ(copy->GetIndexContainer()->Elements(), mesh->GetIndexContainer()->Elements());
  EXPECT_EQ(Save(copy), block);
}

TEST(ClodMeshTest, StoredLevelsOutsideTheRecordsFailTheLoad) {
  Pointer<TargetedClodMesh> mesh = MakeGridMesh(2);
  std::vector<uint8_t> block = Save(mesh.Get());
  // The mesh's own fields: current 0, target 0 and the record count, then record 0, which
  // starts with kept and removed vertex -1.
  int32_t records_bytes = 0;
  for (const ClodLevelRecord& r : mesh->GetRecords()) {
    // Each record takes 20 fixed bytes plus 4 for each position, so the sum is the size of the
    // whole record list.
    records_bytes += 20 + 4 * static_cast<int32_t>(r.positions.size());
  }
  SceneStream sizer;
  sizer.AddTopLevel(mesh.Get());
  ASSERT_EQ(static_cast<int32_t>(block.size()),
            sizer.GetDiskSize() + SceneStream::TOP_LEVEL_MARK_SIZE);
  const struct {
    const char* name;
    int32_t current;
    int32_t target;
  } cases[] = {{"current past the records", 1000, 0}, {"negative target", 0, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bad = block;
    bool patched = false;
    const int32_t count = mesh->GetRecordCount();
    // The scan looks for the values (0, 0, count) as native 32-bit integers at any byte offset.
    // The loop bound keeps the whole record list, and with it every memcpy, inside the block.
    for (size_t at = 0; at + 12 + static_cast<size_t>(records_bytes) <= bad.size(); ++at) {
      int32_t values[3];
      memcpy(values, &bad[at], 12);
      if (values[0] == 0 && values[1] == 0 && values[2] == count &&
          at + 12 + static_cast<size_t>(records_bytes) <= bad.size()) {
        int32_t first_record[5];
        memcpy(first_record, &bad[at + 12], 20);
        // Requiring -1, -1 after the triple rules out an unrelated run of the same three values.
        if (first_record[0] == -1 && first_record[1] == -1) {
          // Each case writes one bad value, a current record past the records or a negative
          // target, and that alone must fail the load.
          memcpy(&bad[at], &c.current, 4);
          memcpy(&bad[at + 4], &c.target, 4);
          patched = true;
          break;
        }
      }
    }
    // If the pattern is not found, the assumed layout does not hold and the case is void.
    ASSERT_TRUE(patched);
    SceneStream loaded;
    EXPECT_FALSE(loaded.LoadFromMemory(0, static_cast<int32_t>(bad.size()), bad.data()));
  }
}

}  // namespace
