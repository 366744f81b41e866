/*
 * Tessellates the quadratic triangular patch by filling a TriangleSetup from its six control
 * points and handing it to TessellateTriangle. The corner points, the first differences at each
 * corner and, above level 0, the constant second differences of positions and of every attribute
 * go into the setup before the call, since TessellateTriangle works only from that setup. Points
 * are numbered 0, 1, 2 on the first row, 3, 4 on the second and 5 on the last.
 */
#include "engine/surfaces/bezier_triangle2.h"

#include "engine/foundation/factory_map.h"
#include "engine/surfaces/bezier_arithmetic.h"
#include "engine/surfaces/triangle_subdivision.h"

namespace zel {

const TypeRecord BezierTriangle2::TYPE("BezierTriangle2", &BezierTriangle::TYPE);

bool BezierTriangle2::RegisterStreamFactory() {
  FactoryMap::Register("ZelBezierTriangle2", FactoryEntry{&CreateFromStreamOf<BezierTriangle2>, &CreateNothing});
  return false;
}

namespace {

// The quadratic's second derivatives along s, t and d are constant over the patch.
template <class T, class Control>
void QuadraticSeconds(const Control& f, bezier::TriangleSeconds<T> (&corners)[3]) {
  using bezier::SecondDifference;
  bezier::TriangleSeconds<T> seconds;
  // The row s (0, 1, 2), the column t (0, 3, 5) and the diagonal d (2, 4, 5), each with factor 2 =
  // 2 x 1 for degree 2.
  seconds.d[bezier::EDGE_S] = SecondDifference(f(0), f(1), f(2), 2.0f);
  seconds.d[bezier::EDGE_T] = SecondDifference(f(0), f(3), f(5), 2.0f);
  seconds.d[bezier::EDGE_D] = SecondDifference(f(2), f(4), f(5), 2.0f);
  // Because the values do not vary, each corner gets the same copy.
  for (auto& corner : corners) corner = seconds;
}

}  // namespace

void BezierTriangle2::Write(int32_t level, const PatchOutput& out) const {
  using bezier::Difference;
  // Maps the patch's local control number k to the shared position array through ControlIndex.
  auto p = [&](int k) { return out.control_positions[ControlIndex(k)]; };
  bezier::TriangleSetup setup;
  setup.level = level;
  // Corners 0, 2 and 5 are the first points of the rows: parameter (0, 0), (1, 0) and (0, 1).
  setup.corner_points[0] = 0;
  setup.corner_points[1] = 2;
  setup.corner_points[2] = 5;
  // First differences use factor 2, the degree, on the control pairs around each corner.
  setup.du[0] = Difference(p(0), p(1), 2.0f);
  setup.dv[0] = Difference(p(0), p(3), 2.0f);
  setup.du[1] = Difference(p(1), p(2), 2.0f);
  setup.dv[1] = Difference(p(1), p(4), 2.0f);
  setup.du[2] = Difference(p(3), p(4), 2.0f);
  setup.dv[2] = Difference(p(3), p(5), 2.0f);
  // At level 0 the seconds stay unset; they are filled only when the patch is subdivided.
  if (level > 0) {
    QuadraticSeconds<Vector3f>(p, setup.positions);
    // The same second-difference routine runs on each attribute's control values through the
    // generic lambda.
    AttributeTerms(out, [](const auto& f, auto& into) { QuadraticSeconds(f, into); }, setup);
  }
  bezier::TessellateTriangle(setup, GetIndices().data(), out);
}

}  // namespace zel
