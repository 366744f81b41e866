#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/tri_mesh.h"
#include "engine/surfaces/bezier_patch.h"

namespace zel {

// What the three patch families share; the family gives its TYPE, its counts at a level
// (`Counts`, false for a refused level) and its triangle order (`WriteTriangles`, the level's
// triangles at `out`, each corner plus the first vertex).
template <class Family>
class BezierPatchFamily : public BezierPatch {
 public:
  const TypeRecord& GetTypeRecord() const override { return Family::TYPE; }

  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override {
    if (!expanded) {
      return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Family>, Family::TYPE);
    }
    auto tree = std::make_unique<TextTree>(1, 0, 1, 0);
    tree->SetString(0, FormatHeader(Family::TYPE.GetName(), GetName()));
    tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<BezierPatch>,
                                              BezierPatch::TYPE));
    return tree;
  }

  int32_t GetVertexQuantity(int32_t level) const override {
    int64_t vertices = 0, triangles = 0;
    return Self().Counts(level, vertices, triangles) ? static_cast<int32_t>(vertices) : 0;
  }

  int32_t GetTriangleQuantity(int32_t level) const override {
    int64_t vertices = 0, triangles = 0;
    return Self().Counts(level, vertices, triangles) ? static_cast<int32_t>(triangles) : 0;
  }

  // Writes the level's triangles into the target's index list from entry 3 x triangle offset
  // on, each corner plus `first_vertex`, and advances the offset; false (nothing written) for
  // a refused level or an index list without room.
  bool BuildIndices(TriMesh& target, int32_t level, int32_t first_vertex,
                    int32_t& triangle_offset) const {
    int64_t vertices = 0, triangles = 0;
    if (!Self().Counts(level, vertices, triangles) || triangle_offset < 0) return false;
    SmartIntDataContainer* indices = target.GetIndexContainer();
    const int64_t end = 3 * (static_cast<int64_t>(triangle_offset) + triangles);
    if (!indices || indices->GetQuantity() < end) return false;
    Self().WriteTriangles(indices->At(3 * triangle_offset), level, first_vertex);
    triangle_offset += static_cast<int32_t>(triangles);
    return true;
  }

 protected:
  BezierPatchFamily() = default;
  BezierPatchFamily(int32_t degree, std::vector<int32_t> indices)
      : BezierPatch(degree, std::move(indices)) {}
  ~BezierPatchFamily() override = default;

 private:
  const Family& Self() const { return static_cast<const Family&>(*this); }
};

}  // namespace zel
