/*
 * Simplifies a triangle mesh by edge collapses and stores the result as a reordering of the
 * caller's arrays plus ClodLevelRecords. Each edge carries a CollapseCandidate in a min-heap on
 * cost; each triangle carries its source triangle number. The Notify callbacks keep both current
 * as triangles are inserted and removed. Collapses of the cheapest edge repeat until the top costs
 * kNotCollapsible. Removed triangles and destroyed vertices take slots from the end of their
 * arrays, and survivors fill the remaining lower slots. Reorder then applies the slots to the
 * arrays, and BuildRecords lists for each collapse the index entries it rewrites.
 */
#include "engine/surfaces/clod_mesh_builder.h"

#include <cfloat>
#include <cstdio>
#include <utility>

namespace zel {

namespace {

// Marks an edge that cannot collapse; the main loop stops once the heap top carries it.
constexpr float kNotCollapsible = FLT_MAX;
// Weight of the edge length against the bend between the two faces.
constexpr float kLengthWeight = 10.0f;

// New element i is old element order[i]: order {2, 0, 1} makes old[2] first; a null array is
// skipped.
template <class T>
void ReorderArray(T* values, const std::vector<int32_t>& order) {
  if (values == nullptr) return;
  std::vector<T> old(values, values + order.size());
  for (size_t i = 0; i < order.size(); ++i) values[i] = old[static_cast<size_t>(order[i])];
}

}  // namespace

ClodMeshBuilder::ClodMeshBuilder(int32_t vertex_quantity, Vector3f* positions, Vector3f* normals,
                                 ColorRGB* colors, Vector2f* texture_coordinates,
                                 int32_t triangle_quantity, int32_t* indices,
                                 std::vector<ClodLevelRecord>& records)
    : m_vertex_quantity(vertex_quantity > 0 ? vertex_quantity : 0),
      m_positions(positions),
      m_normals(normals),
      m_colors(colors),
      m_texture_coordinates(texture_coordinates),
      m_triangle_quantity(triangle_quantity > 0 ? triangle_quantity : 0),
      m_indices(indices),
      m_next_vertex_slot(m_vertex_quantity - 1),
      m_next_triangle_slot(m_triangle_quantity - 1) {
  records.clear();
  ClodLevelRecord full;
  full.vertex_quantity = m_vertex_quantity;
  full.triangle_quantity = m_triangle_quantity;
  // Input with out-of-range or repeated corners yields only record 0, and the caller's arrays are
  // left as they are.
  if (!IsValidInput()) {
    records.push_back(std::move(full));
    return;
  }
  m_vertex_order.assign(static_cast<size_t>(m_vertex_quantity), 0);
  m_inverse_vertex_order.assign(static_cast<size_t>(m_vertex_quantity), 0);
  m_triangle_order.assign(3 * static_cast<size_t>(m_triangle_quantity), 0);
  for (int32_t i = 0; i < m_triangle_quantity; ++i) {
    const int32_t* t = m_indices + 3 * i;
    // m_active is still false here, so edges only get their candidate objects and no heap or cost
    // work is done yet.
    AdjacencyMesh::InsertTriangle(t[0], t[1], t[2]);
    SetSourceNumber(TriangleKey(t[0], t[1], t[2]), i);
  }
  // A repeated triangle merges in the adjacency mesh, so the counts differ; the input is then kept
  // at full detail.
  if (GetTriangleQuantity() != m_triangle_quantity) {
    // A repeated triangle would leave a triangle slot without a triangle.
    records.push_back(std::move(full));
    return;
  }
  // Unused vertices take the last slots, so the used ones are slots 0 to used - 1.
  m_used_vertex_quantity = GetVertexQuantity();
  for (int32_t v = 0; v < m_vertex_quantity; ++v) {
    if (GetVertexTriangles(v) == nullptr) PlaceVertex(v);
  }

  BuildHeap();
  // From here on new edges enter the heap and destroyed vertices are tracked.
  m_active = true;
  while (!m_heap.empty() && m_heap[0]->cost != kNotCollapsible) TryCollapseTop();
  PlaceRemaining();
  m_active = false;
  Reorder();
  BuildRecords(records);
}

ClodMeshBuilder::~ClodMeshBuilder() {
  // Cleared first so the removals below do not track destroyed vertices.
  m_active = false;
  RemoveAllTriangles();
}

bool ClodMeshBuilder::IsValidInput() const {
  if (m_triangle_quantity > 0 && (m_indices == nullptr || m_positions == nullptr)) return false;
  for (int32_t i = 0; i < m_triangle_quantity; ++i) {
    const int32_t* t = m_indices + 3 * i;
    for (int32_t j = 0; j < 3; ++j) {
      // Each corner must name a vertex in 0 to vertex_quantity - 1, and the three corners must
      // differ.
      if (t[j] < 0 || t[j] >= m_vertex_quantity) return false;
    }
    if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) return false;
  }
  return true;
}

void ClodMeshBuilder::NotifyVertexInserted(int32_t vertex, bool created, Attribute&) {
  // A vertex removed and inserted again during one collapse, such as the kept vertex when its
  // triangles are rebuilt, is not counted as destroyed.
  if (created && m_active) m_destroyed_vertices.erase(vertex);
}

void ClodMeshBuilder::NotifyVertexRemoved(int32_t vertex, bool destroyed, Attribute) {
  if (destroyed && m_active) m_destroyed_vertices.insert(vertex);
}

void ClodMeshBuilder::NotifyEdgeInserted(const EdgeKey& edge, bool created, Attribute& attribute) {
  if (created) {
    auto* candidate = new CollapseCandidate();
    attribute = candidate;
    if (!m_active) return;
    // While active, a new edge enters the heap at once with its cost; before that BuildHeap fills
    // these fields.
    candidate->first_vertex = edge.V[0];
    candidate->second_vertex = edge.V[1];
    candidate->heap_position = static_cast<int32_t>(m_heap.size());
    m_heap.push_back(candidate);
    candidate->cost = ComputeCost(*candidate);
    SiftUp(candidate->heap_position, candidate->cost);
  } else if (m_active && attribute != nullptr) {
    // An existing edge gained a triangle, so its two-triangle test and bend have changed.
    RecomputeCost(*static_cast<CollapseCandidate*>(attribute));
  }
}

void ClodMeshBuilder::NotifyEdgeRemoved(const EdgeKey&, bool destroyed, Attribute attribute) {
  if (!destroyed || attribute == nullptr) return;
  auto* candidate = static_cast<CollapseCandidate*>(attribute);
  if (candidate->heap_position >= 0) {
    // Sinking the cost to -FLT_MAX lifts the candidate to the top, where RemoveHeapTop takes it
    // out.
    UpdateHeap(candidate->heap_position, -kNotCollapsible);
    RemoveHeapTop();
  }
  delete candidate;
}

void ClodMeshBuilder::NotifyTriangleInserted(const TriangleKey&, bool created,
                                             Attribute& attribute) {
  // Source number -1 until SetSourceNumber assigns it; PlaceTriangle skips negative numbers.
  if (created) attribute = new int32_t(-1);
}

void ClodMeshBuilder::NotifyTriangleRemoved(const TriangleKey&, bool, Attribute attribute) {
  delete static_cast<int32_t*>(attribute);
}

void ClodMeshBuilder::RemoveTriangle(const TriangleKey& triangle) {
  const int32_t* source = SourceNumber(triangle);
  // Triangles removed this way take the highest free triangle slots, so they fall outside the
  // triangle quantity first as collapses are applied.
  if (source != nullptr && *source >= 0) PlaceTriangle(*source);
  AdjacencyMesh::RemoveTriangle(triangle.V[0], triangle.V[1], triangle.V[2]);
}

int32_t* ClodMeshBuilder::SourceNumber(const TriangleKey& triangle) const {
  return static_cast<int32_t*>(FindTriangleAttribute(triangle));
}

void ClodMeshBuilder::SetSourceNumber(const TriangleKey& triangle, int32_t source) {
  if (int32_t* number = SourceNumber(triangle)) *number = source;
}

float ClodMeshBuilder::ComputeCost(const CollapseCandidate& candidate) const {
  const TriangleSet* triangles =
      GetEdgeTriangles(candidate.first_vertex, candidate.second_vertex);
  // Only edges with exactly two triangles are candidates; boundary and non-manifold edges are
  // never collapsed.
  if (triangles == nullptr || triangles->GetQuantity() != 2) return kNotCollapsible;
  const Vector3f* p = m_positions;
  auto normal = [p](const TriangleKey& t) {
    return Vector3f::Cross(Vector3f::Subtract(p[t.V[1]], p[t.V[0]]),
                           Vector3f::Subtract(p[t.V[2]], p[t.V[0]]));
  };
  // The normals are unnormalized cross products, so the bend grows with face area as well as
  // angle.
  const Vector3f bend = Vector3f::Cross(normal((*triangles)[0]), normal((*triangles)[1]));
  const Vector3f edge = Vector3f::Subtract(p[candidate.second_vertex], p[candidate.first_vertex]);
  // Example: a unit edge between coplanar faces has bend 0 and cost 10.
  return kLengthWeight * Vector3f::Length(edge) + Vector3f::Length(bend);
}

void ClodMeshBuilder::RecomputeCost(CollapseCandidate& candidate) {
  const float cost = ComputeCost(candidate);
  if (candidate.heap_position >= 0) {
    UpdateHeap(candidate.heap_position, cost);
  } else {
    // A candidate outside the heap keeps its cost without a position to move.
    candidate.cost = cost;
  }
}

void ClodMeshBuilder::BuildHeap() {
  m_heap.clear();
  m_heap.reserve(2 * GetEdges().size());
  for (const auto& [key, edge] : GetEdges()) {
    auto* candidate = static_cast<CollapseCandidate*>(edge.attribute);
    candidate->first_vertex = key.V[0];
    candidate->second_vertex = key.V[1];
    candidate->heap_position = static_cast<int32_t>(m_heap.size());
    m_heap.push_back(candidate);
    candidate->cost = ComputeCost(*candidate);
  }
  const int32_t count = static_cast<int32_t>(m_heap.size());
  // Bottom-up heapify from the last parent; with no edges (-1) / 2 is 0, and the count test stops
  // the loop.
  for (int32_t i = (count - 1) / 2; i >= 0 && count > 0; --i) SiftDown(i, m_heap[i]->cost);
}

void ClodMeshBuilder::SiftUp(int32_t position, float cost) {
  CollapseCandidate* moving = m_heap[position];
  while (position > 0) {
    const int32_t parent = (position - 1) / 2;
    // Ties stop the climb; the moving candidate goes into the hole left by the shifted parents,
    // and its cost is set here.
    if (!(m_heap[parent]->cost > cost)) break;
    m_heap[position] = m_heap[parent];
    m_heap[position]->heap_position = position;
    position = parent;
  }
  m_heap[position] = moving;
  moving->heap_position = position;
  moving->cost = cost;
}

void ClodMeshBuilder::SiftDown(int32_t position, float cost) {
  CollapseCandidate* moving = m_heap[position];
  const int32_t count = static_cast<int32_t>(m_heap.size());
  for (;;) {
    int32_t child = 2 * position + 1;
    if (child >= count) break;
    // Takes the cheaper child, the left one on equal costs.
    if (child + 1 < count && m_heap[child]->cost > m_heap[child + 1]->cost) ++child;
    if (!(m_heap[child]->cost < cost)) break;
    m_heap[position] = m_heap[child];
    m_heap[position]->heap_position = position;
    position = child;
  }
  m_heap[position] = moving;
  moving->heap_position = position;
  moving->cost = cost;
}

void ClodMeshBuilder::UpdateHeap(int32_t position, float cost) {
  const float old = m_heap[position]->cost;
  // An equal cost leaves the heap untouched, since the stored cost already matches.
  if (cost > old) {
    SiftDown(position, cost);
  } else if (cost < old) {
    SiftUp(position, cost);
  }
}

void ClodMeshBuilder::RemoveHeapTop() {
  CollapseCandidate* top = m_heap[0];
  CollapseCandidate* last = m_heap.back();
  m_heap.pop_back();
  // When the top was the only element the heap is just emptied.
  if (!m_heap.empty() && last != top) {
    m_heap[0] = last;
    SiftDown(0, last->cost);
  }
  // A heap position of -1 marks a candidate no longer in the heap, which later calls test for.
  top->heap_position = -1;
}

bool ClodMeshBuilder::IsInterior(int32_t vertex) const {
  const EdgeSet* edges = GetVertexEdges(vertex);
  // A vertex without edges is not interior.
  if (edges == nullptr) return false;
  for (const EdgeKey& e : *edges) {
    const TriangleSet* triangles = GetEdgeTriangles(e.V[0], e.V[1]);
    if (triangles == nullptr || triangles->GetQuantity() != 2) return false;
  }
  return true;
}

void ClodMeshBuilder::TryCollapseTop() {
  CollapseCandidate* top = m_heap[0];
  const int32_t a = top->first_vertex;
  const int32_t b = top->second_vertex;
  int32_t removed = 0;
  int32_t kept = 0;
  // The removed vertex must be interior, so every edge at it has two triangles; if neither end is
  // interior the edge is refused.
  if (IsInterior(a)) {
    removed = a;
    kept = b;
  } else if (IsInterior(b)) {
    removed = b;
    kept = a;
  } else {
    // Refusing raises the cost to kNotCollapsible, which sinks the candidate and lets the next one
    // come up.
    UpdateHeap(0, kNotCollapsible);
    return;
  }
  // Refused when the rebuilt triangles would meet a triangle already there.
  const TriangleSet* around = GetVertexTriangles(removed);
  for (const TriangleKey& t : *around) {
    const bool on_edge = (t.V[0] == kept || t.V[1] == kept || t.V[2] == kept);
    // Triangles on the collapsing edge are deleted by the collapse, so they are not checked.
    if (on_edge) continue;
    for (int32_t j = 0; j < 3; ++j) {
      if (t.V[j] != removed) continue;
      const int32_t next = t.V[(j + 1) % 3];
      const int32_t after = t.V[(j + 2) % 3];
      // Both windings are looked up, so any existing triangle on the same three vertices blocks
      // the collapse.
      if (GetTriangles().count(TriangleKey(kept, next, after)) ||
          GetTriangles().count(TriangleKey(kept, after, next))) {
        UpdateHeap(0, kNotCollapsible);
        return;
      }
    }
  }
  // Taken out of the heap before collapsing, so when the edge is destroyed the removal
  // notification does not touch the heap again.
  RemoveHeapTop();
  Collapse(kept, removed);
}

void ClodMeshBuilder::Collapse(int32_t kept, int32_t removed) {
  m_destroyed_vertices.clear();
  int32_t removed_triangles = 0;
  if (const TriangleSet* shared = GetEdgeTriangles(kept, removed)) {
    // Sets are copied because each removal changes the adjacency the loop would iterate.
    const TriangleSet copy = *shared;
    for (const TriangleKey& t : copy) {
      // The builder's RemoveTriangle places each deleted triangle in the next free triangle slot.
      RemoveTriangle(t);
      ++removed_triangles;
    }
  }
  if (const TriangleSet* around = GetVertexTriangles(removed)) {
    const TriangleSet copy = *around;
    for (const TriangleKey& t : copy) {
      const int32_t* number = SourceNumber(t);
      const int32_t source = number ? *number : -1;
      // Removed through the base so the triangle is not placed; it is re-inserted with the removed
      // corner replaced by kept and keeps its source number.
      AdjacencyMesh::RemoveTriangle(t.V[0], t.V[1], t.V[2]);
      int32_t corners[3] = {t.V[0], t.V[1], t.V[2]};
      for (int32_t& c : corners) {
        if (c == removed) {
          c = kept;
          break;
        }
      }
      const TriangleKey rebuilt(corners[0], corners[1], corners[2]);
      InsertTriangle(rebuilt);
      SetSourceNumber(rebuilt, source);
    }
  }
  std::set<EdgeKey, EdgeKey::Less> touched;
  if (const TriangleSet* at_kept = GetVertexTriangles(kept)) {
    for (const TriangleKey& t : *at_kept) {
      // Every edge of a triangle at kept is rechecked, because its triangle sets or face normals
      // may have changed.
      for (int32_t i = 0; i < 3; ++i) touched.insert(EdgeKey(t.V[i], t.V[(i + 1) % 3]));
    }
  }
  for (const EdgeKey& e : touched) {
    if (auto* candidate = static_cast<CollapseCandidate*>(GetEdgeAttribute(e))) {
      RecomputeCost(*candidate);
    }
  }
  // The removed vertex, and any other vertex that lost all its triangles, takes the next high
  // vertex slot.
  for (int32_t v : m_destroyed_vertices) PlaceVertex(v);
  ClodLevelRecord collapse;
  collapse.kept_vertex = kept;
  collapse.removed_vertex = removed;
  // Here the quantities are the counts removed by this collapse; BuildRecords turns them into
  // running totals.
  collapse.vertex_quantity = static_cast<int32_t>(m_destroyed_vertices.size());
  collapse.triangle_quantity = removed_triangles;
  m_collapses.push_back(std::move(collapse));
}

void ClodMeshBuilder::PlaceVertex(int32_t vertex) {
  // Once the slots run out, further vertices are not placed.
  if (m_next_vertex_slot < 0) return;
  m_vertex_order[static_cast<size_t>(m_next_vertex_slot)] = vertex;
  m_inverse_vertex_order[static_cast<size_t>(vertex)] = m_next_vertex_slot;
  --m_next_vertex_slot;
}

void ClodMeshBuilder::PlaceTriangle(int32_t source) {
  if (m_next_triangle_slot < 0 || source >= m_triangle_quantity) return;
  for (int32_t j = 0; j < 3; ++j) {
    // Copies the source triangle's original corners, still the old vertex numbers that Reorder
    // maps to slots.
    m_triangle_order[3 * static_cast<size_t>(m_next_triangle_slot) + j] = m_indices[3 * source + j];
  }
  --m_next_triangle_slot;
}

void ClodMeshBuilder::PlaceRemaining() {
  if (m_heap.empty()) return;
  // Surviving vertices and triangles fill the lowest slots after the collapsed ones have taken the
  // top slots.
  for (const auto& entry : GetVertices()) PlaceVertex(entry.first);
  for (const auto& entry : GetTriangles()) {
    const int32_t* source = static_cast<const int32_t*>(entry.second.attribute);
    if (source != nullptr && *source >= 0) PlaceTriangle(*source);
  }
}

void ClodMeshBuilder::Reorder() {
  ReorderArray(m_positions, m_vertex_order);
  ReorderArray(m_normals, m_vertex_order);
  ReorderArray(m_colors, m_vertex_order);
  ReorderArray(m_texture_coordinates, m_vertex_order);
  for (size_t j = 0; j < m_triangle_order.size(); ++j) {
    // Every index entry is turned from an old vertex number into its new slot through the inverse
    // order.
    m_indices[j] = m_inverse_vertex_order[static_cast<size_t>(m_triangle_order[j])];
  }
  for (ClodLevelRecord& collapse : m_collapses) {
    // The collapse vertices are mapped the same way so the records name slots.
    collapse.kept_vertex = m_inverse_vertex_order[static_cast<size_t>(collapse.kept_vertex)];
    collapse.removed_vertex = m_inverse_vertex_order[static_cast<size_t>(collapse.removed_vertex)];
  }
}

void ClodMeshBuilder::BuildRecords(std::vector<ClodLevelRecord>& records) const {
  records.resize(m_collapses.size() + 1);
  // Record 0 counts only used vertices; unused ones sit above them.
  records[0].vertex_quantity = m_used_vertex_quantity;
  records[0].triangle_quantity = m_triangle_quantity;
  for (size_t i = 1; i < records.size(); ++i) {
    const ClodLevelRecord& collapse = m_collapses[i - 1];
    ClodLevelRecord& record = records[i];
    // Example: 10 triangles and a collapse that removes 2 give record 1 a triangle quantity of 8,
    // so only entries 0 to 23 are scanned.
    record.vertex_quantity = records[i - 1].vertex_quantity - collapse.vertex_quantity;
    record.triangle_quantity = records[i - 1].triangle_quantity - collapse.triangle_quantity;
    record.kept_vertex = collapse.kept_vertex;
    record.removed_vertex = collapse.removed_vertex;
    for (int32_t j = 0; j < 3 * record.triangle_quantity; ++j) {
      // Entries are rewritten while scanning, so each record sees the indices with all earlier
      // collapses applied, as SelectLevelOfDetail reproduces them.
      if (m_indices[j] == record.removed_vertex) {
        m_indices[j] = record.kept_vertex;
        record.positions.push_back(j);
      }
    }
  }
  // Back to full detail.
  for (size_t i = records.size(); i-- > 1;) {
    // Undone in reverse order, which leaves the index array at full detail to match record 0.
    for (int32_t j : records[i].positions) m_indices[j] = records[i].removed_vertex;
  }
}

bool ClodMeshBuilder::WriteHeapText(const char* path) const {
  FILE* file = path ? fopen(path, "w") : nullptr;
  if (file == nullptr) return false;
  for (size_t i = 0; i < m_heap.size(); ++i) {
    const CollapseCandidate* c = m_heap[i];
    // Each line gives the heap position, the edge and the cost.
    fprintf(file, "%d= <%d,%d> %g\n", c->heap_position, c->first_vertex, c->second_vertex,
            static_cast<double>(c->cost));
    const size_t level_end = i + 2;
    // i + 2 is a power of two at i = 0, 2, 6, ..., so a blank line follows each full heap level.
    if ((level_end & (level_end - 1)) == 0) fprintf(file, "\n");
  }
  fclose(file);
  return true;
}

}  // namespace zel
