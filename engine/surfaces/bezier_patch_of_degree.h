#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/surfaces/bezier_patch.h"
#include "engine/surfaces/patch_output.h"

namespace zel {

// What the concrete patches share: the patch gives its TYPE and `Write`, the vertices of a
// checked tessellation; the family gives the index order. The indices are taken over
// (CONTROL_POINTS of them; another count is kept and the tessellation refuses it).
template <class Patch, class Family, int32_t Degree, int32_t ControlPoints>
class BezierPatchOfDegree : public Family {
 public:
  static constexpr int32_t DEGREE = Degree;
  static constexpr int32_t CONTROL_POINTS = ControlPoints;

  const TypeRecord& GetTypeRecord() const override { return Patch::TYPE; }

  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override {
    if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Patch>, Patch::TYPE);
    auto tree = std::make_unique<TextTree>(1, 0, 1, 0);
    tree->SetString(0, FormatHeader(Patch::TYPE.GetName(), this->GetName()));
    tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Family>, Family::TYPE));
    return tree;
  }

  bool Tessellate(int32_t level, const Vector3f* positions, const ColorRGB* colors,
                  const Vector2f* texture_coordinates, int32_t control_quantity, TriMesh& target,
                  int32_t& vertex_offset, int32_t& triangle_offset) override {
    const int32_t vertices = this->GetVertexQuantity(level);
    const int32_t triangles = this->GetTriangleQuantity(level);
    PatchOutput out;
    const bool ok =
        this->PrepareOutput(level, CONTROL_POINTS, positions, colors, texture_coordinates,
                            control_quantity, target, vertex_offset, triangle_offset, out);
    if (ok) {
      int32_t first_triangle = triangle_offset;
      this->BuildIndices(target, level, vertex_offset, first_triangle);
      static_cast<const Patch&>(*this).Write(level, out);
    }
    BezierPatch::AdvanceOffsets(vertex_offset, triangle_offset, vertices, triangles);
    return ok;
  }

 protected:
  // Degree 0 and no indices, for the stream factory.
  BezierPatchOfDegree() = default;
  explicit BezierPatchOfDegree(std::vector<int32_t> indices)
      : Family(DEGREE, std::move(indices)) {}
  ~BezierPatchOfDegree() override = default;

  // `terms(control, into)` for the colours and the texture coordinates the output carries,
  // each control read through the patch's indices.
  template <class Terms, class Setup>
  void AttributeTerms(const PatchOutput& out, const Terms& terms, Setup& setup) const {
    if (out.colors) {
      terms([&](int k) { return out.control_colors[this->ControlIndex(k)]; }, setup.colors);
    }
    if (out.texture_coordinates) {
      terms([&](int k) { return out.control_texture_coordinates[this->ControlIndex(k)]; },
            setup.texture_coordinates);
    }
  }
};

}  // namespace zel
