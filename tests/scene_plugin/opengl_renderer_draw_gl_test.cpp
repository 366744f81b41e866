#include <GL/glew.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/host_context.h"
#include "engine/foundation/host_context_scope.h"
#include "engine/foundation/matrix4f.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/effect_state.h"
#include "engine/scene/material_state.h"
#include "engine/scene/shader_const.h"
#include "engine/scene/shader_constants.h"
#include "engine/scene/smart_color_rgb_data_container.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/smart_vector2f_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "engine/scene/tri_mesh.h"
#include "engine/scene/vertex_shader.h"
#include "plugins/scene/vant_ogl_renderer.h"
#include "tests/scene_plugin/opengl_context_fixture.h"

namespace {

using zel::ColorRGB;
using zel::HostContext;
using zel::Matrix4f;
using zel::Pointer;
using zel::ShaderConst;
using zel::SmartColorRGBDataContainer;
using zel::SmartVector2fDataContainer;
using zel::SmartVector3fDataContainer;
using zel::TriMesh;
using zel::Vector3f;
using Floats16 = std::array<float, 16>;

// Stands in for the model effect: draws the target mesh's triangles from the arrays the
// renderer has set up.
class TriangleDrawer : public zel::EffectState {
 public:
  int32_t GetEffectType() override { return 0; }
  bool Draw() override {
    // CastTo gives null for a target that is not a TriMesh; Draw then returns false and counts
    // nothing.
    auto* mesh = static_cast<TriMesh*>(zel::Object::CastTo(GetTarget(), TriMesh::TYPE));
    if (!mesh || !mesh->GetIndexContainer()) return false;
    // Each triangle takes three indices, read from the container's client memory; the vertex,
    // normal and colour arrays are whatever the renderer enabled before calling Draw.
    glDrawElements(GL_TRIANGLES, 3 * mesh->GetTriangleQuantity(), GL_UNSIGNED_INT,
                   mesh->GetIndexContainer()->GetData());
    // Tests read this count to tell whether the renderer reached the effect at all.
    ++draws;
    return true;
  }
  int draws = 0;
};

// Copies each position through unchanged, so the quad still fills the viewport while this program
// is bound.
const char* const kVertexProgram =
    "!!ARBvp1.0\n"
    "MOV result.position, vertex.position;\n"
    "END\n";

// A quad over the whole viewport in its first four vertices; the containers are `size`
// elements long (only the first four are drawn).
struct Quad {
  Pointer<SmartVector3fDataContainer> vertices;
  Pointer<TriMesh> mesh;
  TriangleDrawer* drawer = nullptr;  // held by the mesh
};

// Corners at plus and minus 1 fill clip space, and indices 0-1-2 and 0-2-3 make the two triangles.
// A size above 4 leaves the extra vertices at their defaults; no index names them, but they count
// toward the vertex quantity the array checks use.
Quad MakeQuad(int32_t size) {
  Quad quad;
  quad.vertices = new SmartVector3fDataContainer(size);
  const Vector3f corners[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  for (int32_t i = 0; i < 4; ++i) quad.vertices->Set(i, corners[i]);
  Pointer<zel::SmartIntDataContainer> indices(new zel::SmartIntDataContainer(6));
  indices->Elements() = {0, 1, 2, 0, 2, 3};
  // size is passed as the vertex quantity and 2 as the triangle quantity; normals, colours and
  // coordinates start empty and tests set them afterwards.
  quad.mesh = new TriMesh(size, quad.vertices.Get(), nullptr, nullptr, nullptr, 2, indices.Get(),
                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  quad.drawer = new TriangleDrawer();
  // After this call the mesh holds the drawer, and quad.drawer stays valid as long as quad.mesh
  // does.
  quad.mesh->AttachEffectState(quad.drawer);
  return quad;
}

Pointer<SmartColorRGBDataContainer> Colors(int32_t count, const ColorRGB& color) {
  Pointer<SmartColorRGBDataContainer> colors(new SmartColorRGBDataContainer(count));
  // Every element gets the same colour; a count of 0 gives an empty container.
  for (ColorRGB& c : colors->Elements()) c = color;
  return colors;
}

Floats16 Read(GLenum matrix) {
  Floats16 m{};
  // glGetFloatv returns OpenGL's column-major order, so compare it with Of of a transposed
  // Matrix4f.
  glGetFloatv(matrix, m.data());
  return m;
}

Floats16 Of(const Matrix4f& m) {
  Floats16 f{};
  // Copies the 16 floats in the order Matrix4f stores them.
  std::copy(m.Data(), m.Data() + 16, f.begin());
  return f;
}

void ExpectNear(const float* actual, const Floats16& expected, const char* what) {
  for (int i = 0; i < 16; ++i) {
    // The 1e-5 tolerance absorbs rounding in the driver's matrix arithmetic.
    EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << " [" << i << "]";
  }
}

class DrawTriMeshGlTest : public scene_plugin_test::OpenGLContextTest {
 protected:
  void SetUp() override {
    OpenGLContextTest::SetUp();
    // A skipped or failed base SetUp leaves renderer_ null, which TearDown checks for.
    if (IsSkipped() || HasFatalFailure()) return;
    renderer_ = new zel::VantOGLRenderer(kWidth, kHeight);
    // Probing first lets the renderer know about buffer objects, vertex programs and texture units
    // before any draw.
    renderer_->ProbeExtensions();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // Opaque black background, so a pixel no triangle covers reads kBlack.
    glClear(GL_COLOR_BUFFER_BIT);
  }
  void TearDown() override {
    // Unbinds any program a shader test left, while the context is still current and before the
    // base checks glGetError.
    if (renderer_) renderer_->DisableShaders();
    renderer_ = nullptr;
    OpenGLContextTest::TearDown();
  }

  // The draw inside a frame record, as the player makes one.
  void DrawInFrame(TriMesh& mesh) {
    // DrawTriMesh draws only inside a host call; the scope makes this frame record current until
    // DrawInFrame returns.
    HostContext frame(zel::HostContextMode::FRAME);
    zel::HostContextScope scope(frame);
    renderer_->DrawTriMesh(mesh);
  }
  // Pixel (8, 8), inside both triangles of a full-viewport quad.
  std::vector<uint8_t> Centre() { return Pixel(kWidth / 2, kHeight / 2); }

  Pointer<zel::VantOGLRenderer> renderer_;
};

// RGBA bytes as Pixel returns them; alpha 255 because the clear colour is opaque.
const std::vector<uint8_t> kBlack = {0, 0, 0, 255};
const std::vector<uint8_t> kWhite = {255, 255, 255, 255};
const std::vector<uint8_t> kRed = {255, 0, 0, 255};
const std::vector<uint8_t> kGreen = {0, 255, 0, 255};

TEST_F(DrawTriMeshGlTest, VertexColoursReadBackAtTheCentre) {
  Quad quad = MakeQuad(4);
  quad.mesh->SetColorContainer(Colors(4, {1, 0, 0}).Get());
  DrawInFrame(*quad.mesh);
  EXPECT_EQ(quad.drawer->draws, 1);
  // Per-vertex colours leave the colour array enabled after the draw.
  EXPECT_TRUE(glIsEnabled(GL_COLOR_ARRAY));
  EXPECT_EQ(Centre(), kRed);
  // The modelview the draw pushed is popped again.
  ExpectNear(Read(GL_MODELVIEW_MATRIX).data(), Of(Matrix4f::IDENTITY), "modelview");
}

TEST_F(DrawTriMeshGlTest, MeshWithoutColoursIsWhiteAndLeavesTheColourArrayOff) {
  Quad coloured = MakeQuad(4);
  coloured.mesh->SetColorContainer(Colors(4, {1, 0, 0}).Get());
  DrawInFrame(*coloured.mesh);
  Quad plain = MakeQuad(4);
  DrawInFrame(*plain.mesh);
  // The coloured draw left the colour array on; the plain mesh must turn it off rather than reuse
  // the stale array.
  EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
  EXPECT_EQ(Centre(), kWhite);
  Floats16 colour{};
  glGetFloatv(GL_CURRENT_COLOR, colour.data());
  // A sum of 4 means the current colour is (1, 1, 1, 1), the white read at the centre.
  EXPECT_EQ(colour[0] + colour[1] + colour[2] + colour[3], 4.0f);
}

TEST_F(DrawTriMeshGlTest, OnlyContainersCoveringEveryVertexGetAnArray) {
  enum Slot { NORMALS, COLOURS, COORDINATES };
  struct Case {
    Slot slot;
    int32_t count;  // -1: no container
    bool array;
  };
  // Only a count of at least the 4 vertices gets an array: 4 and 5 do; 3, 2, 0 and no container do
  // not.
  const Case cases[] = {
      {NORMALS, 4, true},      {NORMALS, 3, false},     {NORMALS, 0, false},
      {NORMALS, -1, false},    {COLOURS, 5, true},      {COLOURS, 2, false},
      {COLOURS, -1, false},    {COORDINATES, 4, true},  {COORDINATES, 3, false},
      {COORDINATES, -1, false},
  };
  const GLenum arrays[] = {GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY};
  for (const Case& c : cases) {
    // Left on by an earlier draw: the mesh must turn off what it cannot feed.
    for (GLenum a : arrays) glEnableClientState(a);
    Quad quad = MakeQuad(4);
    if (c.count >= 0) {
      if (c.slot == NORMALS) {
        quad.mesh->SetNormalContainer(new SmartVector3fDataContainer(c.count));
      } else if (c.slot == COLOURS) {
        quad.mesh->SetColorContainer(Colors(c.count, {0, 1, 0}).Get());
      } else {
        quad.mesh->SetTextureContainer(0, new SmartVector2fDataContainer(c.count));
      }
    }
    glClear(GL_COLOR_BUFFER_BIT);
    DrawInFrame(*quad.mesh);
    // arrays is indexed by Slot, so the enum's order must match the array's.
    EXPECT_EQ(glIsEnabled(arrays[c.slot]) == GL_TRUE, c.array)
        << "slot " << c.slot << " count " << c.count;
    if (c.slot == COLOURS) {
      // With the colour array off, the quad falls back to white instead of the container's green.
      EXPECT_EQ(Centre(), c.array ? kGreen : kWhite) << c.count;
    }
  }
}

// Notes, while the mesh's chain draws, whether client unit 1 has its coordinate array on.
class CoordinateArrayProbe : public zel::EffectState {
 public:
  int32_t GetEffectType() override { return 0; }
  bool Draw() override {
    // Switches the client unit back to 0 after the check, so the rest of the chain sees unit 0
    // active.
    glClientActiveTextureARB(GL_TEXTURE1_ARB);
    unit_1_on = glIsEnabled(GL_TEXTURE_COORD_ARRAY) == GL_TRUE;
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    return true;
  }
  bool unit_1_on = false;
};

// A unit a pass reserved keeps the coordinate array an earlier mesh gave it when the mesh drawn
// has none for it, but only while that array holds an element for every vertex: OpenGL reads
// it once per vertex the indices name.
TEST_F(DrawTriMeshGlTest, AReservedUnitKeepsAnEarlierArrayOnlyWhileItCoversTheVertices) {
  // Unit 1 has to exist for the reservation to mean anything.
  ASSERT_GE(renderer_->TextureUnitCount, 2);
  struct Case {
    int32_t vertices;
    bool kept;
  };
  // The third case repeats the first and shows that a refusal in the 8-vertex case does not stick.
  const Case cases[] = {{4, true}, {8, false}, {4, true}};
  // Bit 1 reserves unit 1; it is cleared again after the loop.
  renderer_->TextureUnitMask = 1 << 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vertices);
    Quad earlier = MakeQuad(4);
    // The earlier mesh gives unit 1 an array of 4 coordinates.
    earlier.mesh->SetTextureContainer(1, new SmartVector2fDataContainer(4));
    DrawInFrame(*earlier.mesh);
    // With 8 vertices, the earlier 4-element array no longer covers every vertex, so unit 1's
    // array must be turned off.
    Quad quad = MakeQuad(c.vertices);
    auto* probe = new CoordinateArrayProbe();
    // The probe is attached after the drawer, so it runs within the same draw.
    ASSERT_TRUE(quad.mesh->AttachEffectState(probe));
    DrawInFrame(*quad.mesh);
    EXPECT_EQ(probe->unit_1_on, c.kept);
  }
  renderer_->TextureUnitMask = 0;
}

TEST_F(DrawTriMeshGlTest, NothingIsDrawnOutsideAHostCall) {
  Quad quad = MakeQuad(4);
  // No HostContextScope is active here, so the call must return before touching any GL state.
  renderer_->DrawTriMesh(*quad.mesh);
  EXPECT_EQ(quad.drawer->draws, 0);
  EXPECT_EQ(Centre(), kBlack);
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
}

TEST_F(DrawTriMeshGlTest, MeshWithoutVerticesLeavesNoVertexArray) {
  Quad quad = MakeQuad(4);
  DrawInFrame(*quad.mesh);
  // The first draw must turn the vertex array on, or the final check would prove nothing.
  ASSERT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
  Quad empty = MakeQuad(4);
  // A default-constructed container holds no vertices, and the renderer must turn off the array
  // left from the first draw.
  empty.mesh->SetVertexContainer(new SmartVector3fDataContainer());
  DrawInFrame(*empty.mesh);
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
}

TEST_F(DrawTriMeshGlTest, ContainersWithBufferObjectsDrawTheSame) {
  // Large enough for the containers to make buffer objects.
  const int32_t size = 600;
  Quad quad = MakeQuad(size);
  Pointer<SmartColorRGBDataContainer> colors = Colors(size, {0, 1, 0});
  quad.mesh->SetColorContainer(colors.Get());
  for (zel::SmartDataContainer* c : {static_cast<zel::SmartDataContainer*>(quad.vertices.Get()),
                                     static_cast<zel::SmartDataContainer*>(colors.Get())}) {
    c->SetUsage(zel::SmartDataContainer::STATIC);
    // STATIC usage comes first so that CreateBuffer makes a buffer object; an id of 0 afterwards
    // means the context has none, and the test skips.
    ASSERT_TRUE(c->CreateBuffer());
  }
  if (quad.vertices->GetBufferId() == 0) GTEST_SKIP() << "no buffer objects";

  DrawInFrame(*quad.mesh);
  EXPECT_EQ(quad.drawer->draws, 1);
  EXPECT_EQ(Centre(), kGreen);
  // Each array pointer keeps the buffer it was set from, while the general array binding is
  // expected back at 0 after the draw.
  EXPECT_EQ(static_cast<uint32_t>(GetInt(GL_VERTEX_ARRAY_BUFFER_BINDING_ARB)),
            quad.vertices->GetBufferId());
  EXPECT_EQ(static_cast<uint32_t>(GetInt(GL_COLOR_ARRAY_BUFFER_BINDING_ARB)),
            colors->GetBufferId());
  EXPECT_EQ(GetInt(GL_ARRAY_BUFFER_BINDING_ARB), 0);
}

TEST_F(DrawTriMeshGlTest, WorldMatrixIsTheRenderTransform) {
  Quad quad = MakeQuad(4);
  quad.mesh->SetColorContainer(Colors(4, {1, 0, 0}).Get());
  // Render = T(0.5) S(0.5) T(0.5): x goes to 0.75 + 0.5 x, so the quad covers x 0.25 to 1.25;
  // the world transform alone would cover 0 to 1, the centre included.
  quad.mesh->SetLocalTranslate({0.5f, 0.0f, 0.0f});
  quad.mesh->SetLocalScale({0.5f, 0.5f, 0.5f});
  quad.mesh->SetOffsetTranslate({0.5f, 0.0f, 0.0f});
  quad.mesh->UpdateWorldState(0.0f);
  const Matrix4f render = quad.mesh->GetRenderTransform();
  // Row form, so m[0][3] is the x translation: 0.5 + 0.5 x 0.5 = 0.75.
  ASSERT_NEAR(render.m[0][3], 0.75f, 1e-6f);

  HostContext frame(zel::HostContextMode::FRAME);
  {
    zel::HostContextScope scope(frame);
    renderer_->DrawTriMesh(*quad.mesh);
  }
  // The frame record holds the world matrix both as is and transposed for shader constants.
  EXPECT_EQ(frame.GetShaderMatrix(HostContext::MATRIX_PLAIN, HostContext::MATRIX_WORLD), render);
  EXPECT_EQ(frame.GetShaderMatrix(HostContext::MATRIX_TRANSPOSED, HostContext::MATRIX_WORLD),
            Matrix4f::Transpose(render));
  // CurrentWorldMatrix holds the transpose, i.e. OpenGL's column-major layout.
  ExpectNear(renderer_->CurrentWorldMatrix, Of(Matrix4f::Transpose(render)), "current world");
  EXPECT_EQ(Centre(), kBlack);
  // Clip x 0.25 maps to window x (0.25 + 1) / 2 x 16 = 10, so columns 10 to 15 are red: 13 is red,
  // while the centre at 8 stays black.
  EXPECT_EQ(Pixel(13, kHeight / 2), kRed);

  // Data already in world space is drawn under the identity.
  quad.mesh->SetWorldSpaceData(true);
  {
    zel::HostContextScope scope(frame);
    renderer_->DrawTriMesh(*quad.mesh);
  }
  EXPECT_EQ(frame.GetShaderMatrix(HostContext::MATRIX_PLAIN, HostContext::MATRIX_WORLD),
            Matrix4f::IDENTITY);
  // Under the identity the quad again fills the viewport, so the centre is red.
  EXPECT_EQ(Centre(), kRed);
}

// Modelview: the translation (1, 2, 3). Projection: scale (2, 4, 0.5), then z + 1. Their
// product P x MV scales by (2, 4, 0.5) and translates by (2, 8, 2.5); its inverse scales by
// (0.5, 0.25, 2) and translates by (-1, -2, -5). World: the translation (4, 5, 6).
TEST_F(DrawTriMeshGlTest, MatrixConstantsByTypeAndForm) {
  const GLfloat modelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  const GLfloat projection[16] = {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0.5f, 0, 0, 0, 1, 1};
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(projection);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(modelview);
  const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};
  // Set directly in column-major order, translation in elements 12 to 14, so the WORLD_MATRIX
  // cases do not depend on any draw.
  std::copy(world, world + 16, renderer_->CurrentWorldMatrix);

  struct Case {
    int32_t type;
    int32_t form;
    Floats16 expected;
  };
  const Case cases[] = {
      // Form 0: the rows of the transformation.
      {ShaderConst::MODELVIEW_PROJECTION_MATRIX, 0,
       {2, 0, 0, 2, 0, 4, 0, 8, 0, 0, 0.5f, 2.5f, 0, 0, 0, 1}},
      // Form 1: OpenGL's column-major array.
      {ShaderConst::MODELVIEW_PROJECTION_MATRIX, 1,
       {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0.5f, 0, 2, 8, 2.5f, 1}},
      // Form 2: the rows of the inverse; form 3: the inverse's column-major array.
      {ShaderConst::MODELVIEW_PROJECTION_MATRIX, 2,
       {0.5f, 0, 0, -1, 0, 0.25f, 0, -2, 0, 0, 2, -5, 0, 0, 0, 1}},
      {ShaderConst::MODELVIEW_PROJECTION_MATRIX, 3,
       {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 2, 0, -1, -2, -5, 1}},
      {ShaderConst::MODELVIEW_MATRIX, 0, {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}},
      {ShaderConst::MODELVIEW_MATRIX, 1, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}},
      {ShaderConst::MODELVIEW_MATRIX, 3, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1}},
      {ShaderConst::PROJECTION_MATRIX, 0, {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0.5f, 1, 0, 0, 0, 1}},
      {ShaderConst::PROJECTION_MATRIX, 2,
       {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 2, -2, 0, 0, 0, 1}},
      {ShaderConst::WORLD_MATRIX, 0, {1, 0, 0, 4, 0, 1, 0, 5, 0, 0, 1, 6, 0, 0, 0, 1}},
      {ShaderConst::WORLD_MATRIX, 2, {1, 0, 0, -4, 0, 1, 0, -5, 0, 0, 1, -6, 0, 0, 0, 1}},
      // Unknown forms: as OpenGL holds it.
      {ShaderConst::WORLD_MATRIX, 7, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1}},
  };
  // The matrix types are computed from the context and CurrentWorldMatrix, so an empty state array
  // is enough for them.
  zel::Renderer::StateArray states;
  for (const Case& c : cases) {
    float out[16];
    // Prefilled with 9 so that any float not written shows up.
    std::fill(out, out + 16, 9.0f);
    renderer_->ComputeStateConstant(out, states, c.type, c.form);
    ExpectNear(out, c.expected,
               (std::to_string(c.type) + " form " + std::to_string(c.form)).c_str());
  }

  // The other types stay the base's: shininess from the material state, one float.
  Pointer<zel::MaterialState> material(new zel::MaterialState());
  material->Shininess = 0.25f;
  states[zel::RenderState::MATERIAL] = material.Get();
  float out[4] = {9, 9, 9, 9};
  renderer_->ComputeStateConstant(out, states, ShaderConst::MATERIAL_SHININESS, 0);
  EXPECT_EQ(out[0], 0.25f);
  // Only one float is written; the rest keep the 9 prefill.
  EXPECT_EQ(out[1], 9.0f);
}

Pointer<ShaderConst> Constant(int32_t first, int32_t size, int32_t type, int32_t form,
                              float fill) {
  Pointer<ShaderConst> constant(new ShaderConst());
  constant->SetRegister(first);
  constant->SetSize(size);
  constant->SetType(type);
  constant->SetTypeOption(form);
  // Floats count up from fill, so fill 10 and size 1 give 10, 11, 12, 13 in the constant's
  // register.
  for (int32_t i = 0; i < 4 * size; ++i) constant->GetData()[i] = fill + static_cast<float>(i);
  return constant;
}

class ShaderConstantsGlTest : public DrawTriMeshGlTest {
 protected:
  void SetUp() override {
    DrawTriMeshGlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // A context without ARB vertex programs skips the test before any shader is made.
    if (renderer_->VertexProgramVersion == 0) GTEST_SKIP() << "no ARB vertex programs";
    shader_ = new zel::VertexShader();
    shader_->SetProgram(0, kVertexProgram);
    // 9 is the version the probe records when ARB vertex programs are present, so the renderer
    // accepts this shader.
    shader_->SetVersion(0, 9);
  }
  static std::array<float, 4> Parameter(GLuint index) {
    std::array<float, 4> v{};
    // Reads from the vertex program bound at the time of the call.
    glGetProgramLocalParameterfvARB(GL_VERTEX_PROGRAM_ARB, index, v.data());
    return v;
  }
  static void SetParameter(GLuint index, float value) {
    glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, index, value, value, value, value);
  }

  Pointer<zel::VertexShader> shader_;
};

TEST_F(ShaderConstantsGlTest, ConstantsReachTheBoundVertexProgram) {
  Quad quad = MakeQuad(4);
  quad.mesh->SetLocalTranslate({1.0f, 2.0f, 3.0f});
  quad.mesh->UpdateWorldState(0.0f);
  Pointer<zel::ShaderConstants> constants(new zel::ShaderConstants());
  constants->AddConstant(Constant(0, 4, ShaderConst::WORLD_MATRIX, 0, 0).Get());
  constants->AddConstant(Constant(4, 1, ShaderConst::STORED, 0, 10).Get());
  constants->AddConstant(Constant(5, 1, ShaderConst::NOT_UPLOADED, 0, 20).Get());
  // A matrix type in one register: the first row only, nothing beyond the constant.
  Pointer<ShaderConst> small = Constant(6, 1, ShaderConst::MODELVIEW_MATRIX, 0, 30);
  constants->AddConstant(small.Get());
  quad.mesh->SetVertexShader(shader_.Get());
  quad.mesh->SetVertexShaderConstants(constants.Get());

  renderer_->SetShaders(quad.mesh.Get());
  ASSERT_EQ(renderer_->CurrentVertexShader, shader_.Get());
  // Registers 5 and 7 get the sentinel 7: 5 belongs to a constant that is never uploaded, and 7
  // lies just beyond the one-register constant at 6.
  SetParameter(5, 7.0f);
  SetParameter(7, 7.0f);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // The modelview in effect at the draw is scale 2; the world translation (1, 2, 3) is combined
  // with it to give the row (2, 0, 0, 2).
  glScalef(2.0f, 2.0f, 2.0f);
  DrawInFrame(*quad.mesh);

  // World (1, 2, 3) translation, one row a register.
  EXPECT_EQ(Parameter(0), (std::array<float, 4>{1, 0, 0, 1}));
  EXPECT_EQ(Parameter(1), (std::array<float, 4>{0, 1, 0, 2}));
  EXPECT_EQ(Parameter(2), (std::array<float, 4>{0, 0, 1, 3}));
  EXPECT_EQ(Parameter(3), (std::array<float, 4>{0, 0, 0, 1}));
  EXPECT_EQ(Parameter(4), (std::array<float, 4>{10, 11, 12, 13}));
  EXPECT_EQ(Parameter(5), (std::array<float, 4>{7, 7, 7, 7}));
  // Modelview at the draw: scale 2 times the world, first row (2, 0, 0, 2).
  EXPECT_EQ(Parameter(6), (std::array<float, 4>{2, 0, 0, 2}));
  EXPECT_EQ(Parameter(7), (std::array<float, 4>{7, 7, 7, 7}));
  EXPECT_EQ(small->GetSize(), 1);
  // The computed row is written back into the constant's own data, so its fourth float becomes 2.
  EXPECT_EQ(small->GetData()[3], 2.0f);
}

TEST_F(ShaderConstantsGlTest, NothingIsSentForProgramsThatAreNotBound) {
  Quad quad = MakeQuad(4);
  Pointer<zel::ShaderConstants> constants(new zel::ShaderConstants());
  constants->AddConstant(Constant(4, 1, ShaderConst::STORED, 0, 10).Get());
  quad.mesh->SetVertexShader(shader_.Get());
  quad.mesh->SetVertexShaderConstants(constants.Get());

  Pointer<zel::VertexShader> other(new zel::VertexShader());
  other->SetProgram(0, kVertexProgram);
  other->SetVersion(0, 9);
  // Binds a different shader, so the mesh's constants, which belong to shader_, must not reach the
  // bound program.
  ASSERT_TRUE(renderer_->SetVertexShader(other.Get()));
  SetParameter(4, 7.0f);
  DrawInFrame(*quad.mesh);
  // Register 4 keeps the sentinel instead of the constant's 10, 11, 12, 13.
  EXPECT_EQ(Parameter(4), (std::array<float, 4>{7, 7, 7, 7}));
}

}  // namespace
