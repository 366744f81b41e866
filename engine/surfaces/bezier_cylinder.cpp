/*
 * Shared code of the ruled patches between two curves: stream registration, the one stored field
 * (the cylinder level), the text tree, and the counts and triangle grid of a tessellation.
 * SetUpCorners fills a CylinderSetup with both levels, the control indices of the four corners and
 * the first derivatives there. The degree classes BezierCylinder2 and BezierCylinder3 add their
 * higher derivatives to that setup and hand it to TessellateCylinder.
 */
#include "engine/surfaces/bezier_cylinder.h"

#include "engine/foundation/factory_map.h"
#include "engine/foundation/link_record.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/surfaces/bezier_arithmetic.h"
#include "engine/surfaces/cylinder_subdivision.h"
#include "engine/surfaces/grid_indices.h"

namespace zel {

const TypeRecord BezierCylinder::TYPE("BezierCylinder", &BezierPatch::TYPE);

bool BezierCylinder::RegisterStreamFactory() {
  // This name is registered with CreateNothingFromStream, while the degree classes register their
  // own names with stream constructors. The returned false only initialises the flag declared in
  // the header.
  FactoryMap::Register("ZelBezierCylinder", FactoryEntry{&CreateNothingFromStream, &CreateNothing});
  return false;
}

BezierCylinder::BezierCylinder() = default;

BezierCylinder::BezierCylinder(int32_t degree, std::vector<int32_t> indices)
    : BezierPatchFamily(degree, std::move(indices)) {}

BezierCylinder::~BezierCylinder() = default;

// Load and Save both run this one field list, so a field added here is read and written in the
// same order.
template <class Fields>
void BezierCylinder::StreamFields(Fields& f) {
  f.Value(m_cylinder_level);
}

void BezierCylinder::Load(SceneStream& stream, LinkRecord& record) {
  BezierPatch::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
}

void BezierCylinder::Save(SceneStream& stream) {
  BezierPatch::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

int32_t BezierCylinder::GetDiskSize() const {
  return BezierPatch::GetDiskSize() + FieldSizer::Of(*this);
}

// The 4 bytes of m_cylinder_level on top of the patch.
int32_t BezierCylinder::GetMemorySize() const { return BezierPatch::GetMemorySize() + 4; }

std::unique_ptr<TextTree> BezierCylinder::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<BezierCylinder>, TYPE);
  auto tree = std::make_unique<TextTree>(2, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetString(1, FormatInt(m_cylinder_level, "cyln level ="));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<BezierPatch>,
                                            BezierPatch::TYPE));
  return tree;
}

int32_t BezierCylinder::GetPatchType() const { return CYLINDER; }

bool BezierCylinder::Counts(int32_t level, int64_t& vertices, int64_t& triangles) const {
  // Both levels must lie in 0..MAX_LEVEL before they are used as shifts. For example, level 2 and
  // cylinder level 1 give b = 4 and cc = 2, so 3 x 5 = 15 vertices and 2 x 2 x 4 = 16 triangles.
  if (level < 0 || level > MAX_LEVEL) return false;
  if (m_cylinder_level < 0 || m_cylinder_level > MAX_LEVEL) return false;
  const int64_t b = int64_t{1} << level;
  const int64_t cc = int64_t{1} << m_cylinder_level;
  vertices = (cc + 1) * (b + 1);
  triangles = 2 * cc * b;
  return CountsFit(vertices, triangles);
}

void BezierCylinder::WriteTriangles(int32_t* out, int32_t level, int32_t first_vertex) const {
  // Uses the same cc and b as Counts, so the index list covers exactly the counted triangles.
  bezier::WriteGridTriangles(out, 1 << m_cylinder_level, 1 << level, first_vertex);
}

void BezierCylinder::SetUpCorners(int32_t level, int32_t degree, const Vector3f* control_positions,
                                  bezier::CylinderSetup& setup) const {
  using bezier::Difference;
  // Local control numbers go through ControlIndex into the shared control positions.
  auto p = [&](int32_t k) { return control_positions[ControlIndex(k)]; };
  const float n = static_cast<float>(degree);
  const int32_t a_end = degree;
  const int32_t b_start = degree + 1;
  const int32_t b_end = 2 * degree + 1;
  setup.level = level;
  setup.cylinder_level = m_cylinder_level;
  // Corners 0 and 1 are the starts of curves A and B, corners 2 and 3 their ends. For degree 3
  // that gives control points 0, 4, 3 and 7.
  setup.corner_points[0] = 0;
  setup.corner_points[1] = b_start;
  setup.corner_points[2] = a_end;
  setup.corner_points[3] = b_end;
  // Corners 0 and R start curves A and B, t and R + t end them; V runs from A to B.
  setup.u[0] = Difference(p(0), p(1), n);
  // The rung from A to B is scaled by the degree n, the same as the tangents along the curves.
  setup.v[0] = Difference(p(0), p(b_start), n);
  setup.u[1] = Difference(p(b_start), p(b_start + 1), n);
  // Both corners at one end share one rung, so they get the same v.
  setup.v[1] = setup.v[0];
  setup.u[2] = Difference(p(a_end - 1), p(a_end), n);
  setup.v[2] = Difference(p(a_end), p(b_end), n);
  setup.u[3] = Difference(p(b_end - 1), p(b_end), n);
  setup.v[3] = setup.v[2];
}

}  // namespace zel
