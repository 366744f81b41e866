// Metaballs drawn and read back: a ball in the middle of the view covers the centre in the
// current colour and not the corners; no grid, no pixels.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/effects/effect_metaballs.h"
#include "engine/foundation/pointer.h"
#include "tests/effects/effect_gl_fixture.h"

using namespace zel;

namespace {

class EffectMetaballsGlTest : public effects_test::EffectGlTest {};

TEST_F(EffectMetaballsGlTest, ABallCoversTheMiddleOfTheView) {
  Pointer<EffectMetaballs> effect = new EffectMetaballs();
  std::fill(effect->GridSize, effect->GridSize + 3, 1.8f);
  std::fill(effect->Resolution, effect->Resolution + 3, 16);
  effect->Balls[0].Active = 1;
  effect->Balls[0].Radius = 0.5f;
  EXPECT_FALSE(effect->Draw());
  EXPECT_EQ(Pixel(8, 8), (std::vector<uint8_t>{0, 0, 0}));
  effect->Update(0.0f);
  glColor3f(0.0f, 1.0f, 0.0f);
  EXPECT_TRUE(effect->Draw());
  EXPECT_EQ(Pixel(8, 8), (std::vector<uint8_t>{0, 255, 0}));
  EXPECT_EQ(Pixel(1, 1), (std::vector<uint8_t>{0, 0, 0}));
  EXPECT_EQ(Pixel(14, 8), (std::vector<uint8_t>{0, 0, 0}));
}

}  // namespace
