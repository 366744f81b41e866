#pragma once

// A small off-screen OpenGL context for the effect drawing tests, cleared to black, with
// identity matrices (the unit square fills the view) and a pixel read-back.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/glx_config.h"
#include "platform/glx_context.h"
#include "platform/glx_pbuffer.h"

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

  platform::GlxConfig config_;
  std::unique_ptr<platform::GlxPbuffer> pbuffer_;
  std::unique_ptr<platform::GlxContext> context_;
};

}  // namespace effects_test
