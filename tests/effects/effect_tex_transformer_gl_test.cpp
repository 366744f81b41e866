// The texture transformer drawn and read back: a two-texel texture across the quad shows
// which texture matrix each order builds on which unit, the textured unit switches the others
// off for the draw only, and the unit count is read at the first draw.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/effects/effect_tex_transformer.h"
#include "engine/foundation/pointer.h"
#include "tests/effects/effect_gl_fixture.h"
#include "tests/effects/quad_mesh.h"

using namespace zel;
using effects_test::MakeQuadMesh;

namespace {

using Rgb = std::vector<uint8_t>;
// Colours as read back: red is the vertex colour, which shows only where unit 0's texture is off,
// and blue and green are the two texels.
const Rgb kTransformerRed = {255, 0, 0};
const Rgb kTransformerGreen = {0, 255, 0};
const Rgb kTransformerBlue = {0, 0, 255};

class EffectTexTransformerGlTest : public effects_test::EffectGlTest {
 protected:
  // Uploads the 2 x 1 texture on unit 0 and points the vertex, colour and texture-coordinate
  // arrays at the quad, so that each test only has to draw and read back.
  void SetUp() override {
    EffectGlTest::SetUp();
    // Without a context no GL call is made here; TearDown makes the same check through
    // context_.made().
    if (IsSkipped() || HasFatalFailure()) return;
    // Texels blue then green along s, repeating, replacing the red vertex colour.
    const uint8_t texels[6] = {0, 0, 255, 0, 255, 0};
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // The 3-byte texels are read with no row padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    // Nearest filtering gives each s exactly one texel, blue below 0.5 and green from 0.5, so the
    // read-back colours can be compared exactly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_TEXTURE_2D);
    mesh_ = MakeQuadMesh(TriMesh::TRIANGLE_STRIP, 2, {0, 1, 2, 3});
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, mesh_->GetVertices());
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(3, GL_FLOAT, 0, mesh_->GetColors());
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, kTexCoords);
  }
  void TearDown() override {
    if (context_.made()) {
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      glDisableClientState(GL_COLOR_ARRAY);
      glDisableClientState(GL_VERTEX_ARRAY);
      glDeleteTextures(1, &texture_);
    }
    EffectGlTest::TearDown();
  }

  // Makes a new effect the mesh's only attached effect state; each one reports a unit count of 0
  // until its first draw.
  Pointer<EffectTexTransformer> Transformer() {
    Pointer<EffectTexTransformer> effect = new EffectTexTransformer();
    mesh_->DetachEffectState(mesh_->GetEffectStates());
    EXPECT_TRUE(mesh_->AttachEffectState(effect.Get()));
    return effect;
  }

  // Texture coordinates s = 1/16 and 7/16 of the quad.
  Rgb Near() { return Pixel(4, 8); }
  Rgb Far() { return Pixel(7, 8); }

  // Both s and t run from 0 to 1 across the four strip corners; under the default GL_REPEAT wrap,
  // a transformed s past 1 wraps back into the texture.
  static constexpr float kTexCoords[8] = {0, 0, 1, 0, 0, 1, 1, 1};
  GLuint texture_ = 0;
  Pointer<TriMesh> mesh_;
};

TEST_F(EffectTexTransformerGlTest, EachOrderBuildsItsMatrixOnTheChosenUnits) {
  // Translation 0.5 and scale 2: T x S maps s to 2s + 0.5, S x T to 2s + 1.
  struct Row {
    const char* name;
    int32_t order;
    int32_t transformed_unit;
    Rgb near;
    Rgb far;
  };
  // Worked for T x S: at s = 1/16, 2s + 0.5 = 0.625, texel 1, green; at 7/16 it is 1.375, which
  // wraps to 0.375, texel 0, blue. S x T gives 1.125 and 1.875, so 0.125 is blue and 0.875 green;
  // the identity keeps 0.0625 and 0.4375, both blue.
  const Row rows[] = {
      {"order 0 is T x S", 0, 0, kTransformerGreen, kTransformerBlue},
      {"order 1 is T x S", 1, 0, kTransformerGreen, kTransformerBlue},
      {"order 2 is T x S", 2, 0, kTransformerGreen, kTransformerBlue},
      {"order 3 is S x T", 3, 0, kTransformerBlue, kTransformerGreen},
      {"order 4 is S x T", 4, 0, kTransformerBlue, kTransformerGreen},
      {"order 5 is S x T", 5, 0, kTransformerBlue, kTransformerGreen},
      {"unknown order keeps the identity", 6, 0, kTransformerBlue, kTransformerBlue},
      {"unit 1 is the textured one", 0, 1, kTransformerGreen, kTransformerBlue},
      {"unit 2 leaves unit 0 alone", 0, 2, kTransformerBlue, kTransformerBlue},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ClearToBlack();
    Pointer<EffectTexTransformer> effect = Transformer();
    effect->Order = row.order;
    effect->TransformedUnit = row.transformed_unit;
    effect->Translation[0] = 0.5f;
    effect->Scale[0] = 2.0f;
    effect->Scale[1] = 2.0f;
    EXPECT_TRUE(effect->Draw());
    EXPECT_EQ(Near(), row.near);
    EXPECT_EQ(Far(), row.far);
    // The matrices are popped again; the texture mode and the last unit stay current.
    glActiveTextureARB(GL_TEXTURE0_ARB);
    GLfloat matrix[16];
    glGetFloatv(GL_TEXTURE_MATRIX, matrix);
    // In the column-major matrix, element 12 is the s translation and element 0 the s scale, so 0
    // and 1 show the identity.
    EXPECT_EQ(matrix[12], 0.0f);
    EXPECT_EQ(matrix[0], 1.0f);
  }
}

TEST_F(EffectTexTransformerGlTest, TheUnitCountIsReadAtTheFirstDraw) {
  Pointer<EffectTexTransformer> effect = Transformer();
  // Before any draw no units have been counted.
  EXPECT_EQ(effect->GetUnitCount(), 0);
  EXPECT_TRUE(effect->Draw());
  GLint units = 0;
  glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
  // The count is the implementation's unit count held to at most 8, and the multi-unit rows need
  // at least two of them.
  const int32_t expected = std::min<int32_t>(units, 8);
  ASSERT_GE(expected, 2);
  EXPECT_EQ(effect->GetUnitCount(), expected);
  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
  EXPECT_EQ(active, static_cast<GLint>(GL_TEXTURE0_ARB) + expected - 1);
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_TEXTURE);
  // Restores the default matrix mode, which the draw leaves as GL_TEXTURE.
  glMatrixMode(GL_MODELVIEW);
}

TEST_F(EffectTexTransformerGlTest, ATexturedUnitSwitchesTheOthersOffForTheDrawOnly) {
  struct Row {
    int32_t textured_unit;
    Rgb near;
  };
  // Unit 0 holds the texture. Textured unit 0 or 1 keeps it drawn (blue at s = 1/16), while unit 2
  // switches unit 0 off for the draw, so the red vertex colour shows.
  for (const Row& row :
       {Row{0, kTransformerBlue}, Row{1, kTransformerBlue}, Row{2, kTransformerRed}}) {
    SCOPED_TRACE(row.textured_unit);
    ClearToBlack();
    glActiveTextureARB(GL_TEXTURE0_ARB);
    Pointer<EffectTexTransformer> effect = Transformer();
    effect->TexturedUnit = row.textured_unit;
    EXPECT_TRUE(effect->Draw());
    EXPECT_EQ(Near(), row.near);
    // On again where it was on, and nowhere else.
    for (int32_t u = 0; u < effect->GetUnitCount(); ++u) {
      glActiveTextureARB(GL_TEXTURE0_ARB + static_cast<GLenum>(u));
      // SetUp enabled texturing only on unit 0, so after the draw no other unit may be on.
      EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), u == 0 ? GL_TRUE : GL_FALSE) << u;
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
  }
}

TEST(EffectTexTransformer, StoresNothingButKeysItsParameters) {
  Pointer<EffectTexTransformer> effect = new EffectTexTransformer();
  effect->Order = 3;
  // With Order set, the disk size is still only 8 bytes past the base Object's.
  EXPECT_EQ(effect->GetDiskSize(), effect->Object::GetDiskSize() + 8);
  EXPECT_EQ(effect->GetMemorySize(), 128);
  EXPECT_EQ(effect->GetEffectType(), 9);
  // Keys start at 10240 with Order. The vectors take three keys each, so Translation starts at
  // 10243, Rotation ends at 10248 and Scale ends at 10251, and 10252 names nothing.
  EXPECT_EQ(effect->GetKeyedValue(10240), &effect->Order);
  EXPECT_EQ(effect->GetKeyedValue(10242), &effect->TexturedUnit);
  EXPECT_EQ(effect->GetKeyedValue(10243), &effect->Translation[0]);
  EXPECT_EQ(effect->GetKeyedValue(10248), &effect->Rotation[2]);
  EXPECT_EQ(effect->GetKeyedValue(10251), &effect->Scale[2]);
  EXPECT_EQ(effect->GetKeyedValue(10252), nullptr);
}

}  // namespace
