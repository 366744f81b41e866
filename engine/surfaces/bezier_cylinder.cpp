#include "engine/surfaces/bezier_cylinder.h"

#include "engine/foundation/factory_map.h"
#include "engine/foundation/link_record.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/tri_mesh.h"
#include "engine/surfaces/grid_indices.h"

namespace zel {

const TypeRecord BezierCylinder::TYPE("BezierCylinder", &BezierPatch::TYPE);

bool BezierCylinder::RegisterStreamFactory() {
  FactoryMap::Register("ZelBezierCylinder", FactoryEntry{&CreateNothingFromStream, &CreateNothing});
  return false;
}

BezierCylinder::BezierCylinder() = default;

BezierCylinder::BezierCylinder(int32_t degree, std::vector<int32_t> indices)
    : BezierPatch(degree, std::move(indices)) {}

BezierCylinder::~BezierCylinder() = default;

const TypeRecord& BezierCylinder::GetTypeRecord() const { return TYPE; }

template <class Fields>
void BezierCylinder::StreamFields(Fields& f) {
  f.Value(m_cylinder_level);
}

void BezierCylinder::Load(SceneStream& stream, LinkRecord& record) {
  BezierPatch::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
}

void BezierCylinder::Save(SceneStream& stream) {
  BezierPatch::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

int32_t BezierCylinder::GetDiskSize() const {
  return BezierPatch::GetDiskSize() + FieldSizer::Of(*this);
}

int32_t BezierCylinder::GetMemorySize() const { return BezierPatch::GetMemorySize() + 4; }

std::unique_ptr<TextTree> BezierCylinder::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<BezierCylinder>, TYPE);
  auto tree = std::make_unique<TextTree>(2, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetString(1, FormatInt(m_cylinder_level, "cyln level ="));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<BezierPatch>,
                                            BezierPatch::TYPE));
  return tree;
}

int32_t BezierCylinder::GetPatchType() const { return CYLINDER; }

bool BezierCylinder::Counts(int32_t level, int64_t& vertices, int64_t& triangles) const {
  if (level < 0 || level > MAX_LEVEL) return false;
  if (m_cylinder_level < 0 || m_cylinder_level > MAX_LEVEL) return false;
  const int64_t b = int64_t{1} << level;
  const int64_t cc = int64_t{1} << m_cylinder_level;
  vertices = (cc + 1) * (b + 1);
  triangles = 2 * cc * b;
  return CountsFit(vertices, triangles);
}

int32_t BezierCylinder::GetVertexQuantity(int32_t level) const {
  int64_t vertices = 0, triangles = 0;
  return Counts(level, vertices, triangles) ? static_cast<int32_t>(vertices) : 0;
}

int32_t BezierCylinder::GetTriangleQuantity(int32_t level) const {
  int64_t vertices = 0, triangles = 0;
  return Counts(level, vertices, triangles) ? static_cast<int32_t>(triangles) : 0;
}

bool BezierCylinder::BuildIndices(TriMesh& target, int32_t level, int32_t first_vertex,
                                  int32_t& triangle_offset) const {
  int64_t vertices = 0, triangles = 0;
  if (!Counts(level, vertices, triangles) || triangle_offset < 0) return false;
  SmartIntDataContainer* indices = target.GetIndexContainer();
  const int64_t end = 3 * (static_cast<int64_t>(triangle_offset) + triangles);
  if (!indices || indices->GetQuantity() < end) return false;
  bezier::WriteGridTriangles(indices->At(3 * triangle_offset), 1 << m_cylinder_level, 1 << level,
                             first_vertex);
  triangle_offset += static_cast<int32_t>(triangles);
  return true;
}

}  // namespace zel
