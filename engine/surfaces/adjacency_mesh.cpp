/*
 * Keeps a mesh of triangles named by vertex indices in three maps. Vertices map to their edge and
 * triangle sets, edges map to their triangle sets, and triangles map to a record; every record has
 * an attribute slot. All map changes here go through InsertTriangle and RemoveTriangle, which keep
 * the sets in step and then call the Notify hooks with a created or destroyed flag and the
 * record's attribute. The connectivity work walks from triangle to triangle across shared edges
 * using Traverse. SplitComponentsOriented also flips triangles in this mesh as it goes.
 */
#include "engine/surfaces/adjacency_mesh.h"

#include <algorithm>
#include <cstdio>

namespace zel {

namespace {

// True when t runs from `from` to `to` in its own winding; for example, <1,2,3> has 1→2, 2→3 and
// 3→1, but not 2→1.
bool HasDirectedEdge(const TriangleKey& t, int32_t from, int32_t to) {
  for (int32_t i = 0; i < 3; ++i) {
    if (t.V[i] == from && t.V[(i + 1) % 3] == to) return true;
  }
  return false;
}

}  // namespace

// Made with new; the caller owns each mesh returned here, including those pushed onto the
// component lists.
AdjacencyMesh* AdjacencyMesh::CreateEmpty() { return new AdjacencyMesh(); }

// Empty in this class. Insert hooks run after the records exist, with true when the record was
// just made; remove hooks run before a record is erased, with true when it is about to go.
void AdjacencyMesh::NotifyVertexInserted(int32_t, bool, Attribute&) {}
void AdjacencyMesh::NotifyVertexRemoved(int32_t, bool, Attribute) {}
void AdjacencyMesh::NotifyEdgeInserted(const EdgeKey&, bool, Attribute&) {}
void AdjacencyMesh::NotifyEdgeRemoved(const EdgeKey&, bool, Attribute) {}
void AdjacencyMesh::NotifyTriangleInserted(const TriangleKey&, bool, Attribute&) {}
void AdjacencyMesh::NotifyTriangleRemoved(const TriangleKey&, bool, Attribute) {}

void AdjacencyMesh::InsertTriangle(const TriangleKey& t) { InsertTriangle(t.V[0], t.V[1], t.V[2]); }

// try_emplace keeps an existing triangle record, so inserting the same triangle again reports
// triangle_created false to the hook.
void AdjacencyMesh::InsertTriangle(int32_t a, int32_t b, int32_t c) {
  const TriangleKey key(a, b, c);
  const EdgeKey edges[3] = {EdgeKey(a, b), EdgeKey(b, c), EdgeKey(c, a)};
  auto [triangle, triangle_created] = m_triangles.try_emplace(key);

  const int32_t corners[3] = {a, b, c};
  // The two edges that meet at each corner.
  const int32_t corner_edges[3][2] = {{0, 2}, {0, 1}, {1, 2}};
  // Iterators and created flags are gathered first, so every hook runs only after all three maps
  // are updated.
  VertexMap::iterator vertex_at[3];
  bool vertex_created[3];
  for (int32_t i = 0; i < 3; ++i) {
    auto [vertex, created] = m_vertices.try_emplace(corners[i]);
    vertex->second.edges.Insert(edges[corner_edges[i][0]]);
    vertex->second.edges.Insert(edges[corner_edges[i][1]]);
    vertex->second.triangles.Insert(key);
    vertex_at[i] = vertex;
    vertex_created[i] = created;
  }
  EdgeMap::iterator edge_at[3];
  bool edge_created[3];
  for (int32_t i = 0; i < 3; ++i) {
    auto [edge, created] = m_edges.try_emplace(edges[i]);
    edge->second.triangles.Insert(key);
    edge_at[i] = edge;
    edge_created[i] = created;
  }
  // A repeated corner makes a later created flag false: the record exists by then.
  for (int32_t i = 0; i < 3; ++i) {
    NotifyVertexInserted(corners[i], vertex_created[i], vertex_at[i]->second.attribute);
  }
  for (int32_t i = 0; i < 3; ++i) {
    NotifyEdgeInserted(edges[i], edge_created[i], edge_at[i]->second.attribute);
  }
  NotifyTriangleInserted(key, triangle_created, triangle->second.attribute);
}

void AdjacencyMesh::RemoveTriangle(const TriangleKey& t) { RemoveTriangle(t.V[0], t.V[1], t.V[2]); }

// Removing a triangle that is not in the mesh does nothing and calls no hooks.
void AdjacencyMesh::RemoveTriangle(int32_t a, int32_t b, int32_t c) {
  const TriangleKey key(a, b, c);
  auto triangle = m_triangles.find(key);
  if (triangle == m_triangles.end()) return;
  const EdgeKey edges[3] = {EdgeKey(a, b), EdgeKey(b, c), EdgeKey(c, a)};
  const int32_t corners[3] = {a, b, c};

  // The sets hold one element for a triangle and its reverse winding: while the reverse is
  // still in the mesh, that element stays and names the reverse from now on.
  const TriangleKey reverse(a, c, b);
  // A triangle with a repeated corner, such as <1,2,2>, reverses to itself, so there is no
  // separate reverse to hand its set entries to.
  const bool is_own_reverse = reverse.V[1] == key.V[1] && reverse.V[2] == key.V[2];
  if (!is_own_reverse && m_triangles.count(reverse) > 0) {
    for (const EdgeKey& e : edges) {
      auto edge = m_edges.find(e);
      // Remove is true only when the key was present, so only those sets get the reverse put back.
      if (edge != m_edges.end() && edge->second.triangles.Remove(key)) {
        edge->second.triangles.Insert(reverse);
      }
    }
    for (int32_t v : corners) {
      auto vertex = m_vertices.find(v);
      if (vertex != m_vertices.end() && vertex->second.triangles.Remove(key)) {
        vertex->second.triangles.Insert(reverse);
      }
    }
  } else {
    for (const EdgeKey& e : edges) {
      auto edge = m_edges.find(e);
      if (edge != m_edges.end()) edge->second.triangles.Remove(key);
    }
    for (int32_t v : corners) {
      auto vertex = m_vertices.find(v);
      if (vertex != m_vertices.end()) vertex->second.triangles.Remove(key);
    }
    // Runs after every triangle set is updated: an edge left with no triangles is dropped from
    // both end vertices' edge sets, so the vertex check below can find them empty.
    for (const EdgeKey& e : edges) {
      auto edge = m_edges.find(e);
      if (edge == m_edges.end() || !edge->second.triangles.IsEmpty()) continue;
      for (int32_t v : e.V) {
        auto vertex = m_vertices.find(v);
        if (vertex != m_vertices.end()) vertex->second.edges.Remove(e);
      }
    }
  }
  // Lookups again each time: a repeated corner or edge is erased at its first visit.
  for (int32_t v : corners) {
    auto vertex = m_vertices.find(v);
    if (vertex == m_vertices.end()) continue;
    // A vertex goes only when it has neither edges nor triangles left; in the reverse branch its
    // entries remain, so it stays.
    const bool destroyed = vertex->second.edges.IsEmpty() && vertex->second.triangles.IsEmpty();
    NotifyVertexRemoved(v, destroyed, vertex->second.attribute);
    if (destroyed) m_vertices.erase(vertex);
  }
  for (const EdgeKey& e : edges) {
    auto edge = m_edges.find(e);
    if (edge == m_edges.end()) continue;
    const bool destroyed = edge->second.triangles.IsEmpty();
    NotifyEdgeRemoved(e, destroyed, edge->second.attribute);
    if (destroyed) m_edges.erase(edge);
  }
  // The notifications cannot touch the triangle map's entry, but look it up again anyway.
  triangle = m_triangles.find(key);
  if (triangle == m_triangles.end()) return;
  NotifyTriangleRemoved(key, true, triangle->second.attribute);
  m_triangles.erase(triangle);
}

void AdjacencyMesh::RemoveAllTriangles() {
  // Each call erases the current first triangle, so the loop ends, and the hooks run for every
  // removal.
  while (!m_triangles.empty()) {
    const TriangleKey key = m_triangles.begin()->first;
    RemoveTriangle(key.V[0], key.V[1], key.V[2]);
  }
}

AdjacencyMesh::Attribute AdjacencyMesh::FindTriangleAttribute(int32_t a, int32_t b,
                                                              int32_t c) const {
  return FindTriangleAttribute(TriangleKey(a, b, c));
}

AdjacencyMesh::Attribute AdjacencyMesh::FindTriangleAttribute(const TriangleKey& t) const {
  auto found = m_triangles.find(t);
  return found == m_triangles.end() ? nullptr : found->second.attribute;
}

AdjacencyMesh::Attribute AdjacencyMesh::GetEdgeAttribute(int32_t a, int32_t b) const {
  return GetEdgeAttribute(EdgeKey(a, b));
}

AdjacencyMesh::Attribute AdjacencyMesh::GetEdgeAttribute(const EdgeKey& e) const {
  auto found = m_edges.find(e);
  return found == m_edges.end() ? nullptr : found->second.attribute;
}

const AdjacencyMesh::TriangleSet* AdjacencyMesh::GetEdgeTriangles(int32_t a, int32_t b) const {
  auto found = m_edges.find(EdgeKey(a, b));
  return found == m_edges.end() ? nullptr : &found->second.triangles;
}

AdjacencyMesh::Attribute AdjacencyMesh::GetVertexAttribute(int32_t v) const {
  auto found = m_vertices.find(v);
  return found == m_vertices.end() ? nullptr : found->second.attribute;
}

const AdjacencyMesh::EdgeSet* AdjacencyMesh::GetVertexEdges(int32_t v) const {
  auto found = m_vertices.find(v);
  return found == m_vertices.end() ? nullptr : &found->second.edges;
}

const AdjacencyMesh::TriangleSet* AdjacencyMesh::GetVertexTriangles(int32_t v) const {
  auto found = m_vertices.find(v);
  return found == m_vertices.end() ? nullptr : &found->second.triangles;
}

void AdjacencyMesh::CollectVertices(std::set<int32_t>& vertices) const {
  vertices.clear();
  for (const auto& entry : m_vertices) vertices.insert(entry.first);
}

void AdjacencyMesh::CollectEdges(std::set<EdgeKey, EdgeKey::Less>& edges) const {
  edges.clear();
  for (const auto& entry : m_edges) edges.insert(entry.first);
}

void AdjacencyMesh::CollectTriangles(std::set<TriangleKey, TriangleKey::Less>& triangles) const {
  triangles.clear();
  for (const auto& entry : m_triangles) triangles.insert(entry.first);
}

AdjacencyMesh::Statistics AdjacencyMesh::GetStatistics() const {
  // Maxima start from Statistics' own defaults, and averages stay at theirs when there are no
  // vertices or edges. For one triangle, three vertices each have 2 edges and 1 triangle, which
  // gives 6/3 = 2 edges per vertex and 3/3 = 1 triangle per edge.
  Statistics s;
  s.vertices = GetVertexQuantity();
  s.edges = GetEdgeQuantity();
  s.triangles = GetTriangleQuantity();
  int64_t edge_sum = 0;
  int64_t triangle_sum = 0;
  for (const auto& entry : m_vertices) {
    s.max_edges_per_vertex = std::max(s.max_edges_per_vertex, entry.second.edges.GetQuantity());
    s.max_triangles_per_vertex =
        std::max(s.max_triangles_per_vertex, entry.second.triangles.GetQuantity());
    edge_sum += entry.second.edges.GetQuantity();
    triangle_sum += entry.second.triangles.GetQuantity();
  }
  int64_t edge_triangle_sum = 0;
  for (const auto& entry : m_edges) {
    s.max_triangles_per_edge =
        std::max(s.max_triangles_per_edge, entry.second.triangles.GetQuantity());
    edge_triangle_sum += entry.second.triangles.GetQuantity();
  }
  if (s.vertices > 0) {
    s.average_edges_per_vertex = static_cast<float>(edge_sum) / static_cast<float>(s.vertices);
    s.average_triangles_per_vertex =
        static_cast<float>(triangle_sum) / static_cast<float>(s.vertices);
  }
  if (s.edges > 0) {
    s.average_triangles_per_edge =
        static_cast<float>(edge_triangle_sum) / static_cast<float>(s.edges);
  }
  return s;
}

// True for an empty mesh. Any border edge with one triangle, or an edge shared by three or more,
// makes it false.
bool AdjacencyMesh::IsClosedSurface() const {
  for (const auto& entry : m_edges) {
    if (entry.second.triangles.GetQuantity() != 2) return false;
  }
  return true;
}

// Edges with one triangle pass; only an edge shared by three or more triangles fails.
bool AdjacencyMesh::IsManifoldSurface() const {
  for (const auto& entry : m_edges) {
    if (entry.second.triangles.GetQuantity() > 2) return false;
  }
  return true;
}

// Depth-first walk: callers seed the stack and mark the seed as visited. Neighbours come from the
// triangle sets of t's three edges, t itself is skipped because it is already visited, and visit
// sees each triangle once as it is popped.
template <class Visit>
void AdjacencyMesh::Traverse(std::vector<TriangleKey>& stack,
                             std::set<TriangleKey, TriangleKey::Less>& visited,
                             Visit visit) const {
  while (!stack.empty()) {
    const TriangleKey t = stack.back();
    stack.pop_back();
    visit(t);
    for (int32_t i = 0; i < 3; ++i) {
      auto edge = m_edges.find(EdgeKey(t.V[i], t.V[(i + 1) % 3]));
      if (edge == m_edges.end()) continue;
      for (const TriangleKey& neighbour : edge->second.triangles) {
        if (visited.insert(neighbour).second) stack.push_back(neighbour);
      }
    }
  }
}

bool AdjacencyMesh::IsConnected() const {
  // An empty mesh counts as connected.
  if (m_triangles.empty()) return true;
  std::set<TriangleKey, TriangleKey::Less> visited;
  std::vector<TriangleKey> stack{m_triangles.begin()->first};
  visited.insert(stack.back());
  Traverse(stack, visited, [](const TriangleKey&) {});
  for (const auto& entry : m_triangles) {
    if (visited.count(entry.first) == 0) return false;
  }
  return true;
}

// Appends to components without clearing the list; triangles reached from an earlier seed fail the
// visited insert and start no new component.
void AdjacencyMesh::SplitComponents(std::list<AdjacencyMesh*>& components) {
  std::set<TriangleKey, TriangleKey::Less> visited;
  for (const auto& entry : m_triangles) {
    if (!visited.insert(entry.first).second) continue;
    AdjacencyMesh* component = CreateEmpty();
    std::vector<TriangleKey> stack{entry.first};
    Traverse(stack, visited, [component](const TriangleKey& t) { component->InsertTriangle(t); });
    components.push_back(component);
  }
}

// Returns false, leaving the mesh alone, when any edge has more than two triangles. Otherwise, a
// neighbour that runs a shared edge in the same direction as t is removed and reinserted with its
// first two corners swapped. For example, t = <1,2,3> and <1,2,4> share 1→2, so the neighbour
// becomes <2,1,4>.
bool AdjacencyMesh::SplitComponentsOriented(std::list<AdjacencyMesh*>& components) {
  if (!IsManifoldSurface()) return false;
  std::set<TriangleKey, TriangleKey::Less> visited;
  // The flips change the triangle map, so the next unvisited triangle is searched afresh.
  for (;;) {
    auto start = std::find_if(m_triangles.begin(), m_triangles.end(),
                              [&visited](const auto& entry) { return !visited.count(entry.first); });
    if (start == m_triangles.end()) break;
    AdjacencyMesh* component = CreateEmpty();
    std::vector<TriangleKey> stack{start->first};
    visited.insert(start->first);
    while (!stack.empty()) {
      const TriangleKey t = stack.back();
      stack.pop_back();
      component->InsertTriangle(t);
      for (int32_t i = 0; i < 3; ++i) {
        const int32_t from = t.V[i];
        const int32_t to = t.V[(i + 1) % 3];
        const TriangleSet* set = GetEdgeTriangles(from, to);
        // Only edges with exactly two triangles lead on; border edges end the walk there.
        if (set == nullptr || set->GetQuantity() != 2) continue;
        TriangleKey neighbour = (*set)[0] == t ? (*set)[1] : (*set)[0];
        if (neighbour == t || visited.count(neighbour)) continue;
        if (HasDirectedEdge(neighbour, from, to)) {
          RemoveTriangle(neighbour.V[0], neighbour.V[1], neighbour.V[2]);
          InsertTriangle(neighbour.V[1], neighbour.V[0], neighbour.V[2]);
          // The local key is rebuilt to match the inserted triangle, so visited and the stack name
          // the flipped winding.
          neighbour = TriangleKey(neighbour.V[1], neighbour.V[0], neighbour.V[2]);
        }
        visited.insert(neighbour);
        stack.push_back(neighbour);
      }
    }
    components.push_back(component);
  }
  return true;
}

// offsets[k] is where component k starts in indices, and a final entry holds the total, at three
// indices per triangle. For example, components of 2 and 1 triangles give offsets {0, 6, 9}.
void AdjacencyMesh::ComponentIndexRuns(std::vector<int32_t>& offsets,
                                       std::vector<int32_t>& indices) const {
  offsets.clear();
  indices.clear();
  if (m_triangles.empty()) return;
  indices.reserve(3 * m_triangles.size());
  std::set<TriangleKey, TriangleKey::Less> visited;
  for (const auto& entry : m_triangles) {
    if (!visited.insert(entry.first).second) continue;
    // Gathered into a set, so each component's triangles are written in set order rather than
    // visit order.
    std::set<TriangleKey, TriangleKey::Less> component;
    std::vector<TriangleKey> stack{entry.first};
    Traverse(stack, visited, [&component](const TriangleKey& t) { component.insert(t); });
    offsets.push_back(static_cast<int32_t>(indices.size()));
    for (const TriangleKey& t : component) indices.insert(indices.end(), t.V, t.V + 3);
  }
  offsets.push_back(static_cast<int32_t>(indices.size()));
}

// Removes from this mesh the component reached from its first triangle, appends that component's
// indices without clearing indices, and returns how many were appended; returns 0 for an empty
// mesh.
int32_t AdjacencyMesh::ExtractFirstComponent(std::vector<int32_t>& indices) {
  int32_t count = 0;
  if (m_triangles.empty()) return 0;
  std::set<TriangleKey, TriangleKey::Less> work{m_triangles.begin()->first};
  while (!work.empty()) {
    const TriangleKey t = *work.begin();
    for (int32_t i = 0; i < 3; ++i) {
      const TriangleSet* set = GetEdgeTriangles(t.V[i], t.V[(i + 1) % 3]);
      if (set == nullptr) continue;
      for (const TriangleKey& neighbour : *set) {
        // Only other triangles still in the mesh join the work set, so removed ones are never
        // queued again.
        if (!(neighbour.V[0] == t.V[0] && neighbour.V[1] == t.V[1] && neighbour.V[2] == t.V[2]) &&
            m_triangles.count(neighbour)) {
          work.insert(neighbour);
        }
      }
    }
    indices.insert(indices.end(), t.V, t.V + 3);
    count += 3;
    // Dropped from work before removal; RemoveTriangle then clears it from the edge sets that
    // later passes read.
    work.erase(t);
    RemoveTriangle(t);
  }
  return count;
}

// Swaps the last two corners of each triangle, so <1,2,3> becomes <1,3,2>; the caller owns the
// copy.
AdjacencyMesh* AdjacencyMesh::ReversedCopy() {
  AdjacencyMesh* copy = CreateEmpty();
  for (const auto& entry : m_triangles) {
    copy->InsertTriangle(entry.first.V[0], entry.first.V[2], entry.first.V[1]);
  }
  return copy;
}

// Returns false for a null path or a file that cannot be opened. Otherwise it writes vertices with
// their edges and triangles, then edges with their triangles, then the triangles, and closes the
// file.
bool AdjacencyMesh::WriteText(const char* path) const {
  FILE* file = path ? fopen(path, "w") : nullptr;
  if (file == nullptr) return false;
  auto write_triangles = [file](const TriangleSet& triangles) {
    for (const TriangleKey& t : triangles) fprintf(file, "<%d,%d,%d> ", t.V[0], t.V[1], t.V[2]);
  };
  fprintf(file, "vertex quantity = %d\n", GetVertexQuantity());
  for (const auto& [index, vertex] : m_vertices) {
    fprintf(file, "v<%d> : e ", index);
    for (const EdgeKey& e : vertex.edges) fprintf(file, "<%d,%d> ", e.V[0], e.V[1]);
    fprintf(file, ": t ");
    write_triangles(vertex.triangles);
    fprintf(file, "\n");
  }
  fprintf(file, "\nedge quantity = %d\n", GetEdgeQuantity());
  for (const auto& [key, edge] : m_edges) {
    fprintf(file, "e<%d,%d> : t ", key.V[0], key.V[1]);
    write_triangles(edge.triangles);
    fprintf(file, "\n");
  }
  fprintf(file, "\ntriangle quantity = %d\n", GetTriangleQuantity());
  for (const auto& entry : m_triangles) {
    fprintf(file, "t<%d,%d,%d>\n", entry.first.V[0], entry.first.V[1], entry.first.V[2]);
  }
  fprintf(file, "\n");
  fclose(file);
  return true;
}

}  // namespace zel
