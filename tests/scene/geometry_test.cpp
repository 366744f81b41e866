// The geometry part, through TriMesh (the smallest concrete geometry): model and world bounds,
// the data constructor, reallocation, buffer-usage choice, the stored record, drawing with
// and without resolved states, and the text tree.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/controller.h"
#include "engine/scene/node.h"
#include "engine/scene/pixel_shader.h"
#include "engine/scene/render_state_stack.h"
#include "engine/scene/shader_constants.h"
#include "engine/scene/tri_mesh.h"
#include "engine/scene/vertex_shader.h"
#include "engine/scene/wireframe_state.h"
#include "tests/foundation/stream_builder.h"
#include "tests/scene/recording_renderer.h"
#include "tests/scene/scene_test_util.h"
#include "tests/scene/test_controllers.h"

using namespace zel;
using zel_test::RecordingRenderer;
using zel_test::StreamBuilder;
using zel_test::TestController;

namespace {

// Stand-ins for the controllers that rewrite vertex data; the geometry knows them by key.
class SkinController : public Controller {
 public:
  static const TypeRecord TYPE;
  const TypeRecord& GetTypeRecord() const override { return TYPE; }
  bool Update(float) override { return true; }
};
const TypeRecord SkinController::TYPE("SkinController", &Controller::TYPE);

class MorphVantController : public Controller {
 public:
  static const TypeRecord TYPE;
  const TypeRecord& GetTypeRecord() const override { return TYPE; }
  bool Update(float) override { return true; }
};
const TypeRecord MorphVantController::TYPE("MorphVantController", &Controller::TYPE);

// Makes a container sized to the points and then overwrites its elements. The raw pointer is
// handed on for the mesh to hold.
SmartVector3fDataContainer* Positions(const std::vector<Vector3f>& points) {
  auto* c = new SmartVector3fDataContainer(static_cast<int32_t>(points.size()));
  c->Elements() = points;
  return c;
}

// The vertex quantity is the number of points and only the position slot is filled. Every other
// container, shader and count argument is null or 0.
TriMesh* MeshOf(const std::vector<Vector3f>& points) {
  return new TriMesh(static_cast<int32_t>(points.size()), Positions(points), nullptr, nullptr,
                     nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr);
}

}  // namespace

TEST(GeometryBound, ModelBoundsFromTheVertices) {
  struct Row {
    const char* name;
    std::vector<Vector3f> points;
    Vector3f centre;
    float radius;
  };
  // Bounds come from the box around the vertices. For two points the box is 0..2 in x, so the
  // centre is (1, 0, 0) and the radius 1. With no vertices the sphere is all zeros.
  const Row rows[] = {
      {"no vertices", {}, Vector3f(0, 0, 0), 0},
      {"two points", {Vector3f(0, 0, 0), Vector3f(2, 0, 0)}, Vector3f(1, 0, 0), 1},
      // Box (-1..3, 0..4, 1..1): centre (1, 2, 1); farthest corner at distance sqrt(8).
      {"three points",
       {Vector3f(-1, 0, 1), Vector3f(3, 4, 1), Vector3f(3, 0, 1)},
       Vector3f(1, 2, 1),
       2.8284271f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Pointer<TriMesh> mesh = MeshOf(row.points);
    zel_test::ExpectVectorNear(mesh->GetModelBound().Centre, row.centre);
    EXPECT_NEAR(mesh->GetModelBound().Radius, row.radius, 1e-5f);
  }
  // A stored quantity above the positions held does not reach past them.
  Pointer<TriMesh> mesh = MeshOf({Vector3f(0, 0, 0), Vector3f(2, 0, 0)});
  // With 1000 stored and only 2 positions held, the fit reads the two points alone: the radius
  // stays 1.
  mesh->SetVertexQuantity(1000);
  mesh->FitModelBound();
  EXPECT_NEAR(mesh->GetModelBound().Radius, 1.0f, 1e-6f);
  // With no position container the fit falls back to the default Sphere.
  mesh->SetVertexContainer(nullptr);
  mesh->FitModelBound();
  EXPECT_EQ(mesh->GetModelBound(), Sphere());
}

TEST(GeometryBound, TheWorldBoundIsWhereTheGeometryIsDrawn) {
  // The model bound: centre (1, 0, 0), radius 1. The centre goes through the render transform,
  // the radius grows by the most the render transform stretches on the way.
  const Quaternion quarter_z = Quaternion::FromAxisAngle(1.5707964f, Vector3f(0, 0, 1));
  // Angles are in radians and come first. 1.5707964 is a quarter turn and 0.52359878 is 30
  // degrees, both about +z.
  const Quaternion twelfth_z = Quaternion::FromAxisAngle(0.52359878f, Vector3f(0, 0, 1));
  const Vector3f one(1, 1, 1);
  struct Row {
    const char* name;
    Vector3f parent_translate;
    Quaternion parent_rotate;
    Vector3f parent_scale;
    Vector3f translate;
    Quaternion rotate;
    Vector3f scale;
    Vector3f offset_translate;
    Vector3f offset_scale;
    bool world_space;
    Vector3f centre;
    float radius;
  };
  // Worked rows: "drawn at an offset" scales (1, 0, 0) by 2 to (2, 0, 0) and adds (0, 3, 0),
  // giving (2, 3, 0), radius 2. "Under a parent moved by 10" gives (11, 0, 0) with the radius
  // unchanged at 1. "Under a mirrored parent" scales by -2 to (-2, 0, 0), and the radius takes the
  // magnitude, 2.
  const Row rows[] = {
      // x is scaled by 1 only: the centre lands at 5 + 1, the radius takes the 3.
      {"scaled unevenly", {}, {}, one, {5, 0, 0}, {}, {1, 3, 2}, {}, one, false, {6, 0, 0}, 3},
      // Mirrored along x: (1, 0, 0) is drawn at (-3, 0, 0), and the model bound's far point
      // (2, 0, 0) at (-6, 0, 0), so the radius is 3 whatever the sign.
      {"mirrored and stretched along x", {}, {}, one, {}, {}, {-3, 1, 1}, {}, one, false,
       {-3, 0, 0}, 3},
      {"under a mirrored parent", {}, {}, {-2, -2, -2}, {}, {}, one, {}, one, false, {-2, 0, 0},
       2},
      {"turned a quarter about z", {}, {}, one, {}, quarter_z, one, {}, one, false, {0, 1, 0}, 1},
      {"under a parent moved by 10", {10, 0, 0}, {}, one, {}, {}, one, {}, one, false,
       {11, 0, 0}, 1},
      // (1, 0, 0) + (1, 0, 0), doubled, turned onto y, raised by 5.
      {"under a parent turned, scaled and moved", {0, 0, 5}, quarter_z, {2, 2, 2}, {1, 0, 0}, {},
       one, {}, one, false, {0, 4, 5}, 2},
      {"drawn at an offset", {}, {}, one, {}, {}, one, {0, 3, 0}, {2, 2, 2}, false, {2, 3, 0}, 2},
      // The parent stretches x by 2, the offset mirrors x and stretches it by 3: model x is
      // drawn 6 times as long, pointing the other way. The world transform alone stretches
      // by 2, and the offset's largest component is 1.
      {"mirrored and stretched by its offset under a stretched parent", {}, {}, {2, 1, 1}, {}, {},
       one, {}, {-3, 1, 1}, false, {-6, 0, 0}, 6},
      // The parent turns by 30 degrees about z and stretches x by 2; the offset mirrors y and
      // stretches it by 3. (1, 0, 0) is drawn at 2 (cos 30, sin 30, 0), and model y 3 times as
      // long, more than the parent's 2.
      {"stretched across by its offset under a turned, stretched parent", {}, twelfth_z,
       {2, 1, 1}, {}, {}, one, {}, {1, -3, 1}, false, {1.7320508f, 1, 0}, 3},
      // Skinned vertices are written in world space and drawn under the identity.
      {"world-space data", {10, 0, 0}, {}, one, {5, 0, 0}, {}, one, {}, one, true, {1, 0, 0}, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row builds a fresh parent and mesh, so no transform carries over from the row before.
    Pointer<Node> parent = new Node();
    parent->SetLocalTranslate(row.parent_translate);
    parent->SetLocalRotate(row.parent_rotate);
    parent->SetLocalScale(row.parent_scale);
    Pointer<TriMesh> mesh = new TriMesh();
    // The model bound is set directly, not fitted from vertices, so every row starts from centre
    // (1, 0, 0) and radius 1.
    mesh->SetModelBound(Sphere(Vector3f(1, 0, 0), 1));
    mesh->SetLocalTranslate(row.translate);
    mesh->SetLocalRotate(row.rotate);
    mesh->SetLocalScale(row.scale);
    mesh->SetOffsetTranslate(row.offset_translate);
    mesh->SetOffsetScale(row.offset_scale);
    mesh->SetWorldSpaceData(row.world_space);
    parent->SetChild(0, mesh.Get());
    // The world bound is computed during the world update, so the child must be attached before
    // this call. The parent's transform reaches the mesh only through it.
    parent->UpdateWorldState(0.0f);
    zel_test::ExpectVectorNear(mesh->GetWorldBound().Centre, row.centre);
    EXPECT_NEAR(mesh->GetWorldBound().Radius, row.radius, 1e-5f);
  }
}

// Bump coordinates make the data constructor add a colour container with one entry per vertex,
// here 4.
TEST(GeometryData, BumpCoordinatesWithoutColoursGetAColourContainer) {
  Pointer<SmartVector2fDataContainer> bump = new SmartVector2fDataContainer(4);
  Pointer<TriMesh> mesh = new TriMesh(4, Positions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}),
                                      nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr,
                                      nullptr, bump.Get(), nullptr, nullptr, nullptr);
  ASSERT_NE(mesh->GetColorContainer(), nullptr);
  EXPECT_EQ(mesh->GetColorContainer()->GetQuantity(), 4);
  EXPECT_EQ(mesh->GetBumpTextureContainer(), bump.Get());
  // Without bump coordinates a missing container stays missing.
  Pointer<TriMesh> plain = MeshOf({{0, 0, 0}});
  EXPECT_EQ(plain->GetColorContainer(), nullptr);
  EXPECT_EQ(plain->GetNormals(), nullptr);
  EXPECT_EQ(plain->GetColors(), nullptr);
  EXPECT_NE(plain->GetVertices(), nullptr);
}

// After Reallocate every slot holds a new container of the new quantity: vertices, normals,
// colours, texture units 0..3 and bump coordinates.
TEST(GeometryData, ReallocateGivesEverySlotASizedContainer) {
  Pointer<TriMesh> mesh = MeshOf({{0, 0, 0}});
  Pointer<SmartVector3fDataContainer> old_vertices = mesh->GetVertexContainer();
  // The base-class Reallocate is named because TriMesh's own version takes two arguments.
  mesh->Geometry::Reallocate(6);
  EXPECT_EQ(mesh->GetVertexQuantity(), 6);
  EXPECT_NE(mesh->GetVertexContainer(), old_vertices.Get());
  // The test's Pointer is the only holder left, so the mesh released its reference when it
  // replaced the container.
  EXPECT_EQ(old_vertices->GetReferenceCount(), 1);
  EXPECT_EQ(mesh->GetVertexContainer()->GetQuantity(), 6);
  EXPECT_EQ(mesh->GetNormalContainer()->GetQuantity(), 6);
  EXPECT_EQ(mesh->GetColorContainer()->GetQuantity(), 6);
  for (int32_t unit = 0; unit < 4; ++unit) {
    EXPECT_EQ(mesh->GetTextureContainer(unit)->GetQuantity(), 6);
  }
  EXPECT_EQ(mesh->GetBumpTextureContainer()->GetQuantity(), 6);
  // Reallocating to 0 empties the slots instead of making zero-sized containers. Unit 4, past the
  // four texture units, also reads null.
  mesh->Geometry::Reallocate(0);
  EXPECT_EQ(mesh->GetVertexContainer(), nullptr);
  EXPECT_EQ(mesh->GetBumpTextureContainer(), nullptr);
  EXPECT_EQ(mesh->GetTextureContainer(4), nullptr);
}

// Only skin and morph controllers turn vertices and non-empty normals DYNAMIC. Any other
// controller leaves them STATIC. Empty containers get NONE, and null slots are skipped.
TEST(GeometryUsage, SkinAndMorphControllersMakeVerticesAndNormalsDynamic) {
  struct Row {
    const char* name;
    Controller* controller;  // null: none
    bool with_normals;
    SmartDataContainer::BufferUsage vertices, normals;
  };
  const Row rows[] = {
      {"no controllers", nullptr, true, SmartDataContainer::STATIC, SmartDataContainer::STATIC},
      {"another controller", new TestController(), true, SmartDataContainer::STATIC,
       SmartDataContainer::STATIC},
      {"skin, empty normals", new SkinController(), false, SmartDataContainer::DYNAMIC,
       SmartDataContainer::NONE},
      {"morph", new MorphVantController(), true, SmartDataContainer::DYNAMIC,
       SmartDataContainer::DYNAMIC},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The table creates the controllers with raw new. Holding each in a Pointer frees it when its
    // row ends, and for the null row this holds nothing.
    Pointer<Controller> keep = row.controller;
    Pointer<TriMesh> mesh = new TriMesh();
    // The two-argument Reallocate fills every slot, including the index and smoothing-group
    // containers, so all the getters below return containers.
    mesh->Reallocate(3, 1);
    // An empty normals container gets NONE even under a skin controller, because there is nothing
    // to update.
    if (!row.with_normals) mesh->SetNormalContainer(new SmartVector3fDataContainer());
    mesh->SetTextureContainer(2, new SmartVector2fDataContainer());  // empty
    mesh->SetTextureContainer(3, nullptr);
    if (row.controller) {
      ASSERT_TRUE(mesh->SetControllers(row.controller));
    }
    // The usage is chosen from the controllers present at the time of the call, so SetControllers
    // must come first.
    mesh->SelectBufferUsage();
    EXPECT_EQ(mesh->GetVertexContainer()->GetUsage(), row.vertices);
    EXPECT_EQ(mesh->GetNormalContainer()->GetUsage(), row.normals);
    EXPECT_EQ(mesh->GetColorContainer()->GetUsage(), SmartDataContainer::STATIC);
    EXPECT_EQ(mesh->GetTextureContainer(0)->GetUsage(), SmartDataContainer::STATIC);
    EXPECT_EQ(mesh->GetTextureContainer(2)->GetUsage(), SmartDataContainer::NONE);
    EXPECT_EQ(mesh->GetBumpTextureContainer()->GetUsage(), SmartDataContainer::STATIC);
    EXPECT_EQ(mesh->GetIndexContainer()->GetUsage(), SmartDataContainer::STATIC);
    // The groups are not drawn from.
    EXPECT_EQ(mesh->GetSmoothingGroups()->GetUsage(), SmartDataContainer::NONE);
  }
}

TEST(GeometryStream, TheRecordAfterTheSpatialPart) {
  // A mesh record: vertex quantity 2, bound, 12 ids (vertices 2, normals 0, colours 3, the rest
  // 0), then triangle quantity 0, type TRIANGLES, no indices, no groups.
  StreamBuilder b;
  b.TopLevel();
  b.ObjectPart("ZelTriMesh", 1, "m", 0, 1, 0);
  zel_test::WriteSpatialPart(b, zel_test::SpatialPart());
  // Vertex quantity 2, then the model bound as centre x, y, z and radius: (1, 0, 0) and 1.
  b.Int32(2).Float(1).Float(0).Float(0).Float(1);
  // Container ids in slot order, where 0 means none: positions from object 2, no normals, colours
  // from object 3.
  b.UInt32(2).UInt32(0).UInt32(3);
  // The nine remaining slots are empty, making twelve ids in all.
  for (int i = 0; i < 9; ++i) b.UInt32(0);
  b.Int32(0).Int32(4).UInt32(0).UInt32(0);
  // Object 2 holds the two positions (0, 0, 0) and (2, 0, 0).
  b.ObjectPart("ZelSmartVector3fDataContainer", 2, "", 0, 2, 0);
  b.Int32(2).Float(0).Float(0).Float(0).Float(2).Float(0).Float(0);
  // A colour slot naming a position container is left empty.
  b.ObjectPart("ZelSmartVector3fDataContainer", 3, "", 0, 3, 0);
  b.Int32(0);
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  auto* mesh = static_cast<TriMesh*>(Object::CastTo(stream.GetTopLevel(0), TriMesh::TYPE));
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetVertexQuantity(), 2);
  EXPECT_EQ(mesh->GetModelBound(), Sphere(Vector3f(1, 0, 0), 1));
  ASSERT_NE(mesh->GetVertexContainer(), nullptr);
  EXPECT_EQ(mesh->GetVertexContainer()->GetQuantity(), 2);
  EXPECT_EQ(mesh->GetNormalContainer(), nullptr);
  EXPECT_EQ(mesh->GetColorContainer(), nullptr);
  EXPECT_EQ(mesh->GetIndexContainer(), nullptr);
  // The Geometry record is 4 for the quantity, 16 for the bound and 48 for the twelve ids, 68 in
  // all. The TriMesh record is four 4-byte fields, 16 in all.
  EXPECT_EQ(mesh->GetDiskSize(), mesh->Spatial::GetDiskSize() + 68 + 16);
}

TEST(GeometryStream, EmptyContainersAreNotStoredAndComeBackNull) {
  Pointer<TriMesh> mesh = new TriMesh();
  // A default TriMesh has no containers, so the saved block should hold the mesh alone.
  std::vector<uint8_t> block = zel_test::SaveObjects({mesh.Get()});
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, block));
  auto* loaded = static_cast<TriMesh*>(stream.GetTopLevel(0));
  EXPECT_EQ(loaded->GetVertexContainer(), nullptr);
  EXPECT_EQ(loaded->GetNormalContainer(), nullptr);
  EXPECT_EQ(loaded->GetColorContainer(), nullptr);
  for (int32_t unit = 0; unit < 4; ++unit) EXPECT_EQ(loaded->GetTextureContainer(unit), nullptr);
  EXPECT_EQ(loaded->GetBumpTextureContainer(), nullptr);
  EXPECT_EQ(loaded->GetIndexContainer(), nullptr);
  EXPECT_EQ(loaded->GetSmoothingGroups(), nullptr);
  // Only the mesh itself is in the block.
  EXPECT_EQ(static_cast<int32_t>(block.size()), mesh->GetDiskSize() + 13);
}

TEST(GeometryDraw, StatesAndShadersOnlyOnceResolved) {
  Pointer<TriMesh> mesh = MeshOf({{0, 0, 0}});
  Pointer<RecordingRenderer> renderer = new RecordingRenderer();
  // Without resolved states Draw skips shaders and states and issues only the draw call.
  mesh->Draw(*renderer);
  EXPECT_EQ(renderer->Operations(), (std::vector<std::string>{"DrawTriMesh"}));

  // Resolved from an empty stack: the default state of every kind.
  Spatial::UpdateRenderStates(mesh.Get(), nullptr);
  ASSERT_TRUE(mesh->HasResolvedStates());
  for (int32_t kind = 0; kind < RenderState::TYPE_COUNT; ++kind) {
    EXPECT_NE(mesh->GetResolvedStates()[kind].Get(), nullptr) << kind;
  }
  renderer->Clear();
  mesh->Draw(*renderer);
  std::vector<std::string> calls = renderer->Operations();
  // With resolved states, the vertex shader and then the pixel shader are set first, the states
  // follow, and the draw call comes last.
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[0], "SetVertexShader");
  EXPECT_EQ(calls[1], "SetPixelShader");
  EXPECT_EQ(calls.back(), "DrawTriMesh");
  // The renderer receives the mesh's resolved wireframe state itself.
  EXPECT_EQ(renderer->ArgumentsOf("SetWireframeState"),
            (std::vector<const void*>{mesh->GetResolvedStates()[RenderState::WIREFRAME].Get()}));
  EXPECT_EQ(renderer->ArgumentsOf("DrawTriMesh"), (std::vector<const void*>{mesh.Get()}));
}

TEST(GeometryDraw, TheGeometrysShadersAreMadeCurrent) {
  Pointer<VertexShader> vertex_shader = new VertexShader();
  Pointer<PixelShader> pixel_shader = new PixelShader();
  Pointer<TriMesh> mesh =
      new TriMesh(1, Positions({{0, 0, 0}}), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                  nullptr, nullptr, nullptr, vertex_shader.Get(), pixel_shader.Get(), nullptr);
  // States must be resolved for Draw to set shaders at all, as the previous test shows.
  Spatial::UpdateRenderStates(mesh.Get(), nullptr);
  Pointer<RecordingRenderer> renderer = new RecordingRenderer();
  mesh->Draw(*renderer);
  EXPECT_EQ(renderer->ArgumentsOf("SetVertexShader"),
            (std::vector<const void*>{vertex_shader.Get()}));
  EXPECT_EQ(renderer->ArgumentsOf("SetPixelShader"),
            (std::vector<const void*>{pixel_shader.Get()}));
  renderer->Clear();
  // SetShaders with null records a null for both the vertex and the pixel shader.
  renderer->SetShaders(nullptr);
  EXPECT_EQ(renderer->ArgumentsOf("SetVertexShader"), (std::vector<const void*>{nullptr}));
  EXPECT_EQ(renderer->ArgumentsOf("SetPixelShader"), (std::vector<const void*>{nullptr}));
}

TEST(GeometryStream, ShadersAndConstantsAreStoredAndLinkedBack) {
  Pointer<TriMesh> mesh =
      new TriMesh(1, Positions({{0, 0, 0}}), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                  nullptr, nullptr, nullptr, new VertexShader(), new PixelShader(), nullptr);
  // Only vertex constants are given, so after loading the pixel-constant slot must come back null.
  mesh->SetVertexShaderConstants(new ShaderConstants());
  // The round-trip helper checks the mesh with its shaders and constants. The load below then
  // checks which links came back.
  zel_test::ExpectRoundTrip({mesh.Get()});
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, zel_test::SaveObjects({mesh.Get()})));
  auto* loaded = static_cast<TriMesh*>(stream.GetTopLevel(0));
  EXPECT_NE(loaded->GetVertexShader(), nullptr);
  EXPECT_NE(loaded->GetPixelShader(), nullptr);
  EXPECT_NE(loaded->GetVertexShaderConstants(), nullptr);
  EXPECT_EQ(loaded->GetPixelShaderConstants(), nullptr);
}

TEST(GeometryUpdate, TheShaderConstantsControllersRunWithTheWorldUpdate) {
  Pointer<TriMesh> mesh = MeshOf({{0, 0, 0}});
  Pointer<ShaderConstants> vertex_constants = new ShaderConstants();
  Pointer<ShaderConstants> pixel_constants = new ShaderConstants();
  Pointer<TestController> first = new TestController();
  Pointer<TestController> second = new TestController();
  ASSERT_TRUE(vertex_constants->SetControllers(first.Get()));
  ASSERT_TRUE(pixel_constants->SetControllers(second.Get()));
  mesh->SetVertexShaderConstants(vertex_constants.Get());
  mesh->SetPixelShaderConstants(pixel_constants.Get());
  TestController::update_log.clear();
  // The world update runs the vertex constants' controllers before the pixel constants', each with
  // the same time, 2.5.
  mesh->UpdateWorldState(2.5f);
  EXPECT_EQ(TestController::update_log, (std::vector<TestController*>{first.Get(), second.Get()}));
  EXPECT_EQ(first->times, (std::vector<float>{2.5f}));
}

TEST(GeometryText, BoundQuantityAndTheNonEmptyContainers) {
  Pointer<TriMesh> mesh = MeshOf({{0, 0, 0}, {2, 0, 0}});
  // Setting an empty colour container makes sure empty containers are left out of the tree.
  mesh->SetColorContainer(new SmartColorRGBDataContainer());  // empty: no child
  mesh->SetTextureContainer(1, new SmartVector2fDataContainer(2));
  // The Geometry version is called directly to get this part's own node, whose header is the type
  // name alone.
  std::unique_ptr<TextTree> tree = mesh->Geometry::BuildTextTree(true);
  EXPECT_STREQ(tree->GetString(0), "ZelGeometry");
  // The bound of points 0 and 2 on x is centre (1, 0, 0), radius 1, printed with six decimals.
  EXPECT_STREQ(tree->GetString(1),
               "model bound = (x: 1.000000, y: 0.000000, z: 0.000000, r: 1.000000)");
  EXPECT_STREQ(tree->GetString(2), "vertex quantity = 2");
  // The three children are the Spatial part, the two positions and texture unit 1. The empty
  // colour container adds nothing.
  ASSERT_EQ(tree->GetChildCount(), 3);
  // The header shows the owner's whole disk size: Object part 31, Spatial fields 121,
  // Geometry 68, TriMesh 16: 236 bytes.
  EXPECT_STREQ(tree->GetChild(0)->GetString(0), "ZelSpatial [0.23kb]");
  EXPECT_EQ(std::string(tree->GetChild(1)->GetString(0)).rfind("ZelSmartVector3fDataContainer", 0),
            0u);
  EXPECT_EQ(std::string(tree->GetChild(2)->GetString(0)).rfind("ZelSmartVector2fDataContainer", 0),
            0u);
}
