/*
 * Holds what every Bezier patch shares, a degree and indices into the mesh's control arrays, and
 * streams them through one field list for loading, saving and sizing. A concrete Tessellate calls
 * PrepareOutput, which checks level, indices, offsets and target room and fills a PatchOutput of
 * write pointers. The patch then writes through that output and calls AdvanceOffsets, so the next
 * patch starts after this one's counts.
 */
#include "engine/surfaces/bezier_patch.h"

#include <limits>
#include <string>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/link_record.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/tri_mesh.h"

namespace zel {

namespace {

// Memory of the patch's own fields.
constexpr int32_t kOwnMemorySize = 12;

// A null container has no room; the needed count is compared in 64 bits, so offset sums cannot
// wrap.
template <class Container>
bool HasRoom(const Container* container, int64_t needed) {
  return container && container->GetQuantity() >= needed;
}

// Null or empty marks an attribute the target does not carry.
template <class Container>
bool HasElements(const Container* container) {
  return container && !container->IsEmpty();
}

}  // namespace

const TypeRecord BezierPatch::TYPE("BezierPatch", &Object::TYPE);

// Registered with factories that create nothing, since the class has pure virtual members and
// cannot be built from a stream itself.
bool BezierPatch::RegisterStreamFactory() {
  FactoryMap::Register("ZelBezierPatch", FactoryEntry{&CreateNothingFromStream, &CreateNothing});
  return false;
}

BezierPatch::BezierPatch() = default;

// The count is read from `indices` before the move because m_index_quantity is declared, and so
// initialised, before m_indices.
BezierPatch::BezierPatch(int32_t degree, std::vector<int32_t> indices)
    : m_degree(degree),
      m_index_quantity(static_cast<int32_t>(indices.size())),
      m_indices(std::move(indices)) {}

BezierPatch::~BezierPatch() = default;

const TypeRecord& BezierPatch::GetTypeRecord() const { return TYPE; }

template <class Fields>
void BezierPatch::StreamFields(Fields& f) {
  // Reading, writing and sizing share this order (degree, count, then that many indices), so
  // GetDiskSize matches what Save writes.
  f.Value(m_degree);
  f.Value(m_index_quantity);
  f.Sized(m_indices, m_index_quantity);
}

void BezierPatch::Load(SceneStream& stream, LinkRecord& record) {
  Object::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
  // A count the stream cannot hold failed the stream and left no indices.
  m_index_quantity = static_cast<int32_t>(m_indices.size());
}

void BezierPatch::Save(SceneStream& stream) {
  Object::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

int32_t BezierPatch::GetDiskSize() const { return Object::GetDiskSize() + FieldSizer::Of(*this); }

int32_t BezierPatch::GetMemorySize() const {
  // Four bytes per index: a 9-index patch adds 12 + 36 to Object's size.
  return Object::GetMemorySize() + kOwnMemorySize + 4 * m_index_quantity;
}

std::unique_ptr<TextTree> BezierPatch::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<BezierPatch>, TYPE);
  std::string joined;
  for (int32_t index : m_indices) joined += std::to_string(index);
  auto tree = std::make_unique<TextTree>(4, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetString(1, FormatInt(m_degree, "degree ="));
  tree->SetString(2, FormatInt(m_index_quantity, "index quantity ="));
  tree->SetString(3, FormatPrintf("indices = %s", joined.c_str()));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Object>, Object::TYPE));
  return tree;
}

bool BezierPatch::CountsFit(int64_t vertices, int64_t triangles) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  // Twelve bytes per position and per triangle's three indices, and negative counts are refused;
  // e.g. 200,000,000 vertices need 2,400,000,000 bytes, above 2,147,483,647, and fail.
  return vertices >= 0 && triangles >= 0 && vertices * 12 <= kMax && triangles * 12 <= kMax;
}

bool BezierPatch::PrepareOutput(int32_t level, int32_t control_points, const Vector3f* positions,
                                const ColorRGB* colors, const Vector2f* texture_coordinates,
                                int32_t control_quantity, TriMesh& target, int32_t vertex_offset,
                                int32_t triangle_offset, PatchOutput& output) const {
  const int64_t vertices = GetVertexQuantity(level);
  const int64_t triangles = GetTriangleQuantity(level);
  // A refused level reports zero counts, so it fails here along with missing positions.
  if (vertices == 0 || triangles == 0 || positions == nullptr) return false;
  // Both the stored count and the vector's size must equal the patch's net size.
  if (m_index_quantity != control_points ||
      static_cast<int32_t>(m_indices.size()) != control_points) {
    return false;
  }
  for (int32_t index : m_indices) {
    if (index < 0 || index >= control_quantity) return false;
  }
  if (vertex_offset < 0 || triangle_offset < 0) return false;
  const int64_t vertex_end = static_cast<int64_t>(vertex_offset) + vertices;
  const SmartVector3fDataContainer* vertex_container = target.GetVertexContainer();
  if (!HasRoom(vertex_container, vertex_end)) return false;
  // Three index entries per triangle; e.g. triangle offset 10 with 32 triangles needs 3 x 42 = 126
  // entries.
  if (!HasRoom(target.GetIndexContainer(),
               3 * (static_cast<int64_t>(triangle_offset) + triangles))) {
    return false;
  }
  // An attribute the target carries must hold the whole range, or it is not written at all.
  SmartVector3fDataContainer* normals = target.GetNormalContainer();
  SmartColorRGBDataContainer* target_colors = target.GetColorContainer();
  SmartVector2fDataContainer* target_texture = target.GetTextureContainer(0);
  if (HasElements(normals) && !HasRoom(normals, vertex_end)) return false;
  // Colours and texture coordinates are considered only when the controls give them; normals
  // depend on the target alone.
  if (colors && HasElements(target_colors) && !HasRoom(target_colors, vertex_end)) return false;
  if (texture_coordinates && HasElements(target_texture) && !HasRoom(target_texture, vertex_end)) {
    return false;
  }
  // Reset so attributes that are not written stay null; a control array is paired with an output
  // only when that output exists.
  output = PatchOutput();
  output.positions = target.GetVertexContainer()->At(vertex_offset);
  if (HasElements(normals)) output.normals = normals->At(vertex_offset);
  if (colors && HasElements(target_colors)) output.colors = target_colors->At(vertex_offset);
  if (texture_coordinates && HasElements(target_texture)) {
    output.texture_coordinates = target_texture->At(vertex_offset);
  }
  output.control_positions = positions;
  output.control_colors = output.colors ? colors : nullptr;
  output.control_texture_coordinates = output.texture_coordinates ? texture_coordinates : nullptr;
  return true;
}

void BezierPatch::AdvanceOffsets(int32_t& vertex_offset, int32_t& triangle_offset,
                                 int32_t vertices, int32_t triangles) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  // E.g. a vertex offset of 2,147,483,000 plus 1,000 would pass 2,147,483,647, so it stays
  // unchanged.
  if (static_cast<int64_t>(vertex_offset) + vertices <= kMax) vertex_offset += vertices;
  if (static_cast<int64_t>(triangle_offset) + triangles <= kMax) triangle_offset += triangles;
}

}  // namespace zel
