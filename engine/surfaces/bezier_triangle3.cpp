/*
 * Tessellates the cubic triangular patch by filling a TriangleSetup from its ten control points
 * and passing it to TessellateTriangle. The points run in rows 0-3, 4-6, 7-8 and 9, with corners
 * 0, 3 and 9. Corner first differences are always set. Above level 0, second differences at each
 * corner are added for positions and attributes, and third differences are added when normals are
 * written. Unlike the quadratic case, the cubic's seconds vary over the patch, so each corner gets
 * its own.
 */
#include "engine/surfaces/bezier_triangle3.h"

#include "engine/foundation/factory_map.h"
#include "engine/surfaces/bezier_arithmetic.h"
#include "engine/surfaces/triangle_subdivision.h"

namespace zel {

const TypeRecord BezierTriangle3::TYPE("BezierTriangle3", &BezierTriangle::TYPE);

bool BezierTriangle3::RegisterStreamFactory() {
  FactoryMap::Register("ZelBezierTriangle3", FactoryEntry{&CreateFromStreamOf<BezierTriangle3>, &CreateNothing});
  return false;
}

namespace {

// The cubic's second derivatives along s, t and d at the corners (0, 0), (1, 0) and (0, 1).
template <class T, class Control>
void CubicSeconds(const Control& f, bezier::TriangleSeconds<T> (&corners)[3]) {
  using bezier::SecondDifference;
  // Row c of each table names the three control points for corner c along s, t or d; for example
  // corner 0 takes (0, 1, 2) along s, (0, 4, 7) along t and (2, 5, 7) along d.
  constexpr int kS[3][3] = {{0, 1, 2}, {1, 2, 3}, {4, 5, 6}};
  constexpr int kT[3][3] = {{0, 4, 7}, {1, 5, 8}, {4, 7, 9}};
  constexpr int kD[3][3] = {{2, 5, 7}, {3, 6, 8}, {6, 8, 9}};
  for (int c = 0; c < 3; ++c) {
    // Factor 6 = 3 x 2 for degree 3.
    corners[c].d[bezier::EDGE_S] = SecondDifference(f(kS[c][0]), f(kS[c][1]), f(kS[c][2]), 6.0f);
    corners[c].d[bezier::EDGE_T] = SecondDifference(f(kT[c][0]), f(kT[c][1]), f(kT[c][2]), 6.0f);
    corners[c].d[bezier::EDGE_D] = SecondDifference(f(kD[c][0]), f(kD[c][1]), f(kD[c][2]), 6.0f);
  }
}

}  // namespace

void BezierTriangle3::Write(int32_t level, const PatchOutput& out) const {
  using bezier::Difference;
  using bezier::MixedDifference;
  using bezier::ThirdDifference;
  auto p = [&](int k) { return out.control_positions[ControlIndex(k)]; };
  bezier::TriangleSetup setup;
  setup.level = level;
  setup.corner_points[0] = 0;
  // Corners are points 0, 3 and 9: the first and last of the first row and the single point of the
  // last.
  setup.corner_points[1] = 3;
  setup.corner_points[2] = 9;
  // First differences use factor 3, the degree.
  setup.du[0] = Difference(p(0), p(1), 3.0f);
  setup.dv[0] = Difference(p(0), p(4), 3.0f);
  setup.du[1] = Difference(p(2), p(3), 3.0f);
  setup.dv[1] = Difference(p(2), p(6), 3.0f);
  setup.du[2] = Difference(p(7), p(8), 3.0f);
  setup.dv[2] = Difference(p(7), p(9), 3.0f);
  if (level > 0) {
    CubicSeconds<Vector3f>(p, setup.positions);
    AttributeTerms(out, [](const auto& f, auto& into) { CubicSeconds(f, into); }, setup);
    // Third differences are filled only when normals are written; without normals they stay unset.
    if (out.normals) {
      // Along s and t a pure third difference of the four points on the edge row or column; the
      // mixed terms combine six points with the same factor 6.
      setup.third_du[bezier::EDGE_S] = ThirdDifference(p(0), p(1), p(2), p(3), 6.0f);
      setup.third_du[bezier::EDGE_T] = MixedDifference(p(1), p(8), p(0), p(7), p(4), p(5), 6.0f);
      setup.third_du[bezier::EDGE_D] = MixedDifference(p(3), p(8), p(2), p(7), p(5), p(6), 6.0f);
      setup.third_dv[bezier::EDGE_S] = MixedDifference(p(4), p(6), p(0), p(2), p(1), p(5), 6.0f);
      setup.third_dv[bezier::EDGE_T] = ThirdDifference(p(0), p(4), p(7), p(9), 6.0f);
      setup.third_dv[bezier::EDGE_D] = MixedDifference(p(6), p(9), p(2), p(7), p(5), p(8), 6.0f);
    }
  }
  bezier::TessellateTriangle(setup, GetIndices().data(), out);
}

}  // namespace zel
