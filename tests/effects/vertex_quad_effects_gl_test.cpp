// The billboard and spikes effects drawn from their interleaved arrays: their quads cover the
// view where the vertices are, and the client arrays the renderer set up for the mesh are
// there again for the effects after them.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/effects/effect_billboard.h"
#include "engine/effects/effect_spikes.h"
#include "engine/foundation/pointer.h"
#include "tests/effects/effect_gl_fixture.h"
#include "tests/effects/point_mesh.h"

using namespace zel;
using effects_test::MakePointMesh;

namespace {

const std::vector<uint8_t> kQuadGreen = {0, 255, 0};
const std::vector<uint8_t> kQuadBlack = {0, 0, 0};

class VertexQuadEffectsGlTest : public effects_test::EffectGlTest {
 protected:
  // Client arrays as the renderer leaves them for a mesh: vertices and colours enabled.
  void SetUpMeshArrays() {
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, mesh_arrays_);
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(3, GL_FLOAT, 0, mesh_arrays_);
    glColor3f(0.0f, 1.0f, 0.0f);
  }

  void ExpectMeshArraysRestored() {
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    void* pointer = nullptr;
    glGetPointerv(GL_VERTEX_ARRAY_POINTER, &pointer);
    EXPECT_EQ(pointer, static_cast<void*>(mesh_arrays_));
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
  }

  float mesh_arrays_[12] = {};
};

}  // namespace

TEST_F(VertexQuadEffectsGlTest, BillboardDrawsAQuadAtEachVertex) {
  // Two vertices in the upper-right and lower-left quarters; quads half a view unit wide.
  Pointer<TriMesh> mesh = MakePointMesh({{0.5f, 0.5f, 0.0f}, {-0.5f, -0.5f, 0.0f}});
  Pointer<EffectBillboard> effect = new EffectBillboard();
  ASSERT_TRUE(mesh->AttachEffectState(effect.Get()));
  effect->SizeX = effect->SizeY = 0.5f;
  SetUpMeshArrays();
  EXPECT_TRUE(effect->Draw());
  ExpectMeshArraysRestored();
  EXPECT_EQ(Pixel(12, 12), kQuadGreen);
  EXPECT_EQ(Pixel(4, 4), kQuadGreen);
  EXPECT_EQ(Pixel(8, 8), kQuadBlack);
  EXPECT_EQ(Pixel(4, 12), kQuadBlack);
}

TEST_F(VertexQuadEffectsGlTest, SpikesDrawTheQuadAcrossANormalTowardsTheViewer) {
  // Normal along z: quad A faces the view; B and C stand edge-on along the normal.
  Pointer<TriMesh> mesh = MakePointMesh({{0.5f, 0.0f, 0.0f}}, {{0.0f, 0.0f, 1.0f}});
  Pointer<EffectSpikes> effect = new EffectSpikes();
  ASSERT_TRUE(mesh->AttachEffectState(effect.Get()));
  effect->A.SizeX = effect->A.SizeY = 0.5f;
  effect->B.SizeX = effect->B.SizeY = effect->C.SizeX = effect->C.SizeY = 0.1f;
  SetUpMeshArrays();
  EXPECT_TRUE(effect->Draw());
  ExpectMeshArraysRestored();
  EXPECT_EQ(Pixel(12, 8), kQuadGreen);
  EXPECT_EQ(Pixel(12, 11), kQuadBlack);
  EXPECT_EQ(Pixel(4, 8), kQuadBlack);
}

TEST_F(VertexQuadEffectsGlTest, EffectsWithoutAMeshDrawNothing) {
  Pointer<EffectBillboard> billboard = new EffectBillboard();
  Pointer<EffectSpikes> spikes = new EffectSpikes();
  EXPECT_TRUE(billboard->Draw());
  EXPECT_TRUE(spikes->Draw());
  EXPECT_EQ(Pixel(8, 8), kQuadBlack);
}
