/*
 * Tessellates the biquadratic rectangle from its 3 x 3 control net. Write gathers first-derivative
 * terms at each corner and, above level 0, constant higher terms for positions, the normals'
 * tangents, colours and texture coordinates, then hands them to the shared rectangle subdivision.
 */
#include "engine/surfaces/bezier_rectangle2.h"

#include "engine/foundation/factory_map.h"
#include "engine/surfaces/bezier_arithmetic.h"
#include "engine/surfaces/rectangle_subdivision.h"

namespace zel {

const TypeRecord BezierRectangle2::TYPE("BezierRectangle2", &BezierRectangle::TYPE);

bool BezierRectangle2::RegisterStreamFactory() {
  FactoryMap::Register("ZelBezierRectangle2", FactoryEntry{&CreateFromStreamOf<BezierRectangle2>, &CreateNothing});
  return false;
}

namespace {

// ((((a + b) + c) + d) - (S + S) + e * 4) * k over the 3 x 3 sub-net of a net of `stride`
// columns whose first point is (row r, column c): the mixed fourth derivative there.
template <class T, class Control>
T MixedFourth(const Control& f, int stride, int r, int c, float k) {
  using bezier::Add;
  using bezier::Mul;
  using bezier::Sub;
  // The corners weigh 1, edge midpoints -2 and the centre 4, two 1, -2, 1 second differences
  // combined; e.g. a net that is zero except for a centre of 1 gives 4 x 4 = 16 with k = 4.
  auto q = [&](int dr, int dc) { return f((r + dr) * stride + c + dc); };
  const T corners = Add(Add(Add(q(0, 0), q(0, 2)), q(2, 0)), q(2, 2));
  const T edges = Add(Add(Add(q(0, 1), q(1, 0)), q(1, 2)), q(2, 1));
  return Mul(Add(Sub(corners, Add(edges, edges)), Mul(q(1, 1), 4.0f)), k);
}

// The biquadratic's terms: each edge's constant second derivative at both ends of the edge and
// the constant mixed term at every corner.
template <class T, class Control>
void QuadraticTerms(const Control& f, bezier::RectangleTerms<T>& terms) {
  using bezier::SecondDifference;
  // Rows 0 and 2 give the u-terms at v = 0 and v = 1; columns 0 and 2 give the v-terms at u = 0
  // and u = 1.
  const T uu0 = SecondDifference(f(0), f(1), f(2), 2.0f);
  const T uu1 = SecondDifference(f(6), f(7), f(8), 2.0f);
  const T vv0 = SecondDifference(f(0), f(3), f(6), 2.0f);
  const T vv1 = SecondDifference(f(2), f(5), f(8), 2.0f);
  const T uuvv = MixedFourth<T>(f, 3, 0, 0, 4.0f);
  // Corners I0 (0, 0), I1 (0, 1), I2 (1, 0), I3 (1, 1).
  const T uu[4] = {uu0, uu1, uu0, uu1};
  const T vv[4] = {vv0, vv0, vv1, vv1};
  for (int k = 0; k < 4; ++k) {
    terms.uu[k] = uu[k];
    terms.vv[k] = vv[k];
    terms.uuvv[k] = uuvv;
  }
}

}  // namespace

void BezierRectangle2::Write(int32_t level, const PatchOutput& out) const {
  using bezier::Difference;
  using bezier::MixedDifference;
  auto p = [&](int k) { return out.control_positions[ControlIndex(k)]; };
  bezier::RectangleSetup setup;
  setup.level = level;
  // Corner I1 at (u, v) = (0, 1) is row 2, column 0, point 6; I2 at (1, 0) is point 2.
  const int32_t corners[4] = {0, 6, 2, 8};
  for (int k = 0; k < 4; ++k) setup.corner_points[k] = corners[k];
  setup.u[0] = Difference(p(0), p(1), 2.0f);
  setup.v[0] = Difference(p(0), p(3), 2.0f);
  setup.u[1] = Difference(p(6), p(7), 2.0f);
  setup.v[1] = Difference(p(3), p(6), 2.0f);
  setup.u[2] = Difference(p(1), p(2), 2.0f);
  setup.v[2] = Difference(p(2), p(5), 2.0f);
  setup.u[3] = Difference(p(7), p(8), 2.0f);
  setup.v[3] = Difference(p(5), p(8), 2.0f);
  // Level 0 has only the four corner vertices (b = 1), so only the first-derivative terms are
  // filled.
  if (level > 0) {
    QuadraticTerms<Vector3f>(p, setup.positions);
    if (out.normals) {
      bezier::RectangleTangentTerms& tan = setup.tangents;
      // vuu comes from rows 0-1 for corners at v = 0 and rows 1-2 at v = 1; uvv from columns 0-1
      // at u = 0 and 1-2 at u = 1.
      const Vector3f vuu0 = MixedDifference(p(3), p(5), p(0), p(2), p(1), p(4), 4.0f);
      const Vector3f vuu1 = MixedDifference(p(6), p(8), p(3), p(5), p(4), p(7), 4.0f);
      const Vector3f uvv0 = MixedDifference(p(1), p(7), p(0), p(6), p(3), p(4), 4.0f);
      const Vector3f uvv1 = MixedDifference(p(2), p(8), p(1), p(7), p(4), p(5), 4.0f);
      const Vector3f vuu[4] = {vuu0, vuu1, vuu0, vuu1};
      const Vector3f uvv[4] = {uvv0, uvv0, uvv1, uvv1};
      for (int k = 0; k < 4; ++k) {
        tan.vuu[k] = vuu[k];
        tan.uvv[k] = uvv[k];
      }
    }
    // Carried colours and texture coordinates get the same quadratic terms, read through the
    // patch's indices.
    AttributeTerms(out, [](const auto& f, auto& into) { QuadraticTerms(f, into); }, setup);
  }
  bezier::TessellateRectangle(setup, GetIndices().data(), out);
}

}  // namespace zel
