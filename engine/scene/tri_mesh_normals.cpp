// Vertex normals of triangle meshes from their smoothing groups.

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/scene/tri_mesh.h"
#include "runtime/float_to_int.h"

namespace zel {

namespace {

// A vertex position within one smoothing group; positions match when equal as floats.
struct VertexKey {
  Vector3f Position;
  uint32_t Group = 0;

  bool operator==(const VertexKey& other) const {
    return Position.X == other.Position.X && Position.Y == other.Position.Y &&
           Position.Z == other.Position.Z && Group == other.Group;
  }
};

struct VertexKeyHash {
  size_t operator()(const VertexKey& key) const {
    // NaN and huge coordinates go through the one conversion that never overflows.
    const uint32_t x = static_cast<uint32_t>(float_to_int(key.Position.X));
    const uint32_t y = static_cast<uint32_t>(float_to_int(key.Position.Y));
    const uint32_t z = static_cast<uint32_t>(float_to_int(key.Position.Z));
    return x ^ y ^ z ^ key.Group ^ 0xDEADBEEFu;
  }
};

using VertexKeyMap = std::unordered_multimap<VertexKey, int32_t, VertexKeyHash>;

bool IsDegenerate(int32_t c0, int32_t c1, int32_t c2) { return c0 == c1 || c1 == c2 || c0 == c2; }

}  // namespace

int32_t TriMesh::TableCount() const {
  // A stored triangle quantity can be anything: triangles past the indices or past the groups
  // would get no table anyway, so none are made for them.
  const int32_t indices = m_indices ? m_indices->GetQuantity() : 0;
  int32_t held = 0;
  if (m_primitive_type == TRIANGLES) {
    held = indices / 3;
  } else if (m_primitive_type == TRIANGLE_STRIP) {
    held = indices >= 3 ? indices - 2 : 0;
  }
  const int32_t groups = m_smoothing_groups ? m_smoothing_groups->GetQuantity() : 0;
  return std::max(0, std::min({m_triangle_quantity, held, groups}));
}

void TriMesh::BuildPrimitiveTables() {
  if (!HasSmoothingGroups()) return;
  const int32_t triangles = TableCount();
  m_tables.resize(static_cast<size_t>(triangles));
  SmartVector3fDataContainer* vertex_container = GetVertexContainer();
  // Corners are looked at only up to the vertex quantity and the positions really held; a
  // triangle that reaches past them, or has no group value, gets no table.
  const int32_t vertex_count =
      vertex_container ? std::clamp(GetVertexQuantity(), 0, vertex_container->GetQuantity()) : 0;
  const std::vector<int32_t>& groups = m_smoothing_groups->Elements();
  auto usable_corners = [&](int32_t i, int32_t c[3]) {
    if (i >= static_cast<int32_t>(groups.size())) return false;
    if (!GetTriangleIndices(i, c[0], c[1], c[2])) return false;
    for (int32_t k = 0; k < 3; ++k) {
      if (c[k] < 0 || c[k] >= vertex_count) return false;
    }
    return true;
  };

  std::vector<uint32_t> vertex_groups(static_cast<size_t>(vertex_count), 0u);
  for (int32_t i = 0; i < triangles; ++i) {
    int32_t c[3];
    if (!usable_corners(i, c) || IsDegenerate(c[0], c[1], c[2])) continue;
    for (int32_t k = 0; k < 3; ++k) {
      vertex_groups[static_cast<size_t>(c[k])] = static_cast<uint32_t>(groups[i]);
    }
  }

  VertexKeyMap map;
  map.reserve(static_cast<size_t>(vertex_count));
  for (int32_t k = 0; k < vertex_count; ++k) {
    map.emplace(VertexKey{*vertex_container->At(k), vertex_groups[static_cast<size_t>(k)]}, k);
  }

  std::vector<int32_t> table;
  for (int32_t i = 0; i < triangles; ++i) {
    std::unique_ptr<int32_t[]>& entry = m_tables[static_cast<size_t>(i)];
    entry.reset();
    int32_t c[3];
    if (!usable_corners(i, c) || IsDegenerate(c[0], c[1], c[2])) continue;
    table.clear();
    const uint32_t group = static_cast<uint32_t>(groups[i]);
    if (group == 0) {
      table.assign(c, c + 3);
    } else {
      for (int32_t k = 0; k < 3; ++k) {
        auto range = map.equal_range(VertexKey{*vertex_container->At(c[k]), group});
        for (auto it = range.first; it != range.second; ++it) table.push_back(it->second);
      }
    }
    table.push_back(-1);
    entry = std::make_unique<int32_t[]>(table.size());
    std::copy(table.begin(), table.end(), entry.get());
  }
}

void TriMesh::ComputeNormals() {
  if (!HasSmoothingGroups()) return;
  if (static_cast<int32_t>(m_tables.size()) != TableCount()) {
    BuildPrimitiveTables();
  }
  if (m_primitive_type != TRIANGLES && m_primitive_type != TRIANGLE_STRIP) return;
  SmartVector3fDataContainer* vertex_container = GetVertexContainer();
  SmartVector3fDataContainer* normal_container = GetNormalContainer();
  if (!normal_container || normal_container->IsEmpty()) {
    // One normal a vertex, but never more than there are stored positions: the stored count
    // alone is no bound, and a broken one would have the load allocate gigabytes.
    const int32_t positions = vertex_container ? vertex_container->GetQuantity() : 0;
    const int32_t count = std::clamp(GetVertexQuantity(), 0, positions);
    SetNormalContainer(new SmartVector3fDataContainer(count));
    normal_container = GetNormalContainer();
  }
  std::vector<Vector3f>& normals = normal_container->Elements();
  std::fill(normals.begin(), normals.end(), Vector3f::ZERO);
  if (!vertex_container) return;
  const int32_t normal_count = normal_container->GetQuantity();
  for (int32_t i = 0; i < static_cast<int32_t>(m_tables.size()); ++i) {
    const int32_t* table = m_tables[static_cast<size_t>(i)].get();
    if (!table) continue;
    int32_t c0 = 0, c1 = 0, c2 = 0;
    if (!GetTriangleIndices(i, c0, c1, c2)) continue;
    const Vector3f* p0 = vertex_container->At(c0);
    const Vector3f* p1 = vertex_container->At(c1);
    const Vector3f* p2 = vertex_container->At(c2);
    // The vertices may have been replaced since the tables were built.
    if (!p0 || !p1 || !p2) continue;
    const Vector3f e1 = Vector3f::Subtract(*p1, *p0);
    const Vector3f e2 = Vector3f::Subtract(*p2, *p0);
    // Every other strip triangle runs the other way round.
    const bool reversed = m_primitive_type == TRIANGLE_STRIP && (i % 2) == 1;
    const Vector3f face = reversed ? Vector3f::Cross(e2, e1) : Vector3f::Cross(e1, e2);
    for (const int32_t* k = table; *k != -1; ++k) {
      if (*k >= 0 && *k < normal_count) {
        Vector3f& n = normals[static_cast<size_t>(*k)];
        n = Vector3f::Add(n, face);
      }
    }
  }
}

}  // namespace zel
