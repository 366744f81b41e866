#pragma once

#include "engine/foundation/pointer.h"

namespace zel {

class Spatial;

// One hit of a pick ray: the object met and the ray parameter (hit point = origin + T x
// direction). Not a scene object: the caller of Spatial::Pick owns the records it gets back and
// deletes them through the virtual destructor; a record keeps its object alive until then.
class PickHit {
 public:
  PickHit(Spatial* object, float t);
  PickHit(const PickHit&) = delete;
  PickHit& operator=(const PickHit&) = delete;
  virtual ~PickHit();

  Spatial* GetObject() const { return m_object.Get(); }
  float GetT() const { return m_t; }

 private:
  Pointer<Spatial> m_object;
  float m_t;
};

}  // namespace zel
