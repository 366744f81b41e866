/*
 * Reads a mesh's positions and normals through its containers rather than its writable getters,
 * and limits the vertex count to what the container really holds.
 */
#include "engine/effects/held_vertices.h"

#include <algorithm>

#include "engine/scene/smart_vector3f_data_container.h"

namespace zel {

namespace {

const Vector3f* ReadElements(const SmartVector3fDataContainer* container) {
  return container && !container->IsEmpty() ? container->Elements().data() : nullptr;
}

}  // namespace

const Vector3f* ReadVertices(const TriMesh& mesh) { return ReadElements(mesh.GetVertexContainer()); }
const Vector3f* ReadNormals(const TriMesh& mesh) { return ReadElements(mesh.GetNormalContainer()); }

int32_t HeldVertexCount(const TriMesh& mesh) {
  const SmartVector3fDataContainer* vertices = mesh.GetVertexContainer();
  if (!ReadVertices(mesh)) return 0;
  // Takes the lower of the two quantities, floored at 0. A stored quantity of 100 with 80 held
  // gives 80.
  return std::max(0, std::min(mesh.GetVertexQuantity(), vertices->GetQuantity()));
}

}  // namespace zel
