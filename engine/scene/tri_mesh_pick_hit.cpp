/*
 * Builds a pick hit on one triangle: PickHit keeps the mesh and the ray parameter, and this class
 * keeps the index and the three weights as given.
 */
#include "engine/scene/tri_mesh_pick_hit.h"

#include "engine/scene/tri_mesh.h"

namespace zel {

TriMeshPickHit::TriMeshPickHit(TriMesh* mesh, float t, int32_t triangle, float b0, float b1,
                               float b2)
    : PickHit(mesh, t), m_triangle(triangle), m_b0(b0), m_b1(b1), m_b2(b2) {}

TriMeshPickHit::~TriMeshPickHit() = default;

}  // namespace zel
