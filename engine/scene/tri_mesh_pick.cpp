// Ray picking of triangle meshes.

#include <algorithm>

#include "engine/scene/tri_mesh.h"
#include "engine/scene/tri_mesh_pick_hit.h"

namespace zel {

namespace {

// Below this the ray runs parallel to the triangle's plane.
constexpr float kParallelTolerance = 1e-6f;

}  // namespace

bool TriMesh::TestRayTriangle(const Vector3f& origin, const Vector3f& direction, const Vector3f& v0,
                              const Vector3f& v1, const Vector3f& v2, float& t, float& b0,
                              float& b1, float& b2) {
  const Vector3f e1 = Vector3f::Subtract(v1, v0);
  const Vector3f e2 = Vector3f::Subtract(v2, v0);
  const Vector3f normal = Vector3f::Cross(e1, e2);
  float det = Vector3f::Dot(direction, normal);
  float sign = 0.0f;
  if (det > kParallelTolerance) {
    sign = 1.0f;
  } else if (det < -kParallelTolerance) {
    sign = -1.0f;
    det = -det;
  } else {
    return false;
  }
  const Vector3f q = Vector3f::Subtract(origin, v0);
  const float u = sign * Vector3f::Dot(direction, Vector3f::Cross(q, e2));
  if (u < 0.0f) return false;
  const float v = sign * Vector3f::Dot(direction, Vector3f::Cross(e1, q));
  if (v < 0.0f) return false;
  if (u + v > det) return false;
  const float w = -sign * Vector3f::Dot(q, normal);
  if (w < 0.0f) return false;
  t = w / det;
  b1 = u / det;
  b2 = v / det;
  b0 = 1.0f - b1 - b2;
  return true;
}

void TriMesh::Pick(const Vector3f& origin, const Vector3f& direction,
                   std::vector<std::unique_ptr<PickHit>>& hits) {
  if (m_primitive_type != TRIANGLES && m_primitive_type != TRIANGLE_STRIP) return;
  if (m_triangle_quantity <= 0) return;
  SmartVector3fDataContainer* vertices = GetVertexContainer();
  if (!vertices || !m_indices) return;
  // The triangles are where they are drawn: under the render transform, which may scale each
  // axis differently.
  Vector3f model_origin, model_direction;
  if (!GetModelRay(origin, direction, model_origin, model_direction)) return;
  // Corners are only looked at up to the vertex quantity and the positions really held.
  const int32_t vertex_count = std::min(GetVertexQuantity(), vertices->GetQuantity());
  for (int32_t i = 0; i < m_triangle_quantity; ++i) {
    int32_t c0 = 0, c1 = 0, c2 = 0;
    // An index container shorter than the triangles, or a corner outside the vertices, ends
    // the test; hits found so far stay.
    if (!GetTriangleIndices(i, c0, c1, c2)) return;
    if (c0 < 0 || c0 >= vertex_count || c1 < 0 || c1 >= vertex_count || c2 < 0 ||
        c2 >= vertex_count) {
      return;
    }
    float t = 0.0f, b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
    if (TestRayTriangle(model_origin, model_direction, *vertices->At(c0), *vertices->At(c1),
                        *vertices->At(c2), t, b0, b1, b2)) {
      hits.push_back(std::make_unique<TriMeshPickHit>(this, t, i, b0, b1, b2));
    }
  }
}

}  // namespace zel
