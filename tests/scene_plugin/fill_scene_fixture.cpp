#include "tests/scene_plugin/fill_scene_fixture.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/effects/effect_metaballs.h"
#include "engine/effects/effect_model.h"
#include "engine/effects/effect_tcb_curve_field.h"
#include "engine/effects/effect_tex_displacement.h"
#include "engine/foundation/quaternion.h"
#include "engine/scene/node.h"
#include "engine/scene/smart_color_rgb_data_container.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "engine/scene/tri_mesh.h"
#include "engine/scene/vertex_shader.h"
#include "tests/scene_plugin/ulk_player_fixture.h"

namespace fill_scenes {

namespace {

constexpr int32_t kMeshSlot = 2;

// A mesh of one triangle through the first of the points and the last, listing every point:
// the points are what the effects read of it, and they bound what the effects draw, so that
// the mesh is never culled while they are in view. It draws nothing itself.
zel::TriMesh* marker_mesh(const std::vector<zel::Vector3f>& points) {
  const auto count = static_cast<int32_t>(points.size());
  auto* vertices = new zel::SmartVector3fDataContainer(count);
  for (int32_t i = 0; i < count; ++i) vertices->Set(i, points[static_cast<size_t>(i)]);
  auto* indices = new zel::SmartIntDataContainer(3);
  indices->Set(0, 0);
  indices->Set(1, count - 1);
  indices->Set(2, count - 1);
  return new zel::TriMesh(count, vertices, nullptr, nullptr, nullptr, 1, indices, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// The square scene of the set-up with `mesh` in its own slot.
zel::Node* with_mesh(const ulk_player_fixture::SceneSetup& setup, zel::Spatial* mesh) {
  zel::Node* root = ulk_player_fixture::square_scene(setup);
  root->SetChild(kMeshSlot, mesh);
  return root;
}

zel::Node* curve_field(float line_width) {
  // The curves run between the mesh's two points by way of two keys at the origin (a box of
  // no size): sampled at their four keys, from x = -1,000 to the middle of the view, a point,
  // and on to x = 1,000, on the view's horizontal axis.
  zel::TriMesh* line = marker_mesh({{-1000.0f, 0.0f, 0.0f}, {1000.0f, 0.0f, 0.0f}});
  auto* field = new zel::EffectTCBCurveField();
  zel::TCBCurveParameters& p = field->Parameters;
  p.Layout = 2;
  p.CurveCount = 262144;
  p.SegmentCount = 3;
  p.BoxSizeX = p.BoxSizeY = p.BoxSizeZ = 0.0f;
  p.SampleCount = 4;
  p.LineWidth = line_width;
  line->AttachEffectState(field);
  return with_mesh(ulk_player_fixture::SceneSetup{}, line);
}

zel::Node* curve_field_wide() { return curve_field(255.0f); }
zel::Node* curve_field_thin() { return curve_field(1.0f); }

zel::Node* grid_points() {
  zel::TriMesh* mesh = marker_mesh({{-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}});
  auto* balls = new zel::EffectMetaballs();
  const int32_t cells[3] = {128, 128, 62};
  for (int32_t axis = 0; axis < 3; ++axis) {
    balls->GridSize[axis] = 2.0f;
    balls->MaxResolution[axis] = balls->Resolution[axis] = cells[axis];
  }
  balls->DrawGridPoints = 1;
  mesh->AttachEffectState(balls);
  return with_mesh(ulk_player_fixture::SceneSetup{}, mesh);
}

zel::Node* displacements() {
  // The field's cells along its y axis, boxes 40 units high; turned a quarter about x, the
  // field's y goes toward the camera and its height down, and moved so that the boxes stand
  // from 45 to 5,165 units in front of the camera, centred on its view of 10 x 7.5 units.
  ulk_player_fixture::SceneSetup setup;
  setup.orthographic = true;
  setup.frustum_far = setup.clip_far = 6000.0f;
  zel::TriMesh* mesh = marker_mesh({{0.0f, -2560.0f, 0.0f}, {40.0f, 2560.0f, 40.0f}});
  const float half = std::sqrt(0.5f);
  mesh->SetLocalRotate(zel::Quaternion(half, half, 0.0f, 0.0f));
  mesh->SetLocalTranslate(zel::Vector3f(-20.0f, 20.0f, -2600.0f));
  for (int32_t i = 0; i < 204; ++i) {
    auto* field = new zel::EffectTexDisplacement();
    field->CellsX = 1;
    field->CellsY = 128;
    field->FieldSizeX = 40.0f;
    field->FieldSizeY = 40.0f * 128.0f;
    field->HeightScale = 0.0f;
    field->HeightOffset = 40.0f;
    mesh->AttachEffectState(field);
  }
  return with_mesh(setup, mesh);
}

zel::Node* metaballs() {
  // The orthographic view is 0.2 x 0.15 units (a field of view whose half tangent is 0.1 over
  // the camera's distance of 5); a cell is 0.32 units square, its middle 0.025 units right of
  // the view's, so that the diagonal splitting the surface's square in a cell leaves 3/8 of the
  // view on one side. The balls' field is the same at the four corners of each level of cells:
  // each ball rises above the iso level in the 0.24 units about it and the field falls back
  // below it between the balls.
  ulk_player_fixture::SceneSetup setup;
  setup.orthographic = true;
  setup.fov = static_cast<float>(2.0 * std::atan(0.1 / ulk_player_fixture::kCameraDistance) *
                                 180.0 / M_PI);
  zel::TriMesh* mesh = marker_mesh({{-0.16f, -0.16f, -6.4f}, {0.16f, 0.16f, 6.4f}});
  mesh->SetLocalTranslate(zel::Vector3f(0.025f, 0.0f, -10.0f));
  for (int32_t e = 0; e < 300; ++e) {
    auto* balls = new zel::EffectMetaballs();
    const float size[3] = {0.32f, 0.32f, 12.8f};
    const int32_t cells[3] = {1, 1, 128};
    for (int32_t axis = 0; axis < 3; ++axis) {
      balls->GridSize[axis] = size[axis];
      balls->MaxResolution[axis] = balls->Resolution[axis] = cells[axis];
    }
    balls->IsoLevel = 1.0f;
    for (int32_t b = 0; b < zel::EffectMetaballs::BALL_COUNT; ++b) {
      zel::EffectMetaballs::Ball& ball = balls->Balls[b];
      ball.Active = 1;
      ball.Radius = 0.32f;
      ball.Centre[2] = -5.6f + 1.6f * static_cast<float>(b);
    }
    mesh->AttachEffectState(balls);
  }
  return with_mesh(setup, mesh);
}

zel::Node* shared_triangles() {
  // One triangle covering the view at the square's depth, listed 2,000 times.
  auto* vertices = new zel::SmartVector3fDataContainer(3);
  vertices->Set(0, zel::Vector3f(-30.0f, -30.0f, 0.0f));
  vertices->Set(1, zel::Vector3f(30.0f, -30.0f, 0.0f));
  vertices->Set(2, zel::Vector3f(0.0f, 40.0f, 0.0f));
  auto* colors = new zel::SmartColorRGBDataContainer(3);
  for (int32_t k = 0; k < 3; ++k) colors->Set(k, zel::ColorRGB(0.0f, 1.0f, 0.0f));
  constexpr int32_t kTriangles = 2000;
  auto* indices = new zel::SmartIntDataContainer(3 * kTriangles);
  for (int32_t i = 0; i < 3 * kTriangles; ++i) indices->Set(i, i % 3);
  auto* group = new zel::Node();
  for (int32_t m = 0; m < 50; ++m) {
    auto* mesh = new zel::TriMesh(3, vertices, nullptr, colors, nullptr, kTriangles, indices,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    mesh->AttachEffectState(new zel::EffectModel());
    group->SetChild(m, mesh);
  }
  return with_mesh(ulk_player_fixture::SceneSetup{}, group);
}

// A nine-line vertex program that scales the stored positions by 10,000 before the modelview
// and projection.
zel::VertexShader* scaling_program() {
  auto* shader = new zel::VertexShader();
  shader->SetProgram(0,
                     "!!ARBvp1.0\n"
                     "PARAM mvp[4] = { state.matrix.mvp };\n"
                     "TEMP p;\n"
                     "MUL p, vertex.position, { 10000, 10000, 10000, 1 };\n"
                     "DP4 result.position.x, mvp[0], p;\n"
                     "DP4 result.position.y, mvp[1], p;\n"
                     "DP4 result.position.z, mvp[2], p;\n"
                     "DP4 result.position.w, mvp[3], p;\n"
                     "END\n");
  shader->SetVersion(0, 9);
  return shader;
}

// `meshes` meshes sharing one vertex program and one index container that lists a speck of
// 0.005 units at the square's depth `triangles` times, each mesh drawn by `effects` model
// effects: the program makes each speck a triangle covering the view.
zel::Node* scaled_specks(int32_t meshes, int32_t triangles, int32_t effects) {
  auto* vertices = new zel::SmartVector3fDataContainer(3);
  vertices->Set(0, zel::Vector3f(-0.0025f, -0.0025f, 0.0f));
  vertices->Set(1, zel::Vector3f(0.0025f, -0.0025f, 0.0f));
  vertices->Set(2, zel::Vector3f(0.0f, 0.0025f, 0.0f));
  auto* indices = new zel::SmartIntDataContainer(3 * triangles);
  for (int32_t i = 0; i < 3 * triangles; ++i) indices->Set(i, i % 3);
  zel::VertexShader* program = scaling_program();
  auto* group = new zel::Node();
  for (int32_t m = 0; m < meshes; ++m) {
    auto* mesh = new zel::TriMesh(3, vertices, nullptr, nullptr, nullptr, triangles, indices,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    mesh->SetVertexShader(program);
    for (int32_t e = 0; e < effects; ++e) mesh->AttachEffectState(new zel::EffectModel());
    group->SetChild(m, mesh);
  }
  return with_mesh(ulk_player_fixture::SceneSetup{}, group);
}

zel::Node* scaled_specks_10() { return scaled_specks(10, 2000, 1); }
zel::Node* scaled_specks_70() { return scaled_specks(70, 2000, 1); }
zel::Node* scaled_specks_effects() { return scaled_specks(1, 70, 2000); }

}  // namespace

const std::vector<Kind>& kinds() {
  static const std::vector<Kind> all = {{"fill_curve_field_wide", &curve_field_wide},
                                        {"fill_curve_field_thin", &curve_field_thin},
                                        {"fill_grid_points", &grid_points},
                                        {"fill_displacements", &displacements},
                                        {"fill_metaballs", &metaballs},
                                        {"fill_shared_triangles", &shared_triangles},
                                        {"fill_scaled_specks_10", &scaled_specks_10},
                                        {"fill_scaled_specks_70", &scaled_specks_70},
                                        {"fill_scaled_specks_effects", &scaled_specks_effects}};
  return all;
}

}  // namespace fill_scenes
