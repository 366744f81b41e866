/*
 * Builds vertex-only meshes: positions, and normals when given, are copied into fresh containers
 * and passed to a mesh with zero triangles and no index container. The faceted cube sends
 * twenty-four positions with matching normals through the same path.
 */
#include <cstdint>

#include "engine/scene/smart_vector3f_data_container.h"
#include "tests/effects/point_mesh.h"

namespace effects_test {

zel::Pointer<zel::TriMesh> MakePointMesh(const std::vector<zel::Vector3f>& positions,
                                         const std::vector<zel::Vector3f>& normals) {
  const auto count = static_cast<int32_t>(positions.size());
  auto* vertices = new zel::SmartVector3fDataContainer(count);
  for (int32_t i = 0; i < count; ++i) *vertices->At(i) = positions[i];
  zel::SmartVector3fDataContainer* normal_container = nullptr;
  // Normals are read by position index, so a non-empty list needs at least as many entries as
  // there are positions.
  if (!normals.empty()) {
    normal_container = new zel::SmartVector3fDataContainer(count);
    for (int32_t i = 0; i < count; ++i) *normal_container->At(i) = normals[i];
  }
  return new zel::TriMesh(count, vertices, normal_container, nullptr, nullptr, 0, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

zel::Pointer<zel::TriMesh> MakeFacetedCube(float h) {
  std::vector<zel::Vector3f> positions;
  std::vector<zel::Vector3f> normals;
  for (int axis = 0; axis < 3; ++axis) {
    for (float side : {-1.0f, 1.0f}) {
      for (float a : {-h, h}) {
        for (float b : {-h, h}) {
          float p[3];
          float n[3] = {0, 0, 0};
          // The fixed axis carries the face: for example, axis 0 with side -1 gives x = -h and
          // normal (-1, 0, 0), while y and z run over the four corners.
          p[axis] = side * h;
          p[(axis + 1) % 3] = a;
          p[(axis + 2) % 3] = b;
          n[axis] = side;
          positions.push_back({p[0], p[1], p[2]});
          normals.push_back({n[0], n[1], n[2]});
        }
      }
    }
  }
  return MakePointMesh(positions, normals);
}

}  // namespace effects_test
