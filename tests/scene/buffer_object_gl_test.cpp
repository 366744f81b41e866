// Buffer objects under a real OpenGL context: the size threshold, the targets, the stream's
// buffer passes over a loaded mesh, DYNAMIC re-upload, STATIC indices and arrays filled again
// after they changed, what an array call can read, stale errors and release.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/smart_vector2f_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "engine/scene/tri_mesh.h"
#include "platform/x11/glx_context.h"
#include "platform/x11/x11_display.h"
#include "tests/platform/display_required.h"
#include "tests/platform/offscreen_context.h"
#include "tests/scene/scene_test_util.h"

using namespace zel;

namespace {

class BufferObjectGlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (gl_test::no_display(platform::X11Display::get())) GTEST_SKIP() << "no X server";
    ASSERT_TRUE(context_.make(4, 4, 0)) << context_.failure();
    ASSERT_TRUE(SmartDataContainer::HasBufferObjects()) << "Mesa offers buffer objects";
  }
  void TearDown() override { platform::GlxContext::release_current(); }

  // The size OpenGL reports for the buffer bound to `target`.
  static GLint BoundSize(GLenum target) {
    GLint size = -1;
    glGetBufferParameterivARB(target, GL_BUFFER_SIZE_ARB, &size);
    return size;
  }

  gl_test::OffscreenContext context_;
};

TEST_F(BufferObjectGlTest, OnlyDataOfTheThresholdOrMoreGetABufferObject) {
  struct Row {
    const char* name;
    Pointer<SmartDataContainer> container;
    bool gets_buffer;
    GLenum target;
  };
  const Row rows[] = {
      {"341 positions, 4092 bytes", new SmartVector3fDataContainer(341), false,
       GL_ARRAY_BUFFER_ARB},
      {"342 positions, 4104 bytes", new SmartVector3fDataContainer(342), true, GL_ARRAY_BUFFER_ARB},
      {"512 coordinates, 4096 bytes", new SmartVector2fDataContainer(512), true,
       GL_ARRAY_BUFFER_ARB},
      {"1023 indices, 4092 bytes", new SmartIntDataContainer(1023), false,
       GL_ELEMENT_ARRAY_BUFFER_ARB},
      {"1024 indices, 4096 bytes", new SmartIntDataContainer(1024), true,
       GL_ELEMENT_ARRAY_BUFFER_ARB},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SmartDataContainer& c = *row.container;
    c.SetUsage(SmartDataContainer::STATIC);
    EXPECT_TRUE(c.CreateBuffer());
    EXPECT_EQ(c.GetBufferId() != 0, row.gets_buffer);
    if (!row.gets_buffer) {
      EXPECT_EQ(c.GetArrayPointer(), c.GetData());
      continue;
    }
    EXPECT_TRUE(glIsBufferARB(c.GetBufferId()));
    EXPECT_EQ(c.GetArrayPointer(), nullptr);
    // The create leaves nothing bound; binding puts the buffer on the class's own target.
    GLint bound = -1;
    glGetIntegerv(row.target == GL_ARRAY_BUFFER_ARB ? GL_ARRAY_BUFFER_BINDING_ARB
                                                    : GL_ELEMENT_ARRAY_BUFFER_BINDING_ARB,
                  &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_TRUE(c.BindBuffer());
    EXPECT_EQ(BoundSize(row.target), c.GetDataSize());
    EXPECT_TRUE(c.UnbindBuffer());
    glGetIntegerv(row.target == GL_ARRAY_BUFFER_ARB ? GL_ARRAY_BUFFER_BINDING_ARB
                                                    : GL_ELEMENT_ARRAY_BUFFER_BINDING_ARB,
                  &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

TEST_F(BufferObjectGlTest, UsageNoneMakesNoBufferObject) {
  Pointer<SmartVector3fDataContainer> c = new SmartVector3fDataContainer(1000);
  EXPECT_TRUE(c->CreateBuffer());
  EXPECT_EQ(c->GetBufferId(), 0u);
  EXPECT_EQ(c->GetArrayPointer(), c->GetData());
}

TEST_F(BufferObjectGlTest, ReleasingTwiceDeletesTheBufferOnce) {
  Pointer<SmartIntDataContainer> c = new SmartIntDataContainer(2000);
  c->SetUsage(SmartDataContainer::STATIC);
  ASSERT_TRUE(c->CreateBuffer());
  const GLuint id = c->GetBufferId();
  ASSERT_NE(id, 0u);
  c->ReleaseBuffer();
  EXPECT_EQ(c->GetBufferId(), 0u);
  EXPECT_FALSE(glIsBufferARB(id));
  // A buffer made by someone else may now take the name; a second release must not touch it.
  GLuint other = 0;
  glGenBuffersARB(1, &other);
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, other);
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  c->ReleaseBuffer();
  EXPECT_TRUE(glIsBufferARB(other));
  glDeleteBuffersARB(1, &other);
}

TEST_F(BufferObjectGlTest, AStaleErrorIsNotTakenForAFailedUpload) {
  Pointer<SmartVector3fDataContainer> c = new SmartVector3fDataContainer(400);
  c->SetUsage(SmartDataContainer::STATIC);
  glEnable(0xFFFF);  // leaves GL_INVALID_ENUM pending
  EXPECT_TRUE(c->CreateBuffer());
  EXPECT_NE(c->GetBufferId(), 0u);
}

TEST_F(BufferObjectGlTest, DynamicDataReachTheBufferAtEveryBind) {
  Pointer<SmartVector3fDataContainer> c = new SmartVector3fDataContainer(400);
  c->SetUsage(SmartDataContainer::DYNAMIC);
  ASSERT_TRUE(c->CreateBuffer());
  ASSERT_NE(c->GetBufferId(), 0u);
  c->Set(399, Vector3f(7, 8, 9));
  ASSERT_TRUE(c->BindBuffer());
  float last[3] = {};
  glGetBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 399 * 12, 12, last);
  c->UnbindBuffer();
  EXPECT_EQ(last[0], 7.0f);
  EXPECT_EQ(last[1], 8.0f);
  EXPECT_EQ(last[2], 9.0f);
}

// OpenGL reads indices from the buffer object: indices that change after the upload (a
// level-of-detail step) must reach it before the next draw, and only then is it filled again.
TEST_F(BufferObjectGlTest, AStaticIndexBufferIsFilledAgainAtTheBindAfterItsIndicesChanged) {
  Pointer<SmartIntDataContainer> c = new SmartIntDataContainer(1024);
  c->SetUsage(SmartDataContainer::STATIC);
  ASSERT_TRUE(c->CreateBuffer());
  ASSERT_NE(c->GetBufferId(), 0u);
  const auto last_in_buffer = [&c](int32_t count) {
    EXPECT_TRUE(c->BindBuffer());
    int32_t last = -1;
    glGetBufferSubDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 4 * (count - 1), 4, &last);
    EXPECT_EQ(BoundSize(GL_ELEMENT_ARRAY_BUFFER_ARB), 4 * count);
    c->UnbindBuffer();
    return last;
  };
  c->Set(1023, 77);
  EXPECT_EQ(last_in_buffer(1024), 77);

  // Unchanged, the buffer is left as it is: a value written into the buffer alone stays.
  const int32_t planted = 55;
  glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, c->GetBufferId());
  glBufferSubDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 4 * 1023, 4, &planted);
  glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
  EXPECT_EQ(last_in_buffer(1024), 55);

  // More indices make a larger buffer.
  c->Elements().push_back(12);
  EXPECT_EQ(c->GetReadableElementCount(), 1024);
  EXPECT_EQ(last_in_buffer(1025), 12);
  EXPECT_EQ(c->GetReadableElementCount(), 1025);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// So are per-vertex arrays (a level-of-detail mesh reorders its arrays in place): a write
// through the element pointer reaches the buffer once it is marked, and only then.
TEST_F(BufferObjectGlTest, AStaticVertexBufferIsFilledAgainAtTheBindAfterItsElementsChanged) {
  Pointer<SmartVector3fDataContainer> c = new SmartVector3fDataContainer(400);
  c->SetUsage(SmartDataContainer::STATIC);
  ASSERT_TRUE(c->CreateBuffer());
  ASSERT_NE(c->GetBufferId(), 0u);
  const auto last_in_buffer = [&c] {
    EXPECT_TRUE(c->BindBuffer());
    Vector3f last;
    glGetBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 399 * 12, 12, &last);
    c->UnbindBuffer();
    return last;
  };
  c->Set(399, Vector3f(1, 2, 3));
  EXPECT_EQ(last_in_buffer(), Vector3f(1, 2, 3));

  static_cast<Vector3f*>(c->GetData())[399] = Vector3f(4, 5, 6);
  EXPECT_EQ(last_in_buffer(), Vector3f(1, 2, 3));
  c->MarkChanged();
  EXPECT_EQ(last_in_buffer(), Vector3f(4, 5, 6));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// What an array call reads from a buffer object is what was filled into it, whatever memory
// holds since.
TEST_F(BufferObjectGlTest, TheReadableElementsAreThoseOfTheBufferObject) {
  Pointer<SmartVector3fDataContainer> c = new SmartVector3fDataContainer(400);
  EXPECT_EQ(c->GetReadableElementCount(), 400);
  c->SetUsage(SmartDataContainer::STATIC);
  ASSERT_TRUE(c->CreateBuffer());
  ASSERT_NE(c->GetBufferId(), 0u);
  c->Elements().resize(500);
  EXPECT_EQ(c->GetElementCount(), 500);
  EXPECT_EQ(c->GetReadableElementCount(), 400);
  c->ReleaseBuffer();
  EXPECT_EQ(c->GetReadableElementCount(), 500);

  Pointer<SmartVector3fDataContainer> dynamic = new SmartVector3fDataContainer(400);
  dynamic->SetUsage(SmartDataContainer::DYNAMIC);
  ASSERT_TRUE(dynamic->CreateBuffer());
  dynamic->Elements().resize(450);
  ASSERT_TRUE(dynamic->BindBuffer());
  dynamic->UnbindBuffer();
  EXPECT_EQ(dynamic->GetReadableElementCount(), 450);
}

TEST_F(BufferObjectGlTest, TheStreamsPassesGiveBuffersToALoadedMeshsLargeContainers) {
  // 400 vertices (4800 bytes) with 400 normals, 100 coordinates set on unit 1 that stay small,
  // and 1200 indices (4800 bytes).
  Pointer<TriMesh> mesh = new TriMesh();
  mesh->Reallocate(400, 400);
  mesh->SetTextureContainer(1, new SmartVector2fDataContainer(100));
  for (int32_t unit : {0, 2, 3}) mesh->SetTextureContainer(unit, nullptr);
  mesh->SetBumpTextureContainer(nullptr);
  mesh->SetColorContainer(nullptr);
  mesh->SetSmoothingGroups(nullptr);
  std::vector<uint8_t> block = zel_test::SaveObjects({mesh.Get()});

  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, block));
  auto* loaded = static_cast<TriMesh*>(Object::CastTo(stream.GetTopLevel(0), TriMesh::TYPE));
  ASSERT_NE(loaded, nullptr);
  stream.RegisterTopLevel();
  stream.FinishImport();
  stream.CreateBuffers();
  EXPECT_NE(loaded->GetVertexContainer()->GetBufferId(), 0u);
  EXPECT_NE(loaded->GetNormalContainer()->GetBufferId(), 0u);
  EXPECT_NE(loaded->GetIndexContainer()->GetBufferId(), 0u);
  ASSERT_NE(loaded->GetTextureContainer(1), nullptr);
  EXPECT_EQ(loaded->GetTextureContainer(1)->GetUsage(), SmartDataContainer::STATIC);
  EXPECT_EQ(loaded->GetTextureContainer(1)->GetBufferId(), 0u);

  const GLuint vertices = loaded->GetVertexContainer()->GetBufferId();
  stream.ReleaseBuffers();
  EXPECT_EQ(loaded->GetVertexContainer()->GetBufferId(), 0u);
  EXPECT_EQ(loaded->GetIndexContainer()->GetBufferId(), 0u);
  EXPECT_FALSE(glIsBufferARB(vertices));
}

}  // namespace
