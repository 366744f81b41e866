#pragma once

// A small off-screen OpenGL context for the effect drawing tests, cleared to black, with
// identity matrices (the unit square fills the view) and a pixel read-back.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/platform/offscreen_context.h"

namespace effects_test {

class EffectGlTest : public ::testing::Test {
 public:
  static constexpr int kWidth = 16;
  static constexpr int kHeight = 16;

 protected:
  // Skips without an X server; otherwise a current 16 x 16 RGBA context, its GLEW entry
  // points loaded.
  void SetUp() override;
  // Fails on an OpenGL error left by the test.
  void TearDown() override;

  // Viewport over the whole buffer, identity matrices, no lighting, depth test or culling.
  void ResetView();
  void ClearToBlack();
  // RGB bytes of the pixel at (x, y) of the back buffer, y from the bottom.
  std::vector<uint8_t> Pixel(int x, int y);

  gl_test::OffscreenContext context_;
};

}  // namespace effects_test
