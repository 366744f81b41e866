#include "engine/surfaces/bezier_triangle2.h"

#include "engine/foundation/factory_map.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/tri_mesh.h"
#include "engine/surfaces/bezier_arithmetic.h"
#include "engine/surfaces/triangle_subdivision.h"

namespace zel {

const TypeRecord BezierTriangle2::TYPE("BezierTriangle2", &BezierTriangle::TYPE);

bool BezierTriangle2::RegisterStreamFactory() {
  FactoryMap::Register("ZelBezierTriangle2", FactoryEntry{&CreateFromStreamOf<BezierTriangle2>, &CreateNothing});
  return false;
}

BezierTriangle2::BezierTriangle2() = default;

BezierTriangle2::BezierTriangle2(std::vector<int32_t> indices) : BezierTriangle(DEGREE, std::move(indices)) {}

BezierTriangle2::~BezierTriangle2() = default;

const TypeRecord& BezierTriangle2::GetTypeRecord() const { return TYPE; }

std::unique_ptr<TextTree> BezierTriangle2::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<BezierTriangle2>, TYPE);
  auto tree = std::make_unique<TextTree>(1, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<BezierTriangle>, BezierTriangle::TYPE));
  return tree;
}

namespace {

// The quadratic's second derivatives along s, t and d are constant over the patch.
template <class T, class Control>
void QuadraticSeconds(const Control& f, bezier::TriangleSeconds<T> (&corners)[3]) {
  using bezier::SecondDifference;
  bezier::TriangleSeconds<T> seconds;
  seconds.d[bezier::EDGE_S] = SecondDifference(f(0), f(1), f(2), 2.0f);
  seconds.d[bezier::EDGE_T] = SecondDifference(f(0), f(3), f(5), 2.0f);
  seconds.d[bezier::EDGE_D] = SecondDifference(f(2), f(4), f(5), 2.0f);
  for (auto& corner : corners) corner = seconds;
}

}  // namespace

void BezierTriangle2::Write(int32_t level, const PatchOutput& out) const {
  using bezier::Difference;
  auto p = [&](int k) { return out.control_positions[ControlIndex(k)]; };
  bezier::TriangleSetup setup;
  setup.level = level;
  setup.corner_points[0] = 0;
  setup.corner_points[1] = 2;
  setup.corner_points[2] = 5;
  setup.du[0] = Difference(p(0), p(1), 2.0f);
  setup.dv[0] = Difference(p(0), p(3), 2.0f);
  setup.du[1] = Difference(p(1), p(2), 2.0f);
  setup.dv[1] = Difference(p(1), p(4), 2.0f);
  setup.du[2] = Difference(p(3), p(4), 2.0f);
  setup.dv[2] = Difference(p(3), p(5), 2.0f);
  if (level > 0) {
    QuadraticSeconds<Vector3f>(p, setup.positions);
    if (out.colors) {
      QuadraticSeconds<ColorRGB>([&](int k) { return out.control_colors[ControlIndex(k)]; },
                                 setup.colors);
    }
    if (out.texture_coordinates) {
      QuadraticSeconds<Vector2f>(
          [&](int k) { return out.control_texture_coordinates[ControlIndex(k)]; },
          setup.texture_coordinates);
    }
  }
  bezier::TessellateTriangle(setup, GetIndices().data(), out);
}

bool BezierTriangle2::Tessellate(int32_t level, const Vector3f* positions, const ColorRGB* colors,
                         const Vector2f* texture_coordinates, int32_t control_quantity,
                         TriMesh& target, int32_t& vertex_offset, int32_t& triangle_offset) {
  const int32_t vertices = GetVertexQuantity(level);
  const int32_t triangles = GetTriangleQuantity(level);
  PatchOutput out;
  const bool ok = PrepareOutput(level, CONTROL_POINTS, positions, colors, texture_coordinates,
                                control_quantity, target, vertex_offset, triangle_offset, out);
  if (ok) {
    int32_t first_triangle = triangle_offset;
    BuildIndices(target, level, vertex_offset, first_triangle);
    Write(level, out);
  }
  AdvanceOffsets(vertex_offset, triangle_offset, vertices, triangles);
  return ok;
}

}  // namespace zel
