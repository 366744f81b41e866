/*
 * Builds a pick hit on a Bezier mesh: PickHit keeps the mesh and ray parameter, this object the
 * patch, local triangle and barycentric weights.
 */
#include "engine/surfaces/bezier_mesh_pick_hit.h"

#include "engine/surfaces/bezier_mesh.h"

namespace zel {

BezierMeshPickHit::BezierMeshPickHit(BezierMesh* mesh, float t, int32_t patch, int32_t triangle,
                                     float b0, float b1, float b2)
    : PickHit(mesh, t), m_patch(patch), m_triangle(triangle), m_b0(b0), m_b1(b1), m_b2(b2) {}

BezierMeshPickHit::~BezierMeshPickHit() = default;

}  // namespace zel
