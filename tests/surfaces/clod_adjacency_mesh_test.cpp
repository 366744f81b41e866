// The adjacency mesh keeps vertices, edges and triangles in step with the triangles inserted
// and removed, and announces each change in order.

#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "engine/surfaces/adjacency_mesh.h"

using namespace zel;

namespace {

// Records every notification as text.
class RecordingMesh : public AdjacencyMesh {
 public:
  // Each notification appends one token to the log: "v" for a vertex, "e" for an edge, "t" for a
  // triangle, then "+" or "-", then the number(s), and a final "c" or "d" when the call says the
  // item was created or destroyed. The tests compare the whole sequence, so both order and flags
  // count.
  void NotifyVertexInserted(int32_t v, bool created, Attribute&) override {
    log.push_back("v+" + std::to_string(v) + (created ? "c" : ""));
  }
  void NotifyVertexRemoved(int32_t v, bool destroyed, Attribute) override {
    log.push_back("v-" + std::to_string(v) + (destroyed ? "d" : ""));
  }
  void NotifyEdgeInserted(const EdgeKey& e, bool created, Attribute&) override {
    log.push_back("e+" + Edge(e) + (created ? "c" : ""));
  }
  void NotifyEdgeRemoved(const EdgeKey& e, bool destroyed, Attribute) override {
    log.push_back("e-" + Edge(e) + (destroyed ? "d" : ""));
  }
  void NotifyTriangleInserted(const TriangleKey&, bool created, Attribute&) override {
    log.push_back(std::string("t+") + (created ? "c" : ""));
  }
  void NotifyTriangleRemoved(const TriangleKey&, bool destroyed, Attribute) override {
    log.push_back(std::string("t-") + (destroyed ? "d" : ""));
  }
  // Joins the two ends with no separator, so edge (1, 2) reads "12". It stays readable only while
  // every vertex is a single digit, as in these tests.
  static std::string Edge(const EdgeKey& e) {
    return std::to_string(e.V[0]) + std::to_string(e.V[1]);
  }
  std::vector<std::string> log;
};

TEST(AdjacencyMeshTest, KeysStoreTheSmallestFirstAndKeepTheWinding) {
  // All three rotations of one winding store the same order 0, 1, 2, so they name one triangle.
  const TriangleKey rotations[] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};
  for (const TriangleKey& k : rotations) {
    EXPECT_EQ(k.V[0], 0);
    EXPECT_EQ(k.V[1], 1);
    EXPECT_EQ(k.V[2], 2);
  }
  // The reversed winding still stores its smallest vertex first, as (0, 2, 1), and is not turned
  // into (0, 1, 2). The test expects Less to place it before the forward key.
  const TriangleKey reverse(0, 2, 1);
  EXPECT_EQ(reverse.V[1], 2);
  EXPECT_TRUE(TriangleKey::Less()(reverse, TriangleKey(0, 1, 2)));
  // An edge key stores its smaller end first, whatever the order of the arguments.
  EXPECT_EQ(EdgeKey(5, 3).V[0], 3);
}

TEST(AdjacencyMeshTest, InsertAndReinsertNotifyInOrder) {
  RecordingMesh mesh;
  mesh.InsertTriangle(0, 1, 2);
  // Vertices are reported in corner order, then edges for the corner pairs (0, 1), (1, 2), (2, 0),
  // then the triangle. Edge (2, 0) shows as "02" because the key is stored smallest first.
  EXPECT_EQ(mesh.log, (std::vector<std::string>{"v+0c", "v+1c", "v+2c", "e+01c", "e+12c",
                                                "e+02c", "t+c"}));
  mesh.log.clear();
  // Reinserting a rotation of a present triangle creates nothing, so every token lacks "c". It
  // still notifies each item, in the rotated order, and the counts stay at 1 triangle and 3 edges.
  mesh.InsertTriangle(1, 2, 0);
  EXPECT_EQ(mesh.log,
            (std::vector<std::string>{"v+1", "v+2", "v+0", "e+12", "e+02", "e+01", "t+"}));
  EXPECT_EQ(mesh.GetTriangleQuantity(), 1);
  EXPECT_EQ(mesh.GetEdgeQuantity(), 3);
}

TEST(AdjacencyMeshTest, RemovingOneOfTwoTrianglesKeepsTheSharedEdge) {
  RecordingMesh mesh;
  mesh.InsertTriangle(0, 1, 2);
  mesh.InsertTriangle(2, 1, 3);
  mesh.log.clear();
  mesh.RemoveTriangle(2, 1, 3);
  // Vertices 1 and 2 and edge 1-2 are still used by (0, 1, 2), so only vertex 3, edges 1-3 and
  // 2-3, and the triangle carry "d". Edges follow the corner pairs (2, 1), (1, 3), (3, 2).
  EXPECT_EQ(mesh.log, (std::vector<std::string>{"v-2", "v-1", "v-3d", "e-12", "e-13d", "e-23d",
                                                "t-d"}));
  EXPECT_EQ(mesh.GetVertexQuantity(), 3);
  ASSERT_NE(mesh.GetEdgeTriangles(1, 2), nullptr);
  // The shared edge survives and now lists only the remaining triangle.
  EXPECT_EQ(mesh.GetEdgeTriangles(1, 2)->GetQuantity(), 1);
  // Only the exact winding is found.
  mesh.RemoveTriangle(0, 2, 1);
  EXPECT_EQ(mesh.GetTriangleQuantity(), 1);
  mesh.RemoveTriangle(0, 1, 2);
  // Removing the last triangle also removes every vertex and edge it used.
  EXPECT_EQ(mesh.GetVertexQuantity() + mesh.GetEdgeQuantity() + mesh.GetTriangleQuantity(), 0);
}

TEST(AdjacencyMeshTest, ReverseWindingsShareSetEntriesAndRemoveCleanly) {
  AdjacencyMesh mesh;
  mesh.InsertTriangle(0, 1, 2);
  mesh.InsertTriangle(0, 2, 1);
  EXPECT_EQ(mesh.GetTriangleQuantity(), 2);
  // Two triangles use edge 0-1, yet its set holds one entry. Removing one winding must still leave
  // the edge and vertices that the other winding needs, which the next checks confirm.
  EXPECT_EQ(mesh.GetEdgeTriangles(0, 1)->GetQuantity(), 1);
  mesh.RemoveTriangle(0, 1, 2);
  // The reverse still uses every edge and vertex.
  EXPECT_EQ(mesh.GetEdgeQuantity(), 3);
  EXPECT_EQ(mesh.GetVertexQuantity(), 3);
  EXPECT_TRUE(mesh.IsConnected());
  mesh.RemoveTriangle(0, 2, 1);
  EXPECT_EQ(mesh.GetVertexQuantity() + mesh.GetEdgeQuantity() + mesh.GetTriangleQuantity(), 0);
}

TEST(AdjacencyMeshTest, RepeatedCornersDoNotBreakRemoval) {
  AdjacencyMesh mesh;
  // A triangle with a repeated corner is accepted, and its removal must leave nothing behind.
  mesh.InsertTriangle(4, 4, 5);
  mesh.RemoveTriangle(4, 4, 5);
  EXPECT_EQ(mesh.GetVertexQuantity() + mesh.GetEdgeQuantity() + mesh.GetTriangleQuantity(), 0);
}

TEST(AdjacencyMeshTest, SetsGrowByTheirStepAndManifoldTestsFollow) {
  AdjacencyMesh mesh;
  for (int32_t i = 1; i <= 8; ++i) mesh.InsertTriangle(0, i, i + 1);  // nine edges at 0
  // Vertex 0 ends with nine edges, to 1 through 9, and a capacity of 16. The set grew by its fixed
  // step rather than to the exact count.
  EXPECT_EQ(mesh.GetVertexEdges(0)->GetCapacity(), 16);
  AdjacencyMesh fan;
  fan.InsertTriangle(0, 1, 2);
  // (1, 0, 3) crosses edge 0-1 against (0, 1, 2), so that edge has two triangles and the rest have
  // one. The surface is therefore manifold but open.
  fan.InsertTriangle(1, 0, 3);
  EXPECT_TRUE(fan.IsManifoldSurface());
  EXPECT_FALSE(fan.IsClosedSurface());
  fan.InsertTriangle(0, 1, 4);
  // A third triangle on edge 0-1 makes it non-manifold, and its set grows from 2 to 4 slots.
  EXPECT_EQ(fan.GetEdgeTriangles(0, 1)->GetCapacity(), 4);
  EXPECT_FALSE(fan.IsManifoldSurface());
}

TEST(AdjacencyMeshTest, ComponentsAndOrientation) {
  AdjacencyMesh empty;
  // An empty mesh counts as connected. ComponentIndexRuns clears its outputs rather than
  // appending, as the preset {1} values show.
  EXPECT_TRUE(empty.IsConnected());
  std::vector<int32_t> offsets{1}, indices{1};
  empty.ComponentIndexRuns(offsets, indices);
  EXPECT_TRUE(offsets.empty());
  EXPECT_TRUE(indices.empty());

  AdjacencyMesh two;
  two.InsertTriangle(0, 1, 2);
  two.InsertTriangle(3, 4, 5);
  EXPECT_FALSE(two.IsConnected());
  two.ComponentIndexRuns(offsets, indices);
  // offsets marks where each component's run starts, plus one final end. Two components of three
  // entries each give 0, 3, 6.
  EXPECT_EQ(offsets, (std::vector<int32_t>{0, 3, 6}));
  std::list<AdjacencyMesh*> parts;
  // SplitComponents allocates each part, and the caller deletes them.
  two.SplitComponents(parts);
  EXPECT_EQ(parts.size(), 2u);
  for (AdjacencyMesh* part : parts) delete part;

  AdjacencyMesh pair;
  pair.InsertTriangle(0, 1, 2);
  pair.InsertTriangle(1, 2, 3);
  parts.clear();
  // Both triangles cross edge 1-2 in the same direction, so one must be flipped. The check shows
  // that (1, 2, 3) is replaced in the source mesh itself by its reverse (1, 3, 2).
  ASSERT_TRUE(pair.SplitComponentsOriented(parts));
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(pair.GetTriangles().count(TriangleKey(1, 3, 2)), 1u);
  EXPECT_EQ(pair.GetTriangles().count(TriangleKey(1, 2, 3)), 0u);
  for (AdjacencyMesh* part : parts) delete part;

  std::vector<int32_t> extracted;
  // Returns the number of entries extracted, 3 for the one triangle, and removes that component
  // from the mesh.
  EXPECT_EQ(two.ExtractFirstComponent(extracted), 3);
  EXPECT_EQ(two.GetTriangleQuantity(), 1);

  // The copy is a new mesh owned by the caller, with every triangle reversed: (0, 1, 2) becomes
  // (0, 2, 1).
  std::unique_ptr<AdjacencyMesh> reversed(pair.ReversedCopy());
  EXPECT_EQ(reversed->GetTriangles().count(TriangleKey(0, 2, 1)), 1u);
}

}  // namespace
