#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "engine/foundation/color_rgb.h"
#include "engine/foundation/vector2f.h"
#include "engine/foundation/vector3f.h"
#include "engine/surfaces/adjacency_mesh.h"
#include "engine/surfaces/clod_level_record.h"
#include "engine/surfaces/collapse_candidate.h"

namespace zel {

// Simplifies an indexed triangle mesh by greedy edge collapses, cheapest first, and reorders the
// caller's arrays so that what disappears first lies at the end: a level of detail is then the
// first vertices and triangles, with the index entries of its records rewritten. Lives for one
// construction only.
class ClodMeshBuilder : public AdjacencyMesh {
 public:
  // Does the whole job. The arrays (normals, colours and coordinates may be null) are reordered
  // in place and the indices rewritten; `records` receives one record per collapse plus the
  // full mesh as record 0. Input with an index outside the vertices, a repeated corner or a
  // repeated triangle is not simplified: the arrays stay as they are and record 0 is the only
  // one. Vertices that no triangle uses are placed after all the others and are not counted as
  // in use.
  ClodMeshBuilder(int32_t vertex_quantity, Vector3f* positions, Vector3f* normals,
                  ColorRGB* colors, Vector2f* texture_coordinates, int32_t triangle_quantity,
                  int32_t* indices, std::vector<ClodLevelRecord>& records);
  ~ClodMeshBuilder() override;

  void NotifyVertexInserted(int32_t vertex, bool created, Attribute& attribute) override;
  void NotifyVertexRemoved(int32_t vertex, bool destroyed, Attribute attribute) override;
  void NotifyEdgeInserted(const EdgeKey& edge, bool created, Attribute& attribute) override;
  void NotifyEdgeRemoved(const EdgeKey& edge, bool destroyed, Attribute attribute) override;
  void NotifyTriangleInserted(const TriangleKey& triangle, bool created,
                              Attribute& attribute) override;
  void NotifyTriangleRemoved(const TriangleKey& triangle, bool destroyed,
                             Attribute attribute) override;
  using AdjacencyMesh::RemoveTriangle;
  // Gives the triangle the next free triangle slot from the end, then removes it.
  void RemoveTriangle(const TriangleKey& triangle) override;

  // Debug listing of the heap, one line per entry, each heap level a paragraph; false when the
  // file cannot be opened.
  bool WriteHeapText(const char* path) const;

 private:
  bool IsValidInput() const;
  float ComputeCost(const CollapseCandidate& candidate) const;
  void SetSourceNumber(const TriangleKey& triangle, int32_t source);
  int32_t* SourceNumber(const TriangleKey& triangle) const;

  void BuildHeap();
  void SiftUp(int32_t position, float cost);
  void SiftDown(int32_t position, float cost);
  void UpdateHeap(int32_t position, float cost);
  void RemoveHeapTop();
  void RecomputeCost(CollapseCandidate& candidate);

  bool IsInterior(int32_t vertex) const;
  void TryCollapseTop();
  void Collapse(int32_t kept, int32_t removed);
  void PlaceVertex(int32_t vertex);
  void PlaceTriangle(int32_t source);
  void PlaceRemaining();
  void Reorder();
  void BuildRecords(std::vector<ClodLevelRecord>& records) const;

  int32_t m_vertex_quantity;
  Vector3f* m_positions;
  Vector3f* m_normals;
  ColorRGB* m_colors;
  Vector2f* m_texture_coordinates;
  int32_t m_triangle_quantity;
  int32_t* m_indices;
  // Grows as collapses add edges before they destroy old ones.
  std::vector<CollapseCandidate*> m_heap;
  bool m_active = false;
  std::set<int32_t> m_destroyed_vertices;
  int32_t m_next_vertex_slot;
  int32_t m_next_triangle_slot;
  int32_t m_used_vertex_quantity = 0;
  std::vector<int32_t> m_vertex_order;
  std::vector<int32_t> m_inverse_vertex_order;
  std::vector<int32_t> m_triangle_order;
  // The quantity fields hold what each collapse removed.
  std::vector<ClodLevelRecord> m_collapses;
};

}  // namespace zel
