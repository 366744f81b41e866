// Scene classes played from a document as the executable plays it: each case builds a small
// graph around one class, stores it as an import does, draws a frame through the player and
// reads back the pixels where the class must have done its part.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/effects/effect_model.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/quaternion.h"
#include "engine/scene/alpha_state.h"
#include "engine/scene/ambient_light.h"
#include "engine/scene/blending_state.h"
#include "engine/scene/bsp_node.h"
#include "engine/scene/bsp_tree.h"
#include "engine/scene/bump_map.h"
#include "engine/scene/camera.h"
#include "engine/scene/camera_node.h"
#include "engine/scene/camera_target_node.h"
#include "engine/scene/convex_region.h"
#include "engine/scene/convex_region_manager.h"
#include "engine/scene/cull_state.h"
#include "engine/scene/directional_light.h"
#include "engine/scene/gloss_map.h"
#include "engine/scene/light_node.h"
#include "engine/scene/light_state.h"
#include "engine/scene/material_state.h"
#include "engine/scene/node.h"
#include "engine/scene/pixel_shader.h"
#include "engine/scene/planar_reflection.h"
#include "engine/scene/polygon_offset_state.h"
#include "engine/scene/portal.h"
#include "engine/scene/shade_state.h"
#include "engine/scene/shader_const.h"
#include "engine/scene/shader_constants.h"
#include "engine/scene/smart_color_rgb_data_container.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/smart_vector2f_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "engine/scene/tri_mesh.h"
#include "engine/scene/vertex_shader.h"
#include "engine/scene/vertex_color_state.h"
#include "engine/scene/wireframe_state.h"
#include "engine/scene/zbuffer_state.h"
#include "engine/surfaces/bezier_cylinder2.h"
#include "engine/surfaces/bezier_cylinder3.h"
#include "engine/surfaces/bezier_mesh.h"
#include "engine/surfaces/bezier_rectangle2.h"
#include "engine/surfaces/bezier_triangle2.h"
#include "engine/surfaces/bezier_triangle3.h"
#include "plugins/scene/ulk_scene_importer.h"
#include "tests/platform/back_buffer_pixel.h"
#include "tests/scene/spatial_leaf.h"
#include "tests/scene_plugin/ulk_player_fixture.h"

using namespace ulk_player_fixture;

namespace {

using gl_test::Pixel;
using gl_test::read_back;
using zel::ColorRGB;
using zel::Vector3f;

const Pixel RED{255, 0, 0};
const Pixel GREEN{0, 255, 0};
const Pixel BLUE{0, 0, 255};

constexpr int kClassesLength = 100000;
// Pixels per scene unit at z = 0, seen from the fixture's camera.
constexpr float kPixelsPerUnit = 16.0f;

// Where the point (x, y, 0) lands in the frame, y from the bottom.
struct At {
  float x, y;
};
struct Probe {
  At at;
  Pixel expected;
};

// A rectangle from (x0, y0) to (x1, y1) at depth z facing the camera, its corners in the
// colours given (counter-clockwise from the lower left), with normals and texture coordinates,
// drawn by a model effect.
zel::TriMesh* rectangle(float x0, float y0, float x1, float y1, float z,
                        const std::vector<ColorRGB>& corners) {
  auto* vertices = new zel::SmartVector3fDataContainer(4);
  auto* normals = new zel::SmartVector3fDataContainer(4);
  auto* colors = new zel::SmartColorRGBDataContainer(4);
  auto* uv = new zel::SmartVector2fDataContainer(4);
  const Vector3f points[4] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
  const zel::Vector2f coordinates[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int32_t i = 0; i < 4; ++i) {
    vertices->Set(i, points[i]);
    normals->Set(i, Vector3f(0, 0, 1));
    colors->Set(i, corners[static_cast<size_t>(i) % corners.size()]);
    uv->Set(i, coordinates[i]);
  }
  auto* indices = new zel::SmartIntDataContainer(6);
  indices->Elements() = {0, 1, 2, 0, 2, 3};
  auto* mesh = new zel::TriMesh(4, vertices, normals, colors, uv, 2, indices, nullptr, nullptr,
                                nullptr, uv, nullptr, nullptr, nullptr);
  mesh->AttachEffectState(new zel::EffectModel());
  return mesh;
}

zel::TriMesh* rectangle(float x0, float y0, float x1, float y1, float z, const ColorRGB& c) {
  return rectangle(x0, y0, x1, y1, z, std::vector<ColorRGB>{c});
}

// The fixture's root and camera, the square taken out: slot 1 is the case's.
zel::Node* empty_scene() {
  SceneSetup setup;
  setup.model_effect = true;
  zel::Node* root = square_scene(setup);
  root->SetChild(1, nullptr);
  return root;
}

// A node holding the states, for the parts of a graph that need their own.
zel::Node* with_states(std::vector<zel::RenderState*> states, std::vector<zel::Spatial*> kids) {
  auto* node = new zel_test::StatesNode<zel::Node>();
  for (zel::RenderState* state : states) node->Attach(state);
  for (size_t i = 0; i < kids.size(); ++i) node->SetChild(static_cast<int32_t>(i), kids[i]);
  return node;
}

zel::ZBufferState* depth(bool on) {
  auto* state = new zel::ZBufferState();
  state->Enabled = on ? 1 : 0;
  state->Writable = on ? 1 : 0;
  state->Compare = zel::ZBufferState::LEQUAL;
  return state;
}

// The root with the state and the fixture's red square of half side 2.
zel::Node* square_with(zel::RenderState* state) {
  SceneSetup setup;
  setup.model_effect = true;
  setup.half_side = 2.0f;
  auto* root = static_cast<zel_test::StatesNode<zel::Node>*>(square_scene(setup));
  root->Attach(state);
  return root;
}

// A white light along -z and a material of the diffuse colour, nothing ambient.
std::vector<zel::RenderState*> lighting(zel::Light* light, const ColorRGB& diffuse) {
  auto* lights = new zel::LightState();
  lights->AttachLight(light);
  auto* material = new zel::MaterialState();
  material->Diffuse = diffuse;
  material->Ambient = ColorRGB(0, 0, 0);
  return {lights, material};
}

zel::DirectionalLight* white_light() {
  auto* light = new zel::DirectionalLight();
  light->SetDirection(Vector3f(0, 0, -1));
  light->SetDiffuse(ColorRGB(1, 1, 1));
  light->SetAmbient(ColorRGB(0, 0, 0));
  return light;
}

zel::Node* in_slot_1(zel::Spatial* child) {
  zel::Node* root = empty_scene();
  root->SetChild(1, child);
  return root;
}

// Bezier meshes: a flat net over [-2, 2] x [-2, 2] at z = 0, green, the patch over all of it.
zel::Node* bezier_scene(std::vector<Vector3f> net, zel::BezierPatch* patch) {
  auto* positions = new zel::SmartVector3fDataContainer();
  auto* colors = new zel::SmartColorRGBDataContainer();
  for (const Vector3f& p : net) {
    positions->Elements().push_back(p);
    colors->Elements().emplace_back(0.0f, 1.0f, 0.0f);
  }
  std::vector<zel::Pointer<zel::BezierPatch>> patches{patch};
  auto* mesh = new zel::BezierMesh(static_cast<int32_t>(net.size()), positions, false, colors,
                                   nullptr, std::move(patches));
  mesh->SetLevel(2);
  if (zel::TriMesh* inner = mesh->GetMesh()) inner->AttachEffectState(new zel::EffectModel());
  return in_slot_1(mesh);
}

std::vector<int32_t> order(int32_t count) {
  std::vector<int32_t> indices;
  for (int32_t i = 0; i < count; ++i) indices.push_back(i);
  return indices;
}

// A grid net of columns x rows over [-2, 2]^2, row by row.
std::vector<Vector3f> grid(int columns, int rows) {
  std::vector<Vector3f> net;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      net.emplace_back(-2.0f + 4.0f * c / (columns - 1), -2.0f + 4.0f * r / (rows - 1), 0.0f);
    }
  }
  return net;
}

// A triangle net of `degree` over the corners (-2, -2), (2, -2), (-2, 2): rows of growing t,
// each of growing s.
std::vector<Vector3f> triangle_net(int degree) {
  std::vector<Vector3f> net;
  for (int t = 0; t <= degree; ++t) {
    for (int s = 0; s <= degree - t; ++s) {
      net.emplace_back(-2.0f + 4.0f * s / degree, -2.0f + 4.0f * t / degree, 0.0f);
    }
  }
  return net;
}

// Inside the rectangle nets, away from the lower-left triangle, and outside both.
const std::vector<Probe> kRectangleProbes = {
    {{0, 0}, GREEN}, {{1.5f, 1.5f}, GREEN}, {{-1.5f, -1.5f}, GREEN}, {{3, 0}, BLUE}};
const std::vector<Probe> kTriangleProbes = {
    {{-1.5f, -1.5f}, GREEN}, {{-1, 0.5f}, GREEN}, {{1.5f, 1.5f}, BLUE}, {{3, 0}, BLUE}};

// Separating planes: red near the camera (z = 1) in the positive child, green far (z = -1) in
// the negative one, no depth test, so only the order of drawing decides what shows. A plain
// node draws its slots in order and would leave green on top.
template <class Bsp>
zel::Node* bsp_scene() {
  auto* bsp = new Bsp();
  bsp->SetModelPlane(zel::Plane(Vector3f(0, 0, 1), 0.0f));
  bsp->SetChild(Bsp::POSITIVE_CHILD, rectangle(-1, -1, 1, 1, 1, ColorRGB(1, 0, 0)));
  bsp->SetChild(Bsp::NEGATIVE_CHILD, rectangle(-1, -1, 3, 3, -1, ColorRGB(0, 1, 0)));
  return in_slot_1(with_states({depth(false)}, {bsp}));
}

// Two regions split by z = 0: the camera's (z > 0) holds a red rectangle off to the left and a
// portal in the plane; the far one a green rectangle at the centre, seen only through an open
// portal.
zel::Node* portal_scene(bool open) {
  auto* near_region = new zel::ConvexRegion();
  near_region->SetChild(zel::BspNode::THIRD_CHILD, rectangle(-3.5f, -1, -2.5f, 1, 1, ColorRGB(1, 0, 0)));
  auto* far_region = new zel::ConvexRegion();
  far_region->SetChild(zel::BspNode::THIRD_CHILD, rectangle(-1, -1, 1, 1, -1, ColorRGB(0, 1, 0)));
  auto* portal = new zel::Portal();
  portal->SetModelVertices({{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}});
  portal->SetAdjacentRegion(far_region);
  portal->SetOpen(open);
  near_region->AddPortal(portal);
  auto* manager = new zel::ConvexRegionManager();
  manager->SetModelPlane(zel::Plane(Vector3f(0, 0, 1), 0.0f));
  manager->SetChild(zel::BspNode::POSITIVE_CHILD, near_region);
  manager->SetChild(zel::BspNode::NEGATIVE_CHILD, far_region);
  return in_slot_1(manager);
}

// A green mirror over the left half, its reflection plane x = 0; a red rectangle to the right
// and behind, whose image shows half blended, and only inside the mirror.
zel::Node* reflection_scene() {
  zel::TriMesh* mirror = rectangle(-3, 0, 0, 2, 0, ColorRGB(0, 1, 0));
  zel::TriMesh* object = rectangle(0.5f, -1, 2, 1, -1, ColorRGB(1, 0, 0));
  auto* node = new zel::PlanarReflection();
  node->SetPlane(mirror);
  node->SetReflectedObject(object);
  node->Normal = {1, 0, 0};
  node->StencilValue = 1;
  node->Reflectance = 0.5f;
  zel::Node* root = in_slot_1(mirror);
  root->SetChild(2, object);
  root->SetChild(3, node);
  return root;
}

// Grey left, and right the bump pass with a light along the normal: its light vector (0, 0, 1)
// packed into colours; the second pass adds nothing.
zel::Node* bump_scene() {
  const ColorRGB grey{0.2f, 0.2f, 0.2f};
  zel::TriMesh* bumped = rectangle(0, -2, 2, 2, 0, grey);
  auto* node = new zel::BumpMap();
  node->SetObject(bumped);
  node->LightSource = white_light();
  node->Blending = new zel::BlendingState();
  node->Blending->SourceFactor = zel::BlendingState::ZERO;
  node->Blending->DestinationFactor = zel::BlendingState::ONE;
  zel::Node* root = in_slot_1(rectangle(-2, -2, 0, 2, 0, grey));
  root->SetChild(2, bumped);
  root->SetChild(3, node);
  return root;
}

// A fragment program that writes its first local parameter, given by a stored constant.
zel::Node* pixel_shader_scene() {
  const char* const program =
      "!!ARBfp1.0\n"
      "MOV result.color, program.local[0];\n"
      "END\n";
  auto* shader = new zel::PixelShader();
  shader->SetProgram(0, program);
  shader->SetVersion(0, 10);
  auto* constant = new zel::ShaderConst();
  constant->SetRegister(0);
  constant->SetSize(1);
  constant->SetType(zel::ShaderConst::STORED);
  const float value[4] = {0, 1, 0, 1};
  for (int i = 0; i < 4; ++i) constant->GetData()[i] = value[i];
  auto* constants = new zel::ShaderConstants();
  constants->AddConstant(constant);
  zel::TriMesh* mesh = rectangle(-2, -2, 2, 2, 0, ColorRGB(1, 0, 0));
  mesh->SetPixelShader(shader);
  mesh->SetPixelShaderConstants(constants);
  return in_slot_1(mesh);
}

// A vertex program placed by the renderer's modelview-projection constant (registers 0 to 3),
// which moves the rectangle by a stored offset (register 5) and colours it by another (4).
zel::Node* vertex_shader_scene() {
  const char* const program =
      "!!ARBvp1.0\n"
      "PARAM mvp[4] = { program.local[0..3] };\n"
      "TEMP p;\n"
      "ADD p, vertex.position, program.local[5];\n"
      "DP4 result.position.x, mvp[0], p;\n"
      "DP4 result.position.y, mvp[1], p;\n"
      "DP4 result.position.z, mvp[2], p;\n"
      "DP4 result.position.w, mvp[3], p;\n"
      "MOV result.color, program.local[4];\n"
      "END\n";
  auto* shader = new zel::VertexShader();
  shader->SetProgram(0, program);
  shader->SetVersion(0, 9);
  auto* constants = new zel::ShaderConstants();
  auto* matrix = new zel::ShaderConst();
  matrix->SetRegister(0);
  matrix->SetSize(4);
  matrix->SetType(zel::ShaderConst::MODELVIEW_PROJECTION_MATRIX);
  constants->AddConstant(matrix);
  const float stored[2][4] = {{0, 1, 0, 1}, {2, 0, 0, 0}};
  for (int32_t i = 0; i < 2; ++i) {
    auto* constant = new zel::ShaderConst();
    constant->SetRegister(4 + i);
    constant->SetSize(1);
    constant->SetType(zel::ShaderConst::STORED);
    for (int j = 0; j < 4; ++j) constant->GetData()[j] = stored[i][j];
    constants->AddConstant(constant);
  }
  zel::TriMesh* mesh = rectangle(-1, -1, 1, 1, 0, ColorRGB(1, 0, 0));
  mesh->SetVertexShader(shader);
  mesh->SetVertexShaderConstants(constants);
  return in_slot_1(mesh);
}

// A white light with a specular part, a material green in diffuse and red in specular, and the
// rectangle drawn only by the gloss map (it is force-culled where it hangs): the first pass
// draws the specular part alone, the second the rest through the map's blending.
zel::Node* gloss_map_scene(int32_t source, int32_t destination) {
  zel::DirectionalLight* light = white_light();
  light->SetSpecular(ColorRGB(1, 1, 1));
  std::vector<zel::RenderState*> states = lighting(light, ColorRGB(0, 1, 0));
  static_cast<zel::MaterialState*>(states[1])->Specular = ColorRGB(1, 0, 0);
  zel::TriMesh* mesh = rectangle(-2, -2, 2, 2, 0, ColorRGB(1, 1, 1));
  auto* gloss = new zel::GlossMap();
  gloss->SetObject(mesh);
  gloss->Blending = new zel::BlendingState();
  gloss->Blending->SourceFactor = source;
  gloss->Blending->DestinationFactor = destination;
  return in_slot_1(with_states(states, {mesh, gloss}));
}

// A light node carrying a free directional light, which shines along the node's -z axis:
// turned half round, it lights the back of the square.
zel::Node* light_node_scene(bool turned) {
  auto* light = white_light();
  auto* node = new zel::LightNode();
  node->SetLight(light);
  if (turned) {
    node->SetLocalRotate(zel::Quaternion::FromAxisAngle(3.14159265f, Vector3f(0, 1, 0)));
  }
  auto* square = rectangle(-2, -2, 2, 2, 0, ColorRGB(1, 1, 1));
  zel::Node* root = in_slot_1(with_states(lighting(light, ColorRGB(0, 1, 0)), {square}));
  root->SetChild(2, node);
  return root;
}

// Lit green by material, the vertices red: a vertex colour state takes them for the material.
zel::Node* vertex_color_scene(bool colour_material) {
  std::vector<zel::RenderState*> states = lighting(white_light(), ColorRGB(0, 1, 0));
  auto* vertex_colours = new zel::VertexColorState();
  vertex_colours->Enabled = colour_material ? 1 : 0;
  vertex_colours->Source = zel::VertexColorState::AMBIENT_AND_DIFFUSE;
  states.push_back(vertex_colours);
  return in_slot_1(with_states(states, {rectangle(-2, -2, 2, 2, 0, ColorRGB(1, 0, 0))}));
}

// Only the ambient light: the material's ambient part shows.
zel::Node* ambient_scene() {
  auto* light = new zel::AmbientLight();
  light->SetAmbient(ColorRGB(1, 1, 1));
  auto* lights = new zel::LightState();
  lights->AttachLight(light);
  auto* material = new zel::MaterialState();
  material->Diffuse = ColorRGB(0, 0, 0);
  material->Ambient = ColorRGB(0, 1, 0);
  return in_slot_1(with_states({lights, material}, {rectangle(-2, -2, 2, 2, 0, ColorRGB(1, 0, 0))}));
}

// Green first and red after in the same plane, depth LEQUAL: the later red wins unless the
// polygon offset pulls green toward the camera.
zel::Node* offset_scene(bool offset) {
  auto* state = new zel::PolygonOffsetState();
  state->FillEnabled = offset ? 1 : 0;
  zel::Node* green = with_states({state}, {rectangle(-2, -2, 2, 2, 0, ColorRGB(0, 1, 0))});
  return in_slot_1(with_states({depth(true)}, {green, rectangle(-2, -2, 2, 2, 0, ColorRGB(1, 0, 0))}));
}

// Corners red but the third green: flat shading paints each triangle in its last vertex's
// colour (green for 0-1-2, red for 0-2-3), smooth shading blends along the diagonal.
zel::Node* shade_scene(int32_t mode) {
  auto* state = new zel::ShadeState();
  state->Mode = mode;
  const ColorRGB red{1, 0, 0}, green{0, 1, 0};
  return in_slot_1(with_states({state}, {rectangle(-2, -2, 2, 2, 0, {red, red, green, red})}));
}

// Lit green, the left half by a material of alpha 0.2 and the right of 0.8, under an alpha
// test passing alpha above 0.5: the left half is discarded while the test is on.
zel::Node* alpha_scene(bool test) {
  auto* state = new zel::AlphaState();
  state->Test = test ? 1 : 0;
  state->Compare = zel::AlphaState::GREATER;
  state->Reference = 0.5f;
  auto half = [](float x0, float x1, float alpha) {
    auto* material = new zel::MaterialState();
    material->Diffuse = ColorRGB(0, 1, 0);
    material->Ambient = ColorRGB(0, 0, 0);
    material->Alpha = alpha;
    return with_states({material}, {rectangle(x0, -2, x1, 2, 0, ColorRGB(1, 0, 0))});
  };
  auto* lights = new zel::LightState();
  lights->AttachLight(white_light());
  return in_slot_1(with_states({lights, state}, {half(-2, 0, 0.2f), half(0, 2, 0.8f)}));
}

// A green square held at (3, 0, 0) by a camera target node that aims the fixture's camera,
// made a target camera, at it: the square lands in the frame's centre. Held by a plain node
// instead, the free camera shows it off to the right.
zel::Node* camera_target_scene(bool aimed) {
  zel::Node* root = empty_scene();
  zel::Node* holder = nullptr;
  if (aimed) {
    auto* camera = static_cast<zel::CameraNode*>(root->GetChild(0).Get())->GetCamera();
    camera->SetType(zel::Camera::TARGET);
    auto* aim = new zel::CameraTargetNode();
    aim->SetCamera(camera);
    holder = aim;
  } else {
    holder = new zel::Node();
  }
  holder->SetLocalTranslate(Vector3f(3, 0, 0));
  holder->SetChild(0, rectangle(-1, -1, 1, 1, 0, ColorRGB(0, 1, 0)));
  root->SetChild(1, holder);
  return root;
}

struct Case {
  const char* name;
  std::function<zel::Node*()> scene;
  std::vector<Probe> probes;
};

const Case kCases[] = {
    {"WireframeDrawsOnlyTheEdges",
     [] {
       auto* state = new zel::WireframeState();
       state->Enabled = 1;
       return square_with(state);
     },
     {{{1, -1}, BLUE}, {{-1, 1}, BLUE}, {{3, 0}, BLUE}}},
    {"CullStateWithClockwiseFrontCullsTheSquare",
     [] {
       auto* state = new zel::CullState();
       state->FrontFace = zel::CullState::CW;
       return square_with(state);
     },
     {{{0, 0}, BLUE}, {{1, -1}, BLUE}}},
    {"CullStateCullingFrontFacesCullsTheSquare",
     [] {
       auto* state = new zel::CullState();
       state->CullFace = zel::CullState::FRONT;
       return square_with(state);
     },
     {{{0, 0}, BLUE}}},
    {"CullStateCullingBackFacesKeepsTheSquare",
     [] { return square_with(new zel::CullState()); },
     {{{0, 0}, RED}, {{1, -1}, RED}}},
    {"FlatShadingTakesTheLastVertexColour",
     [] { return shade_scene(zel::ShadeState::FLAT); },
     {{{1.5f, -1.5f}, GREEN}, {{-1.5f, 1.5f}, RED}}},
    {"SmoothShadingBlendsTheVertexColours",
     [] { return shade_scene(zel::ShadeState::SMOOTH); },
     {{{0, 0}, Pixel{128, 128, 0}}}},
    {"PolygonOffsetPullsTheFaceForward", [] { return offset_scene(true); }, {{{0, 0}, GREEN}}},
    {"WithoutPolygonOffsetTheLaterFaceWins", [] { return offset_scene(false); }, {{{0, 0}, RED}}},
    {"VertexColorStateTakesTheVertexColoursForTheMaterial",
     [] { return vertex_color_scene(true); },
     {{{0, 0}, RED}}},
    {"DisabledVertexColorStateKeepsTheMaterial",
     [] { return vertex_color_scene(false); },
     {{{0, 0}, GREEN}}},
    {"AmbientLightShowsTheMaterialsAmbientPart", ambient_scene, {{{0, 0}, GREEN}, {{3, 0}, BLUE}}},
    {"LightNodeAimsItsLightAtTheSquare", [] { return light_node_scene(false); }, {{{0, 0}, GREEN}}},
    {"TurnedLightNodeLightsTheBack",
     [] { return light_node_scene(true); },
     {{{0, 0}, Pixel{0, 0, 0}}}},
    {"AlphaStateDiscardsFragmentsBelowTheReference",
     [] { return alpha_scene(true); },
     {{{-1, 0}, BLUE}, {{1, 0}, GREEN}}},
    {"DisabledAlphaStateKeepsEveryFragment",
     [] { return alpha_scene(false); },
     {{{-1, 0}, GREEN}, {{1, 0}, GREEN}}},
    {"CameraTargetNodeAimsTheCameraAtTheSquare",
     [] { return camera_target_scene(true); },
     {{{0, 0}, GREEN}, {{3, 0}, BLUE}}},
    {"UnaimedCameraShowsTheSquareOffCentre",
     [] { return camera_target_scene(false); },
     {{{0, 0}, BLUE}, {{3, 0}, GREEN}}},
    {"BspNodeDrawsTheFarSideFirst",
     bsp_scene<zel::BspNode>,
     {{{0, 0}, RED}, {{2, 2}, GREEN}, {{-2.5f, 0}, BLUE}}},
    {"BspTreeDrawsTheFarSideFirst", bsp_scene<zel::BspTree>, {{{0, 0}, RED}, {{2, 2}, GREEN}}},
    {"OpenPortalShowsTheRegionBehind",
     [] { return portal_scene(true); },
     {{{0, 0}, GREEN}, {{-3.75f, 0}, RED}}},
    {"ClosedPortalHidesTheRegionBehind",
     [] { return portal_scene(false); },
     {{{0, 0}, BLUE}, {{-3.75f, 0}, RED}}},
    {"PlanarReflectionShowsTheImageInsideTheMirror",
     reflection_scene,
     {{{1.2f, 0}, RED}, {{-1.2f, 0.5f}, Pixel{128, 128, 0}}, {{-1.2f, -0.5f}, BLUE},
      {{-1.2f, 1.6f}, GREEN}}},
    {"BumpMapLightsTheMeshAlongItsNormal",
     bump_scene,
     {{{-1, 0}, Pixel{51, 51, 51}}, {{1, 0}, Pixel{128, 128, 255}}}},
    {"PixelShaderWritesItsConstant", pixel_shader_scene, {{{0, 0}, GREEN}, {{3, 0}, BLUE}}},
    {"VertexShaderPlacesAndColoursTheMeshByItsConstants",
     vertex_shader_scene,
     {{{2, 0}, GREEN}, {{2.7f, 0.7f}, GREEN}, {{0, 0}, BLUE}, {{-0.5f, 0}, BLUE}}},
    {"GlossMapFirstPassDrawsTheSpecularPartAlone",
     [] { return gloss_map_scene(zel::BlendingState::ZERO, zel::BlendingState::ONE); },
     {{{0, 0}, RED}, {{3, 0}, BLUE}}},
    {"GlossMapSecondPassAddsTheRest",
     [] { return gloss_map_scene(zel::BlendingState::ONE, zel::BlendingState::ONE); },
     {{{0, 0}, Pixel{255, 255, 0}}, {{3, 0}, BLUE}}},
    {"BezierRectangle2", [] { return bezier_scene(grid(3, 3), new zel::BezierRectangle2(order(9))); },
     kRectangleProbes},
    {"BezierTriangle2",
     [] { return bezier_scene(triangle_net(2), new zel::BezierTriangle2(order(6))); },
     kTriangleProbes},
    {"BezierTriangle3",
     [] { return bezier_scene(triangle_net(3), new zel::BezierTriangle3(order(10))); },
     kTriangleProbes},
    {"BezierCylinder2",
     [] { return bezier_scene(grid(3, 2), new zel::BezierCylinder2(order(6))); },
     kRectangleProbes},
    {"BezierCylinder3",
     [] { return bezier_scene(grid(4, 2), new zel::BezierCylinder3(order(8))); },
     kRectangleProbes},
};

class DocumentClasses : public PlayerLayerTest, public ::testing::WithParamInterface<Case> {};

TEST_P(DocumentClasses, PlayedThroughThePlayer) {
  const Case& c = GetParam();
  zel::Pointer<zel::Node> root = c.scene();
  open(square_document(root.Get(), LayerSetup{}, kBackground, kClassesLength));
  ASSERT_NE(importer(), nullptr);
  ASSERT_TRUE(importer()->GetRoot());
  draw();
  for (const Probe& probe : c.probes) {
    const int x = kWidth / 2 + static_cast<int>(std::lround(probe.at.x * kPixelsPerUnit));
    const int y = kHeight / 2 + static_cast<int>(std::lround(probe.at.y * kPixelsPerUnit));
    const Pixel seen = read_back(x, y);
    SCOPED_TRACE(testing::Message() << "at (" << probe.at.x << ", " << probe.at.y << ") "
                                    << seen << " for " << probe.expected);
    EXPECT_NEAR(seen.r, probe.expected.r, 3);
    EXPECT_NEAR(seen.g, probe.expected.g, 3);
    EXPECT_NEAR(seen.b, probe.expected.b, 3);
  }
}

INSTANTIATE_TEST_SUITE_P(Classes, DocumentClasses, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
