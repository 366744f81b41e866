/*
 * Tessellates the ruled patch between two quadratic curves. It starts from the shared corner setup
 * and, above level 0, adds the second u-derivatives of the positions and of each attribute.
 * TessellateCylinder then writes the vertices.
 */
#include "engine/surfaces/bezier_cylinder2.h"

#include "engine/foundation/factory_map.h"
#include "engine/surfaces/bezier_arithmetic.h"
#include "engine/surfaces/cylinder_subdivision.h"

namespace zel {

const TypeRecord BezierCylinder2::TYPE("BezierCylinder2", &BezierCylinder::TYPE);

bool BezierCylinder2::RegisterStreamFactory() {
  FactoryMap::Register("ZelBezierCylinder2", FactoryEntry{&CreateFromStreamOf<BezierCylinder2>, &CreateNothing});
  return false;
}

namespace {

// Second u-derivatives at I0 and I2 (curve A) and I1 and I3 (curve B).
template <class T, class Control>
void CurveTerms(const Control& f, bezier::CylinderTerms<T>& terms) {
  using bezier::SecondDifference;
  // 2(f0 - 2 f1 + f2) is the constant second derivative of a quadratic, so both ends of a curve
  // take the same value.
  const T a = SecondDifference(f(0), f(1), f(2), 2.0f);
  const T b = SecondDifference(f(3), f(4), f(5), 2.0f);
  terms.uu[0] = a;
  terms.uu[1] = b;
  terms.uu[2] = a;
  terms.uu[3] = b;
}

}  // namespace

void BezierCylinder2::Write(int32_t level, const PatchOutput& out) const {
  auto p = [&](int k) { return out.control_positions[ControlIndex(k)]; };
  bezier::CylinderSetup setup;
  SetUpCorners(level, DEGREE, out.control_positions, setup);
  // At level 0 only the corners are written, so no midpoint terms are needed.
  if (level > 0) {
    CurveTerms<Vector3f>(p, setup.positions);
    // The curve rule is passed as a generic lambda, so it can be instantiated for each attribute
    // type.
    AttributeTerms(out, [](const auto& f, auto& into) { CurveTerms(f, into); }, setup);
  }
  bezier::TessellateCylinder(setup, GetIndices().data(), out);
}

}  // namespace zel
