#include "engine/surfaces/bezier_rectangle.h"

#include "engine/foundation/factory_map.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/tri_mesh.h"
#include "engine/surfaces/grid_indices.h"

namespace zel {

const TypeRecord BezierRectangle::TYPE("BezierRectangle", &BezierPatch::TYPE);

bool BezierRectangle::RegisterStreamFactory() {
  FactoryMap::Register("ZelBezierRectangle", FactoryEntry{&CreateNothingFromStream, &CreateNothing});
  return false;
}

BezierRectangle::BezierRectangle() = default;

BezierRectangle::BezierRectangle(int32_t degree, std::vector<int32_t> indices)
    : BezierPatch(degree, std::move(indices)) {}

BezierRectangle::~BezierRectangle() = default;

const TypeRecord& BezierRectangle::GetTypeRecord() const { return TYPE; }

std::unique_ptr<TextTree> BezierRectangle::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<BezierRectangle>, TYPE);
  auto tree = std::make_unique<TextTree>(1, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<BezierPatch>,
                                            BezierPatch::TYPE));
  return tree;
}

int32_t BezierRectangle::GetPatchType() const { return RECTANGLE; }

bool BezierRectangle::Counts(int32_t level, int64_t& vertices, int64_t& triangles) {
  if (level < 0 || level > MAX_LEVEL) return false;
  const int64_t b = int64_t{1} << level;
  vertices = (b + 1) * (b + 1);
  triangles = 2 * b * b;
  return CountsFit(vertices, triangles);
}

int32_t BezierRectangle::GetVertexQuantity(int32_t level) const {
  int64_t vertices = 0, triangles = 0;
  return Counts(level, vertices, triangles) ? static_cast<int32_t>(vertices) : 0;
}

int32_t BezierRectangle::GetTriangleQuantity(int32_t level) const {
  int64_t vertices = 0, triangles = 0;
  return Counts(level, vertices, triangles) ? static_cast<int32_t>(triangles) : 0;
}

bool BezierRectangle::BuildIndices(TriMesh& target, int32_t level, int32_t first_vertex,
                                  int32_t& triangle_offset) const {
  int64_t vertices = 0, triangles = 0;
  if (!Counts(level, vertices, triangles) || triangle_offset < 0) return false;
  SmartIntDataContainer* indices = target.GetIndexContainer();
  const int64_t end = 3 * (static_cast<int64_t>(triangle_offset) + triangles);
  if (!indices || indices->GetQuantity() < end) return false;
  const int32_t b = 1 << level;
  bezier::WriteGridTriangles(indices->At(3 * triangle_offset), b, b, first_vertex);
  triangle_offset += static_cast<int32_t>(triangles);
  return true;
}

}  // namespace zel
