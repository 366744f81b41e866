// A mesh with smoothing groups takes its normal tables, and the normals it makes, from the
// document's one count of memory before it builds them: meshes share their containers by
// reference, so each mesh on one large set would otherwise build tables for all of it. Without
// room it builds no tables and computes no normals, says so once on the debug output, and asks
// again at its next computation; what it holds goes back when it goes. The count is made small
// by holding all of it but the few bytes under test, as a document's pictures would hold it.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/scene/effect_memory.h"
#include "engine/scene/tri_mesh.h"
#include "runtime/document_memory.h"
#include "tests/scene/effect_memory_refusal.h"

using namespace zel;

namespace {

// What a mesh holds, by hand: while its tables are built 256 bytes, 40 a triangle and 96 a
// vertex; after, 256, 40 a table made (its block of 32 and its place in the list), 4 a vertex
// and 12 a key; for the normals it makes, 256 and 12 a vertex.
//
// Triangle A (0, 1, 2) flat in z = 0, face vector (0, 0, 1); triangle B (3, 4, 5) across A's
// edge 1-2, folded up, face vector (-2, -2, 1); both in group 1. Six vertices at four
// positions: the build takes 256 + 2 x 40 + 6 x 96 = 912 and keeps 256 + 2 x 40 + 6 x 4 +
// 4 x 12 = 408; the normals take 256 + 6 x 12 = 328.
constexpr int64_t kFoldBuild = 912;
constexpr int64_t kFoldTables = 408;
constexpr int64_t kFoldNormals = 328;
const std::vector<Vector3f> kFoldNormalsComputed = {{0, 0, 1},   {-2, -2, 2}, {-2, -2, 2},
                                                    {-2, -2, 2}, {-2, -2, 1}, {-2, -2, 2}};

Pointer<TriMesh> FoldMesh() {
  auto* vertices = new SmartVector3fDataContainer(6);
  vertices->Elements() = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 2}, {0, 1, 0}};
  auto* indices = new SmartIntDataContainer(6);
  indices->Elements() = {0, 1, 2, 3, 4, 5};
  auto* groups = new SmartIntDataContainer(2);
  groups->Elements() = {1, 1};
  return new TriMesh(6, vertices, nullptr, nullptr, nullptr, 2, indices, nullptr, nullptr,
                     nullptr, nullptr, nullptr, nullptr, groups);
}

// Holds all of the document's memory but `left` bytes while it lives.
DocumentMemoryC::HoldC AllBut(int64_t left) {
  DocumentMemoryC::HoldC others;
  EXPECT_TRUE(others.take(DocumentMemoryC::get_left() - left));
  return others;
}

}  // namespace

TEST(TriMeshMemory, WithoutRoomForItsTablesAMeshComputesNoNormalsUntilALaterCallWithRoom) {
  struct Row {
    const char* name;
    bool own_normals;  // given normals of its own, else it makes them
    int64_t held;
  };
  const Row rows[] = {
      {"making its normals", false, kFoldTables + kFoldNormals},
      {"with normals of its own", true, kFoldTables},
  };
  const std::vector<Vector3f> given(6, Vector3f(9, 9, 9));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const int64_t before = DocumentMemoryC::get_used();
    Pointer<TriMesh> mesh = FoldMesh();
    if (row.own_normals) {
      mesh->SetNormalContainer(new SmartVector3fDataContainer(6));
      mesh->GetNormalContainer()->Elements() = given;
    }
    {
      DocumentMemoryC::HoldC others = AllBut(kFoldBuild - 1);
      const int64_t refusals = EffectMemory::RefusalCount();
      // Loaded, then updated as a skin or morph would update it: each asks once.
      mesh->PostLoad();
      mesh->ComputeNormals();
      EXPECT_EQ(EffectMemory::RefusalCount(), refusals + (row.own_normals ? 1 : 2));
      EXPECT_TRUE(mesh->GetPrimitiveTables().empty());
      if (row.own_normals) {
        EXPECT_EQ(mesh->GetNormalContainer()->Elements(), given);
      } else {
        EXPECT_EQ(mesh->GetNormalContainer(), nullptr);
      }
      EXPECT_EQ(mesh->GetHeldBytes(), 0);
      EXPECT_EQ(DocumentMemoryC::get_used() - others.get_bytes(), before);
    }
    {
      DocumentMemoryC::HoldC others = AllBut(kFoldBuild);
      mesh->ComputeNormals();
      EXPECT_EQ(mesh->GetPrimitiveTables().size(), 2u);
      ASSERT_NE(mesh->GetNormalContainer(), nullptr);
      EXPECT_EQ(mesh->GetNormalContainer()->Elements(), kFoldNormalsComputed);
      EXPECT_EQ(mesh->GetHeldBytes(), row.held);
      EXPECT_EQ(DocumentMemoryC::get_used() - others.get_bytes() - before, row.held);
      // Freed tables give back all but their list's two places; the normals stay.
      mesh->FreePrimitiveTables();
      EXPECT_EQ(mesh->GetHeldBytes(), row.held - kFoldTables + 2 * 8);
      mesh = nullptr;
      EXPECT_EQ(DocumentMemoryC::get_used() - others.get_bytes(), before);
    }
  }
}

TEST(TriMeshMemory, MeshesSharingOneSetOfContainersEachTakeTheirOwn) {
  // A 3 x 3 grid of unit squares' corners in z = 0, each square split from (x, y) to
  // (x + 1, y + 1) into two triangles of face vector (0, 0, 1), all in group 1: nine distinct
  // positions, eight triangles. A mesh's build takes 256 + 8 x 40 + 9 x 96 = 1,440 and keeps
  // 256 + 8 x 40 + 9 x 4 + 9 x 12 = 720; its normals take 256 + 9 x 12 = 364: 1,084 in all.
  // Each vertex gets the face vector once for every triangle it is a corner of.
  Pointer<SmartVector3fDataContainer> vertices = new SmartVector3fDataContainer(9);
  for (int32_t i = 0; i < 9; ++i) {
    vertices->Set(i, Vector3f(static_cast<float>(i % 3), static_cast<float>(i / 3), 0));
  }
  Pointer<SmartIntDataContainer> indices = new SmartIntDataContainer(24);
  indices->Elements() = {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4,
                         3, 4, 7, 3, 7, 6, 4, 5, 8, 4, 8, 7};
  Pointer<SmartIntDataContainer> groups = new SmartIntDataContainer(8);
  groups->Elements() = std::vector<int32_t>(8, 1);
  std::vector<Vector3f> normals;
  for (float z : {2.0f, 3.0f, 1.0f, 3.0f, 6.0f, 3.0f, 1.0f, 3.0f, 2.0f}) {
    normals.push_back(Vector3f(0, 0, z));
  }
  auto mesh_of_the_grid = [&] {
    return Pointer<TriMesh>(new TriMesh(9, vertices.Get(), nullptr, nullptr, nullptr, 8,
                                        indices.Get(), nullptr, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, groups.Get()));
  };
  constexpr int64_t kBuild = 1440, kTables = 720, kHeld = 1084;

  const int64_t before = DocumentMemoryC::get_used();
  {
    // Room for three meshes, and for all but a byte of a fourth one's build.
    DocumentMemoryC::HoldC others = AllBut(3 * kHeld + kBuild - 1);
    std::vector<Pointer<TriMesh>> meshes;
    for (int i = 0; i < 6; ++i) {
      meshes.push_back(mesh_of_the_grid());
      meshes.back()->PostLoad();
      SCOPED_TRACE(i);
      if (i < 3) {
        EXPECT_EQ(meshes.back()->GetHeldBytes(), kHeld);
        ASSERT_NE(meshes.back()->GetNormalContainer(), nullptr);
        EXPECT_EQ(meshes.back()->GetNormalContainer()->Elements(), normals);
      } else {
        EXPECT_EQ(meshes.back()->GetHeldBytes(), 0);
        EXPECT_EQ(meshes.back()->GetNormalContainer(), nullptr);
      }
    }
    EXPECT_EQ(DocumentMemoryC::get_used() - others.get_bytes() - before, 3 * kHeld);
    // A mesh that goes gives its memory back, and a refused one takes it at its next
    // computation.
    meshes[1] = nullptr;
    EXPECT_EQ(DocumentMemoryC::get_used() - others.get_bytes() - before, 2 * kHeld);
    meshes[3]->ComputeNormals();
    EXPECT_EQ(meshes[3]->GetHeldBytes(), kHeld);
    ASSERT_NE(meshes[3]->GetNormalContainer(), nullptr);
    EXPECT_EQ(meshes[3]->GetNormalContainer()->Elements(), normals);
    meshes.clear();
    EXPECT_EQ(DocumentMemoryC::get_used() - others.get_bytes(), before);
  }
  {
    // A clone shares the normals too: it takes its own tables only.
    DocumentMemoryC::HoldC others = AllBut(kHeld + kBuild);
    Pointer<TriMesh> mesh = mesh_of_the_grid();
    mesh->PostLoad();
    Pointer<TriMesh> clone = static_cast<TriMesh*>(mesh->Clone());
    EXPECT_EQ(clone->GetHeldBytes(), 0);
    clone->ComputeNormals();
    EXPECT_EQ(clone->GetHeldBytes(), kTables);
    EXPECT_EQ(clone->GetPrimitiveTables().size(), 8u);
    EXPECT_EQ(clone->GetNormalContainer()->Elements(), normals);
    EXPECT_EQ(DocumentMemoryC::get_used() - others.get_bytes() - before, kHeld + kTables);
    mesh = nullptr;
    clone = nullptr;
    EXPECT_EQ(DocumentMemoryC::get_used() - others.get_bytes(), before);
  }
}

TEST(TriMeshMemory, TheFirstMeshWithoutRoomSaysSoOnce) {
  zel_test::ExpectEffectMemorySaysSoOnce([] {
    DocumentMemoryC::HoldC others = AllBut(kFoldBuild - 1);
    Pointer<TriMesh> first = FoldMesh();
    Pointer<TriMesh> second = FoldMesh();
    first->PostLoad();
    second->PostLoad();
    return first->GetNormalContainer() == nullptr && second->GetNormalContainer() == nullptr &&
           EffectMemory::RefusalCount() == 2;
  });
}
