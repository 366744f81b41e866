#include "engine/surfaces/bezier_triangle.h"

#include "engine/foundation/factory_map.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/tri_mesh.h"

namespace zel {

const TypeRecord BezierTriangle::TYPE("BezierTriangle", &BezierPatch::TYPE);

bool BezierTriangle::RegisterStreamFactory() {
  FactoryMap::Register("ZelBezierTriangle", FactoryEntry{&CreateNothingFromStream, &CreateNothing});
  return false;
}

BezierTriangle::BezierTriangle() = default;

BezierTriangle::BezierTriangle(int32_t degree, std::vector<int32_t> indices)
    : BezierPatch(degree, std::move(indices)) {}

BezierTriangle::~BezierTriangle() = default;

const TypeRecord& BezierTriangle::GetTypeRecord() const { return TYPE; }

std::unique_ptr<TextTree> BezierTriangle::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<BezierTriangle>, TYPE);
  auto tree = std::make_unique<TextTree>(1, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<BezierPatch>,
                                            BezierPatch::TYPE));
  return tree;
}

int32_t BezierTriangle::GetPatchType() const { return TRIANGLE; }

bool BezierTriangle::Counts(int32_t level, int64_t& vertices, int64_t& triangles) {
  if (level < 0 || level > MAX_LEVEL) return false;
  const int64_t b = int64_t{1} << level;
  vertices = (b + 1) * (b + 2) / 2;
  triangles = b * b;
  return CountsFit(vertices, triangles);
}

int32_t BezierTriangle::GetVertexQuantity(int32_t level) const {
  int64_t vertices = 0, triangles = 0;
  return Counts(level, vertices, triangles) ? static_cast<int32_t>(vertices) : 0;
}

int32_t BezierTriangle::GetTriangleQuantity(int32_t level) const {
  int64_t vertices = 0, triangles = 0;
  return Counts(level, vertices, triangles) ? static_cast<int32_t>(triangles) : 0;
}

bool BezierTriangle::BuildIndices(TriMesh& target, int32_t level, int32_t first_vertex,
                                  int32_t& triangle_offset) const {
  int64_t vertices = 0, triangles = 0;
  if (!Counts(level, vertices, triangles) || triangle_offset < 0) return false;
  SmartIntDataContainer* indices = target.GetIndexContainer();
  const int64_t end = 3 * (static_cast<int64_t>(triangle_offset) + triangles);
  if (!indices || indices->GetQuantity() < end) return false;
  int32_t* out = indices->At(3 * triangle_offset);
  const int32_t b = 1 << level;
  // First vertex of row i: r_i = i (2b + 3 - i) / 2.
  auto row = [b, first_vertex](int32_t i) { return first_vertex + i * (2 * b + 3 - i) / 2; };
  for (int32_t i = 0; i < b; ++i) {
    const int32_t r0 = row(i);
    const int32_t r1 = row(i + 1);
    for (int32_t j = 0; j < b - i; ++j) {
      *out++ = r0 + j;
      *out++ = r0 + j + 1;
      *out++ = r1 + j;
      if (j < b - 1 - i) {
        *out++ = r0 + j + 1;
        *out++ = r1 + j + 1;
        *out++ = r1 + j;
      }
    }
  }
  triangle_offset += static_cast<int32_t>(triangles);
  return true;
}

}  // namespace zel
