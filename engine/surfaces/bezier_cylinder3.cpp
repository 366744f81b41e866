/*
 * Tessellates the ruled patch between two cubic curves. Above level 0 it adds the second
 * u-derivatives at all four corners to the shared corner setup, and, when normals are requested,
 * the third derivative of each curve. It then hands the whole setup to TessellateCylinder.
 */
#include "engine/surfaces/bezier_cylinder3.h"

#include "engine/foundation/factory_map.h"
#include "engine/surfaces/bezier_arithmetic.h"
#include "engine/surfaces/cylinder_subdivision.h"

namespace zel {

const TypeRecord BezierCylinder3::TYPE("BezierCylinder3", &BezierCylinder::TYPE);

bool BezierCylinder3::RegisterStreamFactory() {
  FactoryMap::Register("ZelBezierCylinder3", FactoryEntry{&CreateFromStreamOf<BezierCylinder3>, &CreateNothing});
  return false;
}

namespace {

// Second u-derivatives at I0 and I2 (curve A) and I1 and I3 (curve B).
template <class T, class Control>
void CurveTerms(const Control& f, bezier::CylinderTerms<T>& terms) {
  using bezier::SecondDifference;
  // The factor 6 is 3 x 2 for a cubic. The second derivative changes along a cubic, so the start
  // of each curve uses its points 0 to 2 and the end uses points 1 to 3.
  terms.uu[0] = SecondDifference(f(0), f(1), f(2), 6.0f);
  terms.uu[1] = SecondDifference(f(4), f(5), f(6), 6.0f);
  terms.uu[2] = SecondDifference(f(1), f(2), f(3), 6.0f);
  terms.uu[3] = SecondDifference(f(5), f(6), f(7), 6.0f);
}

}  // namespace

void BezierCylinder3::Write(int32_t level, const PatchOutput& out) const {
  auto p = [&](int k) { return out.control_positions[ControlIndex(k)]; };
  bezier::CylinderSetup setup;
  SetUpCorners(level, DEGREE, out.control_positions, setup);
  if (level > 0) {
    CurveTerms<Vector3f>(p, setup.positions);
    // The third derivative, (d - 3c + 3b - a) x 6, is constant along a curve and is computed only
    // when normals are written.
    if (out.normals) {
      setup.uuu[0] = bezier::ThirdDifference(p(0), p(1), p(2), p(3), 6.0f);
      setup.uuu[1] = bezier::ThirdDifference(p(4), p(5), p(6), p(7), 6.0f);
    }
    AttributeTerms(out, [](const auto& f, auto& into) { CurveTerms(f, into); }, setup);
  }
  bezier::TessellateCylinder(setup, GetIndices().data(), out);
}

}  // namespace zel
