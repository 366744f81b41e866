/*
 * Fills four fixed red corner vertices and an index container holding exactly the given indices.
 * It then builds the mesh with the caller's primitive type, triangle count and vertex count.
 */
#include <cstddef>

#include "engine/scene/smart_color_rgb_data_container.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "tests/effects/quad_mesh.h"

namespace effects_test {

zel::Pointer<zel::TriMesh> MakeQuadMesh(int32_t primitive_type, int32_t triangle_quantity,
                                        const std::vector<int32_t>& indices,
                                        int32_t vertex_quantity) {
  const zel::Vector3f corners[4] = {
      {-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}};
  auto* vertices = new zel::SmartVector3fDataContainer(4);
  auto* colors = new zel::SmartColorRGBDataContainer(4);
  for (int32_t i = 0; i < 4; ++i) {
    *vertices->At(i) = corners[i];
    *colors->At(i) = zel::ColorRGB{1.0f, 0.0f, 0.0f};
  }
  // An empty index list gives a container of size zero.
  auto* index_container = new zel::SmartIntDataContainer(static_cast<int32_t>(indices.size()));
  for (size_t i = 0; i < indices.size(); ++i) {
    *index_container->At(static_cast<int32_t>(i)) = indices[i];
  }
  // vertex_quantity goes to the mesh as given, and it can differ from the four vertices that are
  // always stored.
  zel::Pointer<zel::TriMesh> mesh =
      new zel::TriMesh(vertex_quantity, vertices, nullptr, colors, nullptr, triangle_quantity,
                       index_container, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr);
  // The primitive type is not a constructor argument, so it is set on the finished mesh.
  mesh->SetPrimitiveType(primitive_type);
  return mesh;
}

}  // namespace effects_test
