// Texture displacement drawn and read back, looking down on the field: each cell shows its
// texel's colour, a keyed colour leaves a hole, the direction picks raised or sunk boxes, and
// without usable pixels every cell is grey. Also the parameters' stream and keys, and the
// image's pixel accessors the draw reads through.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/effects/effect_tex_displacement.h"
#include "engine/foundation/keyed_value.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/scene/node.h"
#include "engine/scene/texture.h"
#include "engine/scene/texture_state.h"
#include "engine/scene/tri_mesh.h"
#include "tests/effects/effect_gl_fixture.h"
#include "tests/effects/pixel_image.h"
#include "tests/scene/scene_test_util.h"

using namespace zel;
using effects_test::PixelHost;
using effects_test::PixelImageImportable;

namespace {

using Rgb = std::vector<uint8_t>;

// A mesh that carries a texture state, as a loaded one would.
class TexturedMesh : public TriMesh {
 public:
  // Appends a render state as a loaded mesh would carry it. FieldOn uses this to add the texture
  // state.
  void Attach(RenderState* state) { RenderStateEntries().push_back(state); }

 protected:
  ~TexturedMesh() override = default;
};

// 2 x 2 texels, rows from the bottom: red, green / blue, magenta, all of alpha 255.
std::vector<uint8_t> FourTexels() {
  // Four bytes per texel, RGBA. Red is bytes 0–3, green 4–7, blue 8–11 and magenta 12–15.
  return {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 0, 255, 255};
}

class EffectTexDisplacementGlTest : public effects_test::EffectGlTest {
 protected:
  // A 2 x 2 field filling the view, one unit of height at full alpha.
  Pointer<EffectTexDisplacement> FieldOn(TexturedMesh& mesh, ImageImportableC* importable) {
    // A null importable leaves the mesh without a texture, which is the grey case.
    if (importable) {
      Pointer<TextureState> state = new TextureState();
      state->Textures[0] = new Texture();
      state->Textures[0]->SetImage(host_.ImageOf(*importable).Get());
      mesh.Attach(state.Get());
    }
    Pointer<EffectTexDisplacement> effect = new EffectTexDisplacement();
    // Two cells across two units make each cell one unit wide. In the 16 × 16 view each cell then
    // covers an 8 × 8 quadrant, whose centre pixel Cells samples.
    effect->FieldSizeX = 2.0f;
    effect->FieldSizeY = 2.0f;
    effect->CellsX = 2;
    effect->CellsY = 2;
    effect->HeightScale = 0.5f;
    EXPECT_TRUE(mesh.AttachEffectState(effect.Get()));
    return effect;
  }

  // The lower-left, lower-right, upper-left and upper-right cells.
  std::vector<Rgb> Cells() { return {Pixel(4, 4), Pixel(12, 4), Pixel(4, 12), Pixel(12, 12)}; }

  // Holds the images that the textures point at. Their pixels can be read only while the image
  // stays linked to the host.
  PixelHost host_;
};

const Rgb kTexBlack = {0, 0, 0};
const Rgb kTexRed = {255, 0, 0};
const Rgb kTexGreen = {0, 255, 0};
const Rgb kTexBlue = {0, 0, 255};
const Rgb kTexMagenta = {255, 0, 255};

TEST_F(EffectTexDisplacementGlTest, EachCellShowsItsTexelUnlessKeyedOrFacingAway) {
  struct Row {
    const char* name;
    bool key;
    float offset;
    int32_t direction;
    std::vector<Rgb> cells;
  };
  // An offset of -0.5 leaves the boxes flat and -0.75 sinks them, as the row names say. Direction
  // 1 draws only raised boxes, 2 only sunk ones, and an unknown 7 draws them all.
  const Row rows[] = {
      {"every texel", false, 0.0f, 0, {kTexRed, kTexGreen, kTexBlue, kTexMagenta}},
      {"magenta keyed out", true, 0.0f, 0, {kTexRed, kTexGreen, kTexBlue, kTexBlack}},
      {"raised only", false, 0.0f, 1, {kTexRed, kTexGreen, kTexBlue, kTexMagenta}},
      {"sunk only, all raised", false, 0.0f, 2, {kTexBlack, kTexBlack, kTexBlack, kTexBlack}},
      {"raised only, all sunk", false, -0.75f, 1, {kTexBlack, kTexBlack, kTexBlack, kTexBlack}},
      {"sunk only, all sunk", false, -0.75f, 2, {kTexRed, kTexGreen, kTexBlue, kTexMagenta}},
      {"flat at height 0", false, -0.5f, 1, {kTexRed, kTexGreen, kTexBlue, kTexMagenta}},
      {"unknown direction", false, -0.75f, 7, {kTexRed, kTexGreen, kTexBlue, kTexMagenta}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ClearToBlack();
    PixelImageImportable importable(2, 2, FourTexels());
    Pointer<TexturedMesh> mesh = new TexturedMesh();
    Pointer<EffectTexDisplacement> effect = FieldOn(*mesh, &importable);
    effect->ColourKeyEnabled = row.key;
    effect->HeightOffset = row.offset;
    effect->BoxDirection = row.direction;
    // Draw reports true whenever something is drawn, keyed cells included.
    EXPECT_TRUE(effect->Draw());
    EXPECT_EQ(Cells(), row.cells);
    // The draw leaves GL_COLOR_MATERIAL disabled.
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
  }
}

TEST_F(EffectTexDisplacementGlTest, AKeyColourMustMatchExactly) {
  std::vector<uint8_t> texels = FourTexels();
  // Byte 12 is the red channel of the magenta texel.
  texels[12] = 254;  // the magenta texel
  PixelImageImportable importable(2, 2, texels);
  Pointer<TexturedMesh> mesh = new TexturedMesh();
  Pointer<EffectTexDisplacement> effect = FieldOn(*mesh, &importable);
  // No key colour is set here, so the default applies; it keys out magenta in the "magenta keyed
  // out" row above.
  effect->ColourKeyEnabled = 1;
  effect->Draw();
  // 254 differs from the key by one step, so the cell is drawn in that colour.
  EXPECT_EQ(Cells()[3], (Rgb{254, 0, 255}));
}

TEST_F(EffectTexDisplacementGlTest, WithoutUsablePixelsEveryCellIsGrey) {
  struct Row {
    const char* name;
    int width;
    std::vector<uint8_t> pixels;
    int bpp;
  };
  // No data, 3 bytes per pixel, and zero width each leave the draw with no usable texel.
  const Row rows[] = {
      {"no pixel data", 2, {}, 32},
      {"three bytes a pixel", 2, FourTexels(), 24},
      {"no pixels wide", 0, FourTexels(), 32},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ClearToBlack();
    PixelImageImportable importable(row.width, 2, row.pixels, row.bpp);
    Pointer<TexturedMesh> mesh = new TexturedMesh();
    Pointer<EffectTexDisplacement> effect = FieldOn(*mesh, &importable);
    EXPECT_TRUE(effect->Draw());
    for (const Rgb& cell : Cells()) {
      ASSERT_EQ(cell.size(), 3u);
      // Grey reads back as 128 per channel, allowing ±1 for rounding.
      for (uint8_t c : cell) EXPECT_NEAR(c, 128, 1);
    }
  }
  ClearToBlack();
  Pointer<TexturedMesh> untextured = new TexturedMesh();
  // A mesh with no texture state is drawn grey too.
  EXPECT_TRUE(FieldOn(*untextured, nullptr)->Draw());
  EXPECT_NEAR(Cells()[0][0], 128, 1);
}

TEST_F(EffectTexDisplacementGlTest, NoCellsOrNoMeshDrawsNothing) {
  Pointer<TexturedMesh> mesh = new TexturedMesh();
  Pointer<EffectTexDisplacement> effect = FieldOn(*mesh, nullptr);
  effect->CellsY = 0;
  // With zero cells on one axis nothing is drawn, and Draw returns false.
  EXPECT_FALSE(effect->Draw());
  Pointer<Node> node = new Node();
  Pointer<EffectTexDisplacement> on_node = new EffectTexDisplacement();
  ASSERT_TRUE(node->AttachEffectState(on_node.Get()));
  // On a plain node the draw returns true but leaves every cell black.
  EXPECT_TRUE(on_node->Draw());
  EXPECT_EQ(Cells(), (std::vector<Rgb>{kTexBlack, kTexBlack, kTexBlack, kTexBlack}));
  // GL_TEXTURE_2D is left disabled afterwards.
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D) == GL_FALSE);
}

TEST_F(EffectTexDisplacementGlTest, DrawsAtMostTheStatedNumberOfCellsEachWay) {
  // Flat cells (height 0: a top and a bottom face each), counted as the polygons OpenGL's
  // feedback mode reports.
  Pointer<TexturedMesh> mesh = new TexturedMesh();
  Pointer<EffectTexDisplacement> effect = FieldOn(*mesh, nullptr);
  effect->HeightScale = 0.0f;
  effect->FieldSizeX = 1.0f;
  effect->FieldSizeY = 0.5f;
  // 200000 floats holds the capped cell count's polygons at 3 floats per vertex.
  std::vector<GLfloat> feedback(200000);
  auto polygons = [&](int32_t cells_x, int32_t cells_y) {
    effect->CellsX = cells_x;
    effect->CellsY = cells_y;
    glFeedbackBuffer(static_cast<GLsizei>(feedback.size()), GL_3D, feedback.data());
    // Feedback mode records polygons instead of rasterising them.
    glRenderMode(GL_FEEDBACK);
    effect->Draw();
    // Returns the number of values written; a negative count means the buffer overflowed, which is
    // reported as -1.
    const GLint used = glRenderMode(GL_RENDER);
    int64_t count = 0;
    // Each record is a polygon token, a vertex count, then x, y, z per vertex, since the buffer
    // uses GL_3D.
    for (GLint i = 0; i < used;) {
      const auto token = static_cast<GLint>(feedback[static_cast<size_t>(i)]);
      // Any token other than a polygon makes the count unusable.
      if (token != GL_POLYGON_TOKEN) return int64_t{-1};
      const auto corners = static_cast<GLint>(feedback[static_cast<size_t>(i + 1)]);
      i += 2 + 3 * corners;
      ++count;
    }
    return used < 0 ? int64_t{-1} : count;
  };
  const int64_t per_cell = polygons(1, 1);
  ASSERT_GT(per_cell, 0);
  constexpr int32_t kMost = EffectTexDisplacement::MAX_CELLS;
  // Both 3000 × 1 and 1 × 3000 draw exactly MAX_CELLS cells' worth of polygons, the same as kMost
  // × 1.
  EXPECT_EQ(polygons(kMost, 1), per_cell * kMost);
  EXPECT_EQ(polygons(3000, 1), per_cell * kMost);
  EXPECT_EQ(polygons(1, 3000), per_cell * kMost);
  // The cap applies only while drawing; the stored counts keep 1 and 3000.
  EXPECT_EQ(effect->CellsX, 1);
  EXPECT_EQ(effect->CellsY, 3000);
}

TEST_F(EffectTexDisplacementGlTest, TheImageHandsOutItsPixelsOnlyWithAFile) {
  PixelImageImportable importable(2, 2, FourTexels());
  Pointer<Image> image = host_.ImageOf(importable);
  EXPECT_EQ(image->GetBytesPerPixel(), 4);
  ASSERT_NE(image->GetPixelData(), nullptr);
  // Byte 5 is the green channel of texel 1, which is green: 255.
  EXPECT_EQ(image->GetPixelData()[4 + 1], 255);
  // Once unlinked from the host, the image reports 0 bytes per pixel and no data.
  image->SetHostLinked(false);
  EXPECT_EQ(image->GetBytesPerPixel(), 0);
  EXPECT_EQ(image->GetPixelData(), nullptr);
  Pointer<Image> without_file = new Image();
  // An image with an ID but no file has no pixels either.
  without_file->SetID(7);
  EXPECT_EQ(without_file->GetBytesPerPixel(), 0);
  EXPECT_EQ(without_file->GetPixelData(), nullptr);
}

TEST(EffectTexDisplacement, StoresAndKeysItsParametersInOrder) {
  Pointer<EffectTexDisplacement> effect = new EffectTexDisplacement();
  effect->CellsY = 5;
  effect->KeyColour = ColorRGB{0.0f, 1.0f, 0.0f};
  effect->ColourKeyEnabled = 1;
  effect->BoxDirection = 2;
  // Thirteen four-byte values plus the one-byte key flag make 53 of the 61 bytes above Object's
  // size.
  EXPECT_EQ(effect->GetDiskSize(), effect->Object::GetDiskSize() + 61);
  EXPECT_EQ(effect->GetMemorySize(), 132);
  EXPECT_EQ(effect->GetEffectType(), 5);
  zel_test::ExpectRoundTrip({effect.Get()});
  SceneStream loaded;
  // The same objects are saved and loaded back, so the parameters can be read through a fresh
  // object.
  ASSERT_TRUE(zel_test::LoadBytes(loaded, zel_test::SaveObjects({effect.Get()})));
  auto* again = static_cast<EffectTexDisplacement*>(
      Object::CastTo(loaded.GetTopLevel(0), EffectTexDisplacement::TYPE));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->CellsY, 5);
  EXPECT_EQ(again->KeyColour.G, 1.0f);
  EXPECT_EQ(again->ColourKeyEnabled, 1);
  EXPECT_EQ(again->BoxDirection, 2);
  // Keys run from 10240 (FieldSizeX) to 10249 (BoxDirection) in storage order; 10250 is unused.
  EXPECT_EQ(effect->GetKeyedValue(10242), &effect->CellsX);
  EXPECT_EQ(effect->GetKeyedValue(10246), &effect->Colour);
  EXPECT_EQ(effect->GetKeyedValue(10247), &effect->ColourKeyEnabled);
  EXPECT_EQ(effect->GetKeyedValue(10248), &effect->KeyColour);
  EXPECT_EQ(effect->GetKeyedValue(10249), &effect->BoxDirection);
  EXPECT_EQ(effect->GetKeyedValue(10250), nullptr);
}

// The stored parameters after the EffectState part, made by hand, each with a value of its
// own, and each parameter under its own key.
TEST(EffectTexDisplacement, ARecordFromBytesFillsEachParameterUnderItsKey) {
  zel_test::StreamBuilder b;
  b.TopLevel();
  b.ObjectPart("ZelEffectTexDisplacement", 1, "", 0, 1, 0).EffectPart(0, 0);
  b.Float(8).Float(6);                        // field size
  b.Int32(5).Int32(7);                        // cells
  b.Float(-1.5f);                             // height offset
  b.Float(3.5f);                              // height scale
  b.Float(0.1f).Float(0.2f).Float(0.3f);      // colour
  // The key flag is a single byte, so everything after it is stored unaligned.
  b.Byte(1);                                  // colour key enabled
  b.Float(0.4f).Float(0.5f).Float(0.6f);      // key colour
  b.Int32(2);                                 // direction
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  auto* effect = static_cast<EffectTexDisplacement*>(
      Object::CastTo(stream.GetTopLevel(0), EffectTexDisplacement::TYPE));
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->FieldSizeX, 8.0f);
  EXPECT_EQ(effect->FieldSizeY, 6.0f);
  EXPECT_EQ(effect->CellsX, 5);
  EXPECT_EQ(effect->CellsY, 7);
  EXPECT_EQ(effect->HeightOffset, -1.5f);
  EXPECT_EQ(effect->HeightScale, 3.5f);
  EXPECT_EQ(effect->Colour, ColorRGB(0.1f, 0.2f, 0.3f));
  EXPECT_EQ(effect->ColourKeyEnabled, 1);
  EXPECT_EQ(effect->KeyColour, ColorRGB(0.4f, 0.5f, 0.6f));
  EXPECT_EQ(effect->BoxDirection, 2);
  struct Key {
    int32_t key;
    const void* address;
    KeyedValueType type;
    uint32_t width;
  };
  // Each key's address, type and width must match the field it names; both colours are 12 bytes
  // wide.
  const Key keys[] = {
      {10240, &effect->FieldSizeX, KeyedValueType::FLOAT, 4},
      {10241, &effect->FieldSizeY, KeyedValueType::FLOAT, 4},
      {10242, &effect->CellsX, KeyedValueType::INT32, 4},
      {10243, &effect->CellsY, KeyedValueType::INT32, 4},
      {10244, &effect->HeightOffset, KeyedValueType::FLOAT, 4},
      {10245, &effect->HeightScale, KeyedValueType::FLOAT, 4},
      {10246, &effect->Colour, KeyedValueType::FLOAT, 12},
      {10247, &effect->ColourKeyEnabled, KeyedValueType::BYTE, 1},
      {10248, &effect->KeyColour, KeyedValueType::FLOAT, 12},
      {10249, &effect->BoxDirection, KeyedValueType::INT32, 4},
  };
  for (const Key& k : keys) {
    SCOPED_TRACE(k.key);
    const KeyedValue value = effect->DescribeKeyedValue(k.key);
    EXPECT_EQ(value.Address, k.address);
    EXPECT_EQ(value.Type, k.type);
    EXPECT_EQ(value.Width, k.width);
  }
  EXPECT_EQ(effect->GetDiskSize(), effect->Object::GetDiskSize() + 61);
  // Saving the loaded effect reproduces the hand-built bytes exactly.
  EXPECT_EQ(zel_test::SaveObjects({effect}), b.bytes);
}

}  // namespace
