#include "engine/surfaces/bezier_rectangle3.h"

#include "engine/foundation/factory_map.h"
#include "engine/surfaces/bezier_arithmetic.h"
#include "engine/surfaces/rectangle_subdivision.h"

namespace zel {

const TypeRecord BezierRectangle3::TYPE("BezierRectangle3", &BezierRectangle::TYPE);

bool BezierRectangle3::RegisterStreamFactory() {
  FactoryMap::Register("ZelBezierRectangle3", FactoryEntry{&CreateFromStreamOf<BezierRectangle3>, &CreateNothing});
  return false;
}

namespace {

// ((((a + b) + c) + d) - (S + S) + e * 4) * 36 over the 3 x 3 sub-net whose first point is
// (row r, column c): the mixed fourth derivative at a corner.
template <class T, class Control>
T MixedFourth(const Control& f, int r, int c) {
  using bezier::Add;
  using bezier::Mul;
  using bezier::Sub;
  auto q = [&](int dr, int dc) { return f((r + dr) * 4 + c + dc); };
  const T corners = Add(Add(Add(q(0, 0), q(0, 2)), q(2, 0)), q(2, 2));
  const T edges = Add(Add(Add(q(0, 1), q(1, 0)), q(1, 2)), q(2, 1));
  return Mul(Add(Sub(corners, Add(edges, edges)), Mul(q(1, 1), 4.0f)), 36.0f);
}

// First net point (row, column) of each corner's sub-nets: I0 (0, 0), I1 (0, 1), I2 (1, 0),
// I3 (1, 1) in (u, v).
constexpr int kSubNetRow[4] = {0, 1, 0, 1};
constexpr int kSubNetColumn[4] = {0, 0, 1, 1};

template <class T, class Control>
void CubicTerms(const Control& f, bezier::RectangleTerms<T>& terms) {
  using bezier::SecondDifference;
  auto q = [&](int r, int c) { return f(4 * r + c); };
  for (int k = 0; k < 4; ++k) {
    // The corner's row (v = 0 or 1) and column (u = 0 or 1) of the net.
    const int r = kSubNetRow[k] * 3;
    const int c = kSubNetColumn[k] * 3;
    terms.uu[k] = c == 0 ? SecondDifference(q(r, 0), q(r, 1), q(r, 2), 6.0f)
                         : SecondDifference(q(r, 1), q(r, 2), q(r, 3), 6.0f);
    terms.vv[k] = r == 0 ? SecondDifference(q(0, c), q(1, c), q(2, c), 6.0f)
                         : SecondDifference(q(1, c), q(2, c), q(3, c), 6.0f);
    terms.uuvv[k] = MixedFourth<T>(f, kSubNetRow[k], kSubNetColumn[k]);
  }
}

// 36((Q(r,3) + Q(r+2,3) - Q(r,0) - Q(r+2,0)) + 2(Q(r+1,0) - Q(r+1,3))
//    + 3(Q(r,1) + Q(r+2,1) - Q(r,2) - Q(r+2,2)) + 6(Q(r+1,2) - Q(r+1,1))): the d5/du3dv2 of
// the rows r to r + 2 (with the net read transposed, the d5/du2dv3 of columns r to r + 2).
template <class Net>
Vector3f FifthDerivative(const Net& q, int r) {
  using bezier::Add;
  using bezier::Mul;
  using bezier::Sub;
  const Vector3f a = Sub(Sub(Add(q(r, 3), q(r + 2, 3)), q(r, 0)), q(r + 2, 0));
  const Vector3f b = Mul(Sub(q(r + 1, 0), q(r + 1, 3)), 2.0f);
  const Vector3f c = Mul(Sub(Sub(Add(q(r, 1), q(r + 2, 1)), q(r, 2)), q(r + 2, 2)), 3.0f);
  const Vector3f d = Mul(Sub(q(r + 1, 2), q(r + 1, 1)), 6.0f);
  return Mul(Add(Add(Add(a, b), c), d), 36.0f);
}

// 18((Q(r+1,c) - Q(r,c)) - 2(Q(r+1,c+1) - Q(r,c+1)) + (Q(r+1,c+2) - Q(r,c+2))): the second
// u-derivative of the row difference at rows r, r + 1 and columns c to c + 2.
template <class Net>
Vector3f TangentSecond(const Net& q, int r, int c) {
  return bezier::MixedDifference(q(r + 1, c), q(r + 1, c + 2), q(r, c), q(r, c + 2),
                                 q(r, c + 1), q(r + 1, c + 1), 18.0f);
}

}  // namespace

void BezierRectangle3::Write(int32_t level, const PatchOutput& out) const {
  using bezier::Difference;
  using bezier::ThirdDifference;
  auto p = [&](int k) { return out.control_positions[ControlIndex(k)]; };
  auto q = [&](int r, int c) { return p(4 * r + c); };
  auto qt = [&](int r, int c) { return p(4 * c + r); };
  bezier::RectangleSetup setup;
  setup.level = level;
  const int32_t corners[4] = {0, 12, 3, 15};
  for (int k = 0; k < 4; ++k) setup.corner_points[k] = corners[k];
  setup.u[0] = Difference(p(0), p(1), 3.0f);
  setup.v[0] = Difference(p(0), p(4), 3.0f);
  setup.u[1] = Difference(p(12), p(13), 3.0f);
  setup.v[1] = Difference(p(8), p(12), 3.0f);
  setup.u[2] = Difference(p(2), p(3), 3.0f);
  setup.v[2] = Difference(p(3), p(7), 3.0f);
  setup.u[3] = Difference(p(14), p(15), 3.0f);
  setup.v[3] = Difference(p(11), p(15), 3.0f);
  if (level > 0) {
    CubicTerms<Vector3f>(p, setup.positions);
    if (out.normals) {
      bezier::RectangleTangentTerms& tan = setup.tangents;
      tan.uuu[0] = ThirdDifference(q(0, 0), q(0, 1), q(0, 2), q(0, 3), 6.0f);
      tan.uuu[1] = ThirdDifference(q(3, 0), q(3, 1), q(3, 2), q(3, 3), 6.0f);
      tan.vvv[0] = ThirdDifference(q(0, 0), q(1, 0), q(2, 0), q(3, 0), 6.0f);
      tan.vvv[1] = ThirdDifference(q(0, 3), q(1, 3), q(2, 3), q(3, 3), 6.0f);
      tan.uuuvv[0] = FifthDerivative(q, 0);
      tan.uuuvv[1] = FifthDerivative(q, 1);
      tan.uuvvv[0] = FifthDerivative(qt, 0);
      tan.uuvvv[1] = FifthDerivative(qt, 1);
      // Corners I0 (0, 0), I1 (0, 1), I2 (1, 0), I3 (1, 1) in (u, v).
      const int rows[4] = {0, 2, 0, 2};
      const int columns[4] = {0, 0, 1, 1};
      for (int k = 0; k < 4; ++k) {
        tan.vuu[k] = TangentSecond(q, rows[k], columns[k]);
        // Read transposed, the same expression gives the second v-derivative of U.
        tan.uvv[k] = TangentSecond(qt, columns[k] * 2, rows[k] / 2);
      }
    }
    AttributeTerms(out, [](const auto& f, auto& into) { CubicTerms(f, into); }, setup);
  }
  bezier::TessellateRectangle(setup, GetIndices().data(), out);
}

}  // namespace zel
