#include "engine/effects/held_vertices.h"

#include <algorithm>

#include "engine/scene/smart_vector3f_data_container.h"

namespace zel {

int32_t HeldVertexCount(const TriMesh& mesh) {
  const SmartVector3fDataContainer* vertices = mesh.GetVertexContainer();
  if (!vertices || !mesh.GetVertices()) return 0;
  return std::max(0, std::min(mesh.GetVertexQuantity(), vertices->GetQuantity()));
}

}  // namespace zel
