// The model effect draws its mesh's indices against the client arrays set up for the mesh:
// read back, the mesh's vertex colour covers what its triangles cover and nothing else, index
// data that do not fit the arrays OpenGL reads draw nothing, and indices written after the
// upload are the ones drawn.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/effects/effect_model.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/node.h"
#include "engine/scene/smart_color_rgb_data_container.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/smart_vector2f_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "tests/effects/effect_gl_fixture.h"
#include "tests/effects/quad_mesh.h"

using namespace zel;
using effects_test::MakeQuadMesh;

namespace {

const std::vector<uint8_t> kRed = {255, 0, 0};
const std::vector<uint8_t> kBlack = {0, 0, 0};

class EffectModelGlTest : public effects_test::EffectGlTest {
 protected:
  // Points the vertex and colour arrays at the mesh's containers, as the renderer's mesh draw
  // does, and draws through a model effect attached to the mesh.
  void DrawThroughEffect(TriMesh& mesh) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, mesh.GetVertices());
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(3, GL_FLOAT, 0, mesh.GetColors());
    Pointer<EffectModel> effect = new EffectModel();
    ASSERT_TRUE(mesh.AttachEffectState(effect.Get()));
    EXPECT_TRUE(effect->Draw());
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
  }

  // Pixels in the quad's lower-left and upper-right triangles, and outside the quad.
  std::vector<uint8_t> LowerLeft() { return Pixel(5, 5); }
  std::vector<uint8_t> UpperRight() { return Pixel(10, 10); }
  std::vector<uint8_t> Outside() { return Pixel(1, 1); }
};

TEST_F(EffectModelGlTest, DrawsListsAndStripsOfTheMeshInItsVertexColours) {
  struct Row {
    const char* name;
    int32_t primitive_type;
    int32_t triangles;
    std::vector<int32_t> indices;
    bool lower_left;
    bool upper_right;
  };
  const Row rows[] = {
      {"list of two triangles", TriMesh::TRIANGLES, 2, {0, 1, 2, 1, 3, 2}, true, true},
      {"strip of two triangles from four indices", TriMesh::TRIANGLE_STRIP, 2, {0, 1, 2, 3},
       true, true},
      {"list of one takes three of the four", TriMesh::TRIANGLES, 1, {0, 1, 2, 3}, true, false},
      {"list of two lacks two indices", TriMesh::TRIANGLES, 2, {0, 1, 2, 3}, false, false},
      {"index at the vertex count", TriMesh::TRIANGLES, 2, {0, 1, 2, 1, 4, 2}, false, false},
      {"index far past the vertices", TriMesh::TRIANGLE_STRIP, 2, {0, 1, 2, 1 << 28}, false,
       false},
      {"negative index", TriMesh::TRIANGLES, 1, {0, -1, 2}, false, false},
      {"quads are not drawn", TriMesh::QUADS, 1, {0, 1, 3, 2}, false, false},
      {"no triangles", TriMesh::TRIANGLES, 0, {0, 1, 2}, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ClearToBlack();
    Pointer<TriMesh> mesh = MakeQuadMesh(row.primitive_type, row.triangles, row.indices);
    DrawThroughEffect(*mesh);
    EXPECT_EQ(LowerLeft(), row.lower_left ? kRed : kBlack);
    EXPECT_EQ(UpperRight(), row.upper_right ? kRed : kBlack);
    EXPECT_EQ(Outside(), kBlack);
  }
}

TEST_F(EffectModelGlTest, DrawsFromTheIndexBufferObjectAndUnbindsIt) {
  // 1024 indices are enough for a buffer object; the first six are the quad, the rest name
  // vertex 0 and make empty triangles.
  std::vector<int32_t> indices(1024, 0);
  const int32_t quad[6] = {0, 1, 2, 1, 3, 2};
  for (int32_t i = 0; i < 6; ++i) indices[i] = quad[i];
  Pointer<TriMesh> mesh = MakeQuadMesh(TriMesh::TRIANGLES, 1023 / 3, indices);
  SmartIntDataContainer* index_container = mesh->GetIndexContainer();
  ASSERT_TRUE(SmartDataContainer::HasBufferObjects());
  index_container->SetUsage(SmartDataContainer::STATIC);
  ASSERT_TRUE(index_container->CreateBuffer());
  ASSERT_NE(index_container->GetBufferId(), 0u);

  DrawThroughEffect(*mesh);
  EXPECT_EQ(LowerLeft(), kRed);
  EXPECT_EQ(UpperRight(), kRed);
  EXPECT_EQ(Outside(), kBlack);
  GLint bound = -1;
  glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING_ARB, &bound);
  EXPECT_EQ(bound, 0);
}

// The indices of a level-of-detail step are written after the upload; OpenGL must draw those.
TEST_F(EffectModelGlTest, IndicesWrittenAfterTheUploadAreTheOnesDrawn) {
  // The lower-left triangle, then empty triangles on vertex 0 up to 1023 indices.
  std::vector<int32_t> indices(1023, 0);
  indices[1] = 1;
  indices[2] = 2;
  Pointer<TriMesh> mesh = MakeQuadMesh(TriMesh::TRIANGLES, 1023 / 3, indices);
  SmartIntDataContainer* index_container = mesh->GetIndexContainer();
  index_container->Elements().push_back(0);  // 1024 indices: enough for a buffer object
  index_container->SetUsage(SmartDataContainer::STATIC);
  ASSERT_TRUE(index_container->CreateBuffer());
  ASSERT_NE(index_container->GetBufferId(), 0u);
  ClearToBlack();
  DrawThroughEffect(*mesh);
  EXPECT_EQ(LowerLeft(), kRed);
  EXPECT_EQ(UpperRight(), kBlack);

  // Now the upper-right triangle.
  const int32_t upper_right[3] = {1, 3, 2};
  for (int32_t i = 0; i < 3; ++i) index_container->Set(i, upper_right[i]);
  ClearToBlack();
  DrawThroughEffect(*mesh);
  EXPECT_EQ(LowerLeft(), kBlack);
  EXPECT_EQ(UpperRight(), kRed);

  // An index written past the vertices draws nothing, though the buffer held good ones.
  index_container->Set(1, 4);
  ClearToBlack();
  DrawThroughEffect(*mesh);
  EXPECT_EQ(UpperRight(), kBlack);
}

// OpenGL reads every enabled array once per index: the shortest of the arrays the renderer
// enables, as a buffer object holds it, bounds the indices.
TEST_F(EffectModelGlTest, TheArraysAsTheirBufferObjectsHoldThemBoundTheIndices) {
  // 400 vertices and colours (4800 bytes each) in buffer objects.
  Pointer<TriMesh> mesh = MakeQuadMesh(TriMesh::TRIANGLES, 2, {0, 1, 2, 1, 3, 399});
  mesh->SetVertexQuantity(400);
  SmartVector3fDataContainer* vertices = mesh->GetVertexContainer();
  SmartColorRGBDataContainer* colors = mesh->GetColorContainer();
  vertices->Elements().resize(400);
  colors->Elements().resize(400);
  for (SmartDataContainer* c : {static_cast<SmartDataContainer*>(vertices),
                                static_cast<SmartDataContainer*>(colors)}) {
    c->SetUsage(SmartDataContainer::STATIC);
    ASSERT_TRUE(c->CreateBuffer());
    ASSERT_NE(c->GetBufferId(), 0u);
  }
  EXPECT_EQ(EffectModel::DrawableIndexCount(*mesh), 6);

  // Memory grows, the buffers do not: vertex 450 is in no array OpenGL reads.
  mesh->SetVertexQuantity(500);
  vertices->Elements().resize(500);
  colors->Elements().resize(500);
  mesh->GetIndexContainer()->Set(5, 450);
  EXPECT_EQ(EffectModel::DrawableIndexCount(*mesh), 0);
  vertices->ReleaseBuffer();
  ASSERT_TRUE(vertices->CreateBuffer());
  EXPECT_EQ(EffectModel::DrawableIndexCount(*mesh), 0);  // the colours' buffer still holds 400
  colors->ReleaseBuffer();
  EXPECT_EQ(EffectModel::DrawableIndexCount(*mesh), 6);

  // A shorter array the renderer leaves disabled bounds nothing.
  mesh->SetTextureContainer(1, new SmartVector2fDataContainer(4));
  EXPECT_EQ(EffectModel::DrawableIndexCount(*mesh), 6);
}

TEST_F(EffectModelGlTest, ATargetThatIsNoMeshDrawsNothing) {
  Pointer<TriMesh> mesh = MakeQuadMesh(TriMesh::TRIANGLES, 2, {0, 1, 2, 1, 3, 2});
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, mesh->GetVertices());
  glEnableClientState(GL_COLOR_ARRAY);
  glColorPointer(3, GL_FLOAT, 0, mesh->GetColors());
  Pointer<Node> node = new Node();
  Pointer<EffectModel> effect = new EffectModel();
  ASSERT_TRUE(node->AttachEffectState(effect.Get()));
  EXPECT_TRUE(effect->Draw());
  effect->SetTarget(nullptr);
  EXPECT_TRUE(effect->Draw());
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  EXPECT_EQ(LowerLeft(), kBlack);
  EXPECT_EQ(UpperRight(), kBlack);
}

}  // namespace
