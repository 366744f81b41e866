// The stream effect drawn: its flares cover the view where they travel, coloured by the
// target's material, and the draw leaves the enable state as it found it.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/effects/effect_stream.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/material_state.h"
#include "engine/scene/node.h"
#include "tests/effects/effect_gl_fixture.h"

using namespace zel;

namespace {

// A node with a material attached, as a loaded scene attaches it.
class MaterialNode : public Node {
 public:
  explicit MaterialNode(const ColorRGB& diffuse) {
    Pointer<MaterialState> material = new MaterialState();
    material->Diffuse = diffuse;
    RenderStateEntries().push_back(material.Get());
  }

 protected:
  ~MaterialNode() override = default;
};

class EffectStreamGlTest : public effects_test::EffectGlTest {
 protected:
  // One flare on the view axis: no spread, a short stream, a unit quad about the centre.
  Pointer<EffectStream> OneFlare(Object* target) {
    Pointer<EffectStream> stream = new EffectStream();
    stream->SetTarget(target);
    stream->ThreadCount = 1;
    stream->FlareCount = 1;
    stream->SpreadScale = 0.0f;
    stream->Length = 0.5f;
    stream->SizeX = stream->SizeY = 1.0f;
    return stream;
  }
};

}  // namespace

TEST_F(EffectStreamGlTest, DrawsItsFlaresInTheMaterialColour) {
  const std::vector<uint8_t> red = {255, 0, 0};
  const std::vector<uint8_t> black = {0, 0, 0};
  Pointer<MaterialNode> node = new MaterialNode({1.0f, 0.0f, 0.0f});
  Pointer<EffectStream> stream = OneFlare(node.Get());
  EXPECT_TRUE(stream->Draw());
  EXPECT_EQ(Pixel(8, 8), red);
  EXPECT_EQ(Pixel(6, 10), red);
  EXPECT_EQ(Pixel(1, 1), black);
  EXPECT_EQ(Pixel(14, 14), black);
  EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));

  // Without a length nothing is drawn.
  ClearToBlack();
  stream->Length = 0.0f;
  EXPECT_FALSE(stream->Draw());
  EXPECT_EQ(Pixel(8, 8), black);
}

TEST_F(EffectStreamGlTest, DrawsWhiteWithoutAMaterial) {
  Pointer<Node> node = new Node();
  Pointer<EffectStream> stream = OneFlare(node.Get());
  stream->Colour = {0.0f, 1.0f, 0.0f};
  EXPECT_TRUE(stream->Draw());
  EXPECT_EQ(Pixel(8, 8), (std::vector<uint8_t>{0, 255, 0}));
}
