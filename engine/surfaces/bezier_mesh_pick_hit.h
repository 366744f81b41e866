#pragma once

#include <cstdint>

#include "engine/scene/pick_hit.h"

namespace zel {

class BezierMesh;

// A hit of a pick ray on a Bezier mesh: the patch, the triangle counted from that patch's first
// triangle, and the barycentric weights of the hit point with respect to its corners.
class BezierMeshPickHit : public PickHit {
 public:
  BezierMeshPickHit(BezierMesh* mesh, float t, int32_t patch, int32_t triangle, float b0,
                    float b1, float b2);
  ~BezierMeshPickHit() override;

  int32_t GetPatch() const { return m_patch; }
  int32_t GetTriangle() const { return m_triangle; }
  float GetB0() const { return m_b0; }
  float GetB1() const { return m_b1; }
  float GetB2() const { return m_b2; }

 private:
  int32_t m_patch;
  int32_t m_triangle;
  float m_b0;
  float m_b1;
  float m_b2;
};

}  // namespace zel
