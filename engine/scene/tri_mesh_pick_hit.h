#pragma once

#include <cstdint>

#include "engine/scene/pick_hit.h"

namespace zel {

class TriMesh;

// A hit of a pick ray on one triangle of a mesh: the triangle's index and the barycentric
// weights of the hit point with respect to its corners (b0 + b1 + b2 = 1).
class TriMeshPickHit : public PickHit {
 public:
  TriMeshPickHit(TriMesh* mesh, float t, int32_t triangle, float b0, float b1, float b2);
  ~TriMeshPickHit() override;

  int32_t GetTriangle() const { return m_triangle; }
  float GetB0() const { return m_b0; }
  float GetB1() const { return m_b1; }
  float GetB2() const { return m_b2; }

 private:
  int32_t m_triangle;
  float m_b0;
  float m_b1;
  float m_b2;
};

}  // namespace zel
