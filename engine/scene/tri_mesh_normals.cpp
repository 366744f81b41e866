// Vertex normals of triangle meshes from their smoothing groups.

#include <algorithm>
#include <cstdint>
#include <cstring>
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

uint32_t BitsOf(float f) {
  // 0 and -0 are equal keys: they hash alike. (A NaN equals nothing, so its hash is free.)
  f += 0.0f;
  uint32_t bits = 0;
  memcpy(&bits, &f, 4);
  return bits;
}

struct VertexKeyHash {
  size_t operator()(const VertexKey& key) const {
    // Every bit of the key reaches every bit of the hash: the coordinates of a model often
    // share their integer parts, or all of their high bits.
    uint64_t h = (static_cast<uint64_t>(BitsOf(key.Position.X)) << 32 | BitsOf(key.Position.Y)) *
                 0x9E3779B97F4A7C15ull;
    h ^= (h >> 29) ^ (static_cast<uint64_t>(BitsOf(key.Position.Z)) << 32 | key.Group);
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return static_cast<size_t>(h);
  }
};

// Key -> its number, in order of the first vertex that has it.
using VertexKeyMap = std::unordered_map<VertexKey, int32_t, VertexKeyHash>;

constexpr int32_t kEnd = -1;
// A key in a table: -2 - key, below every vertex index and the end mark.
int32_t KeyEntry(int32_t key) { return -2 - key; }
int32_t KeyOfEntry(int32_t entry) { return -2 - entry; }

bool IsDegenerate(int32_t c0, int32_t c1, int32_t c2) { return c0 == c1 || c1 == c2 || c0 == c2; }

// What the tables and the normals take of the document's memory, in malloc's blocks, as
// measured. A table's block of at most four entries: 16 bytes, which malloc makes 32; its
// place in the list comes beside it.
constexpr int64_t kTableBlockBytes = 32;
// While the tables are built, a vertex: its node in the map of keys (40 bytes, a block of 48)
// and its bucket (8, more where the count of buckets rounds up to a prime), its group, its
// key's number and whether a table names it (9), and what stays: its key (4) and room for a
// key's sum (12). 82 in all; measured, 81.2 to 81.6 a vertex beside the tables from 1,000
// vertices up; rounded up.
constexpr int64_t kBuildBytesPerVertex = 96;
// The mesh's own lists, seven while the tables are built and three after, or the normal
// container's object (168 bytes) and its array: malloc's header and rounding on each block, up
// to 31 bytes, rounded up. (A block of 128 KB or more is mapped in whole pages, less than 4 KB
// more, which is not counted.)
constexpr int64_t kListBytes = 256;

}  // namespace

int32_t TriMesh::UsableVertexCount() const {
  const SmartVector3fDataContainer* vertices = GetVertexContainer();
  return vertices ? std::clamp(GetVertexQuantity(), 0, vertices->GetQuantity()) : 0;
}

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
  // Corners are looked at only up to the vertex quantity and the positions really held; a
  // triangle that reaches past them, or has no group value, gets no table.
  const int32_t vertex_count = UsableVertexCount();
  // New lists, not the old ones cleared: those would keep their capacity beyond what is taken.
  std::vector<std::unique_ptr<int32_t[]>>().swap(m_tables);
  std::vector<int32_t>().swap(m_vertex_keys);
  std::vector<Vector3f>().swap(m_key_sums);
  if (!m_table_memory.Take(
          kListBytes +
          triangles * static_cast<int64_t>(sizeof(m_tables[0]) + kTableBlockBytes) +
          vertex_count * kBuildBytesPerVertex)) {
    return;
  }
  m_tables.resize(static_cast<size_t>(triangles));
  SmartVector3fDataContainer* vertex_container = GetVertexContainer();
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

  // One key a distinct (position, group) of the vertices; the tables name keys, so a face is
  // added once a corner however many vertices share the corner's position.
  VertexKeyMap keys;
  keys.reserve(static_cast<size_t>(vertex_count));
  m_vertex_keys.assign(static_cast<size_t>(vertex_count), kEnd);
  std::vector<int32_t> key_of_vertex(static_cast<size_t>(vertex_count));
  for (int32_t k = 0; k < vertex_count; ++k) {
    const VertexKey key{*vertex_container->At(k), vertex_groups[static_cast<size_t>(k)]};
    // A NaN position equals no key, its own included: no corner finds such a vertex (and
    // keeping it out of the map keeps a mesh of NaNs from filling one bucket).
    key_of_vertex[static_cast<size_t>(k)] =
        key == key ? keys.emplace(key, static_cast<int32_t>(keys.size())).first->second : kEnd;
  }
  const auto key_count = static_cast<int32_t>(keys.size());
  std::vector<uint8_t> named(static_cast<size_t>(key_count), 0);

  int32_t table[4];
  int64_t made = 0;
  for (int32_t i = 0; i < triangles; ++i) {
    std::unique_ptr<int32_t[]>& entry = m_tables[static_cast<size_t>(i)];
    int32_t c[3];
    if (!usable_corners(i, c) || IsDegenerate(c[0], c[1], c[2])) continue;
    int32_t size = 0;
    const uint32_t group = static_cast<uint32_t>(groups[i]);
    for (int32_t k = 0; k < 3; ++k) {
      if (group == 0) {
        table[size++] = c[k];
        continue;
      }
      // Two corners at one position name the key twice: its vertices get the face twice.
      const VertexKey key{*vertex_container->At(c[k]), group};
      if (!(key == key)) continue;
      auto found = keys.find(key);
      if (found == keys.end()) continue;
      table[size++] = KeyEntry(found->second);
      named[static_cast<size_t>(found->second)] = 1;
    }
    table[size++] = kEnd;
    entry = std::make_unique<int32_t[]>(static_cast<size_t>(size));
    std::copy(table, table + size, entry.get());
    ++made;
  }
  for (int32_t k = 0; k < vertex_count; ++k) {
    const int32_t key = key_of_vertex[static_cast<size_t>(k)];
    if (key != kEnd && named[static_cast<size_t>(key)]) m_vertex_keys[static_cast<size_t>(k)] = key;
  }
  m_key_sums.assign(static_cast<size_t>(key_count), Vector3f::ZERO);
  // The map and the working lists go with this call: what stays is less than was taken, and
  // always fits.
  m_table_memory.Take(kListBytes + made * kTableBlockBytes +
                      static_cast<int64_t>(m_tables.capacity() * sizeof(m_tables[0]) +
                                           m_vertex_keys.capacity() * sizeof(int32_t) +
                                           m_key_sums.capacity() * sizeof(Vector3f)));
}

void TriMesh::ComputeNormals() {
  if (!HasSmoothingGroups()) return;
  if (static_cast<int32_t>(m_tables.size()) != TableCount()) {
    BuildPrimitiveTables();
    // No room for them: a refused build leaves no tables.
    if (static_cast<int32_t>(m_tables.size()) != TableCount()) return;
  }
  if (m_primitive_type != TRIANGLES && m_primitive_type != TRIANGLE_STRIP) return;
  SmartVector3fDataContainer* vertex_container = GetVertexContainer();
  SmartVector3fDataContainer* normal_container = GetNormalContainer();
  if (!normal_container || normal_container->IsEmpty()) {
    // One normal a vertex, but never more than there are stored positions: the stored count
    // alone is no bound, and a broken one would have the load allocate gigabytes.
    const int32_t count = UsableVertexCount();
    if (!m_normal_memory.Take(kListBytes + count * static_cast<int64_t>(sizeof(Vector3f)))) {
      return;
    }
    SetNormalContainer(new SmartVector3fDataContainer(count));
    normal_container = GetNormalContainer();
  }
  std::vector<Vector3f>& normals = normal_container->Elements();
  std::fill(normals.begin(), normals.end(), Vector3f::ZERO);
  std::fill(m_key_sums.begin(), m_key_sums.end(), Vector3f::ZERO);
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
    for (const int32_t* k = table; *k != kEnd; ++k) {
      if (*k >= 0) {
        if (*k < normal_count) {
          Vector3f& n = normals[static_cast<size_t>(*k)];
          n = Vector3f::Add(n, face);
        }
      } else if (const size_t key = static_cast<size_t>(KeyOfEntry(*k)); key < m_key_sums.size()) {
        m_key_sums[key] = Vector3f::Add(m_key_sums[key], face);
      }
    }
  }
  // Each vertex of a key named by a table gets the key's sum.
  const size_t keyed = std::min(m_vertex_keys.size(), static_cast<size_t>(normal_count));
  for (size_t v = 0; v < keyed; ++v) {
    const int32_t key = m_vertex_keys[v];
    if (key >= 0) normals[v] = Vector3f::Add(normals[v], m_key_sums[static_cast<size_t>(key)]);
  }
}

}  // namespace zel
