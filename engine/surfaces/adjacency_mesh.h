#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <vector>

#include "engine/surfaces/edge_key.h"
#include "engine/surfaces/small_array_set.h"
#include "engine/surfaces/triangle_key.h"

namespace zel {

// The vertices, edges and triangles of an indexed triangle mesh with their neighbours. Only
// triangles are inserted and removed; vertices and edges live while a triangle uses them. Each
// record carries one attribute the mesh never interprets, and every change is announced through
// a virtual notification so that a subclass can keep its own data in step.
class AdjacencyMesh {
 public:
  using Attribute = void*;
  using EdgeSet = SmallArraySet<EdgeKey>;
  using TriangleSet = SmallArraySet<TriangleKey>;

  struct VertexRecord {
    Attribute attribute = nullptr;
    EdgeSet edges{8, 8};
    TriangleSet triangles{8, 8};
  };
  struct EdgeRecord {
    Attribute attribute = nullptr;
    TriangleSet triangles{2, 2};
  };
  struct TriangleRecord {
    Attribute attribute = nullptr;
  };

  using VertexMap = std::map<int32_t, VertexRecord>;
  using EdgeMap = std::map<EdgeKey, EdgeRecord, EdgeKey::Less>;
  using TriangleMap = std::map<TriangleKey, TriangleRecord, TriangleKey::Less>;

  struct Statistics {
    int32_t vertices = 0;
    int32_t edges = 0;
    int32_t triangles = 0;
    int32_t max_edges_per_vertex = 0;
    int32_t max_triangles_per_vertex = 0;
    int32_t max_triangles_per_edge = 0;
    // 0 for a mesh without vertices (or edges).
    float average_edges_per_vertex = 0.0f;
    float average_triangles_per_vertex = 0.0f;
    float average_triangles_per_edge = 0.0f;
  };

  AdjacencyMesh() = default;
  AdjacencyMesh(const AdjacencyMesh&) = delete;
  AdjacencyMesh& operator=(const AdjacencyMesh&) = delete;
  // Frees the records without notifications.
  virtual ~AdjacencyMesh() = default;

  // A new empty mesh of the kind components and copies are made of; the caller owns it.
  virtual AdjacencyMesh* CreateEmpty();

  virtual void NotifyVertexInserted(int32_t vertex, bool created, Attribute& attribute);
  virtual void NotifyVertexRemoved(int32_t vertex, bool destroyed, Attribute attribute);
  virtual void NotifyEdgeInserted(const EdgeKey& edge, bool created, Attribute& attribute);
  virtual void NotifyEdgeRemoved(const EdgeKey& edge, bool destroyed, Attribute attribute);
  virtual void NotifyTriangleInserted(const TriangleKey& triangle, bool created,
                                      Attribute& attribute);
  virtual void NotifyTriangleRemoved(const TriangleKey& triangle, bool destroyed,
                                     Attribute attribute);

  virtual void InsertTriangle(const TriangleKey& triangle);
  virtual void InsertTriangle(int32_t a, int32_t b, int32_t c);
  virtual void RemoveTriangle(const TriangleKey& triangle);
  // Only this winding is removed; an absent triangle changes nothing.
  virtual void RemoveTriangle(int32_t a, int32_t b, int32_t c);
  virtual void RemoveAllTriangles();

  // Lookups answer 0 or null for what is absent.
  Attribute FindTriangleAttribute(int32_t a, int32_t b, int32_t c) const;
  Attribute FindTriangleAttribute(const TriangleKey& triangle) const;
  Attribute GetEdgeAttribute(int32_t a, int32_t b) const;
  Attribute GetEdgeAttribute(const EdgeKey& edge) const;
  const TriangleSet* GetEdgeTriangles(int32_t a, int32_t b) const;
  Attribute GetVertexAttribute(int32_t vertex) const;
  const EdgeSet* GetVertexEdges(int32_t vertex) const;
  const TriangleSet* GetVertexTriangles(int32_t vertex) const;

  void CollectVertices(std::set<int32_t>& vertices) const;
  void CollectEdges(std::set<EdgeKey, EdgeKey::Less>& edges) const;
  void CollectTriangles(std::set<TriangleKey, TriangleKey::Less>& triangles) const;

  int32_t GetVertexQuantity() const { return static_cast<int32_t>(m_vertices.size()); }
  int32_t GetEdgeQuantity() const { return static_cast<int32_t>(m_edges.size()); }
  int32_t GetTriangleQuantity() const { return static_cast<int32_t>(m_triangles.size()); }
  const VertexMap& GetVertices() const { return m_vertices; }
  const EdgeMap& GetEdges() const { return m_edges; }
  const TriangleMap& GetTriangles() const { return m_triangles; }

  Statistics GetStatistics() const;
  bool IsClosedSurface() const;
  bool IsManifoldSurface() const;
  bool IsConnected() const;

  // One new mesh per connected component, appended; the caller owns them.
  void SplitComponents(std::list<AdjacencyMesh*>& components);
  // The same with each component's winding made consistent (this mesh's triangles are flipped
  // to agree); false, nothing appended, when an edge has more than two triangles.
  bool SplitComponentsOriented(std::list<AdjacencyMesh*>& components);
  // Every triangle's indices grouped by component; offsets hold one entry more than there are
  // components. Both empty for a mesh without triangles.
  void ComponentIndexRuns(std::vector<int32_t>& offsets, std::vector<int32_t>& indices) const;
  // Removes the component of the first triangle and appends its index triples to `indices`;
  // answers the number of indices written.
  int32_t ExtractFirstComponent(std::vector<int32_t>& indices);
  // Every triangle reversed, in a mesh made by CreateEmpty; the caller owns it.
  AdjacencyMesh* ReversedCopy();
  // The text listing of the records; false when the file cannot be opened.
  bool WriteText(const char* path) const;

 private:
  using TriangleOrderedSet = std::set<TriangleKey, TriangleKey::Less>;
  // From the triangle at the top of the stack, pushes every unvisited neighbour, calling
  // `visit` for each triangle popped.
  template <class Visit>
  void Traverse(std::vector<TriangleKey>& stack, std::set<TriangleKey, TriangleKey::Less>& visited,
                Visit visit) const;

  VertexMap m_vertices;
  EdgeMap m_edges;
  TriangleMap m_triangles;
};

}  // namespace zel
