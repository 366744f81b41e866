/*
 * Builds the mesh field and draws it two ways, so the two can be compared: DrawSceneFrame goes
 * through the scene renderer as the player does, and DrawFieldBare makes the fewest calls that put
 * the same triangles on screen. MakeMeshField makes every mesh with MakeSquare, updates world and
 * render states, then sets each mesh's material by hand.
 */
#include "tests/scene_plugin/mesh_field_fixture.h"

#include <GL/glew.h>

#include <cmath>

#include "engine/effects/effect_model.h"
#include "engine/foundation/host_context.h"
#include "engine/foundation/host_context_scope.h"
#include "engine/foundation/matrix4f.h"
#include "engine/scene/material_state.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "plugins/scene/opengl_renderer.h"

namespace scene_plugin_test {

// Two triangles, 0-1-2 and 0-2-3, both counter-clockwise seen from +z, the way every normal
// points.
zel::Pointer<zel::TriMesh> MakeSquare(float side) {
  zel::Pointer<zel::SmartVector3fDataContainer> vertices = new zel::SmartVector3fDataContainer(4);
  zel::Pointer<zel::SmartVector3fDataContainer> normals = new zel::SmartVector3fDataContainer(4);
  const zel::Vector3f corners[4] = {{0, 0, 0}, {side, 0, 0}, {side, side, 0}, {0, side, 0}};
  for (int32_t i = 0; i < 4; ++i) {
    vertices->Set(i, corners[i]);
    normals->Set(i, zel::Vector3f(0, 0, 1));
  }
  zel::Pointer<zel::SmartIntDataContainer> indices = new zel::SmartIntDataContainer(6);
  indices->Elements() = {0, 1, 2, 0, 2, 3};
  zel::Pointer<zel::TriMesh> mesh = new zel::TriMesh(
      4, vertices.Get(), normals.Get(), nullptr, nullptr, 2, indices.Get(), nullptr, nullptr,
      nullptr, nullptr, nullptr, nullptr, nullptr);
  mesh->AttachEffectState(new zel::EffectModel());
  mesh->SelectBufferUsage();
  return mesh;
}

MeshField MakeMeshField(int32_t node_count, int32_t meshes_per_node) {
  MeshField field;
  const int32_t total = node_count * meshes_per_node;
  // Example: 10 nodes of 3 meshes give 30, so columns is ceil(5.48) = 6, cell is 2/6 ≈ 0.333 and
  // the squares have side ≈ 0.167. Mesh 7 sits at column 1, row 1, from (-0.667, -0.667). Since
  // columns squared is at least total, the rows never outnumber the columns and the grid stays
  // within -1..1.
  field.columns = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(total))));
  const float cell = 2.0f / static_cast<float>(field.columns);
  field.root = new zel::Node();
  field.camera = new zel::Camera();
  std::vector<zel::Pointer<zel::MaterialState>> materials;
  for (int32_t n = 0; n < node_count; ++n) {
    zel::Pointer<zel::Node> node = new zel::Node();
    zel::Pointer<zel::MaterialState> material = new zel::MaterialState();
    material->Diffuse = zel::ColorRGB(static_cast<float>(n % 7) / 7.0f, 0.5f, 0.25f);
    materials.push_back(material);
    for (int32_t m = 0; m < meshes_per_node; ++m) {
      const int32_t index = n * meshes_per_node + m;
      zel::Pointer<zel::TriMesh> mesh = MakeSquare(cell * 0.5f);
      mesh->SetLocalTranslate({-1.0f + cell * static_cast<float>(index % field.columns),
                               -1.0f + cell * static_cast<float>(index / field.columns), 0.0f});
      node->SetChild(m, mesh.Get());
      field.meshes.push_back(mesh.Get());
    }
    field.root->SetChild(n, node.Get());
  }
  field.root->UpdateWorldState(0.0f);
  zel::Spatial::UpdateRenderStates(field.root.Get(), nullptr);
  // The materials are never attached to the nodes. They reach the meshes only through this write,
  // made after the update that fills the resolved states.
  for (int32_t index = 0; index < total; ++index) {
    field.meshes[static_cast<size_t>(index)]->GetResolvedStates()[zel::RenderState::MATERIAL] =
        materials[static_cast<size_t>(index / meshes_per_node)].Get();
  }
  return field;
}

// Both matrices are reset first so nothing from earlier drawing carries over. The scene is drawn
// only when BeginScene succeeds, while the closing calls run either way. The camera is cleared at
// the end so the renderer keeps no pointer to it between frames.
void DrawSceneFrame(zel::OpenGLRenderer& renderer, zel::Spatial& root, zel::Camera& camera) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  zel::HostContext frame(zel::HostContextMode::FRAME);
  zel::HostContextScope scope(frame);
  renderer.SetCamera(&camera);
  renderer.BeginStateTracking();
  renderer.EnableVertexArray();
  renderer.SetOverrideState(false);
  renderer.RestoreDefaultStates();
  if (renderer.BeginScene()) {
    renderer.DrawScene(&root);
    renderer.EndScene();
  }
  renderer.DisableShaders();
  renderer.EndStateTracking();
  renderer.SetCamera(nullptr);
}

void DrawFieldFrame(zel::OpenGLRenderer& renderer, const MeshField& field) {
  DrawSceneFrame(renderer, *field.root, *field.camera);
}

void DrawFieldBare(const MeshField& field) {
  glMatrixMode(GL_MODELVIEW);
  for (zel::TriMesh* mesh : field.meshes) {
    // The render transform is transposed into the column-by-column order glMultMatrixf reads. Six
    // GL_UNSIGNED_INT indices are the two triangles of MakeSquare, and the push and pop leave the
    // caller's modelview as it was.
    const zel::Matrix4f world = zel::Matrix4f::Transpose(mesh->GetRenderTransform());
    glPushMatrix();
    glMultMatrixf(world.Data());
    glVertexPointer(3, GL_FLOAT, 0, mesh->GetVertexContainer()->GetData());
    glNormalPointer(GL_FLOAT, 0, mesh->GetNormalContainer()->GetData());
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, mesh->GetIndexContainer()->GetData());
    glPopMatrix();
  }
}

}  // namespace scene_plugin_test
