#include "engine/surfaces/bezier_cylinder3.h"

#include "engine/foundation/factory_map.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/tri_mesh.h"
#include "engine/surfaces/bezier_arithmetic.h"
#include "engine/surfaces/cylinder_subdivision.h"

namespace zel {

const TypeRecord BezierCylinder3::TYPE("BezierCylinder3", &BezierCylinder::TYPE);

bool BezierCylinder3::RegisterStreamFactory() {
  FactoryMap::Register("ZelBezierCylinder3", FactoryEntry{&CreateFromStreamOf<BezierCylinder3>, &CreateNothing});
  return false;
}

BezierCylinder3::BezierCylinder3() = default;

BezierCylinder3::BezierCylinder3(std::vector<int32_t> indices) : BezierCylinder(DEGREE, std::move(indices)) {}

BezierCylinder3::~BezierCylinder3() = default;

const TypeRecord& BezierCylinder3::GetTypeRecord() const { return TYPE; }

std::unique_ptr<TextTree> BezierCylinder3::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<BezierCylinder3>, TYPE);
  auto tree = std::make_unique<TextTree>(1, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<BezierCylinder>, BezierCylinder::TYPE));
  return tree;
}

namespace {

// Second u-derivatives at I0 and I2 (curve A) and I1 and I3 (curve B).
template <class T, class Control>
void CurveTerms(const Control& f, bezier::CylinderTerms<T>& terms) {
  using bezier::SecondDifference;
  terms.uu[0] = SecondDifference(f(0), f(1), f(2), 6.0f);
  terms.uu[1] = SecondDifference(f(4), f(5), f(6), 6.0f);
  terms.uu[2] = SecondDifference(f(1), f(2), f(3), 6.0f);
  terms.uu[3] = SecondDifference(f(5), f(6), f(7), 6.0f);
}

}  // namespace

void BezierCylinder3::Write(int32_t level, const PatchOutput& out) const {
  using bezier::Difference;
  auto p = [&](int k) { return out.control_positions[ControlIndex(k)]; };
  bezier::CylinderSetup setup;
  setup.level = level;
  setup.cylinder_level = GetCylinderLevel();
  const int32_t corners[4] = {0, 4, 3, 7};
  for (int k = 0; k < 4; ++k) setup.corner_points[k] = corners[k];
  // Corners 0 and R start curves A and B, t and R + t end them; V runs from A to B.
  setup.u[0] = Difference(p(0), p(1), 3.0f);
  setup.v[0] = Difference(p(0), p(4), 3.0f);
  setup.u[1] = Difference(p(4), p(5), 3.0f);
  setup.v[1] = setup.v[0];
  setup.u[2] = Difference(p(2), p(3), 3.0f);
  setup.v[2] = Difference(p(3), p(7), 3.0f);
  setup.u[3] = Difference(p(6), p(7), 3.0f);
  setup.v[3] = setup.v[2];
  if (level > 0) {
    CurveTerms<Vector3f>(p, setup.positions);
    if (out.normals) {
      setup.uuu[0] = bezier::ThirdDifference(p(0), p(1), p(2), p(3), 6.0f);
      setup.uuu[1] = bezier::ThirdDifference(p(4), p(5), p(6), p(7), 6.0f);
    }
    if (out.colors) {
      CurveTerms<ColorRGB>([&](int k) { return out.control_colors[ControlIndex(k)]; },
                           setup.colors);
    }
    if (out.texture_coordinates) {
      CurveTerms<Vector2f>([&](int k) { return out.control_texture_coordinates[ControlIndex(k)]; },
                           setup.texture_coordinates);
    }
  }
  bezier::TessellateCylinder(setup, GetIndices().data(), out);
}

bool BezierCylinder3::Tessellate(int32_t level, const Vector3f* positions, const ColorRGB* colors,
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
