#pragma once

// A small off-screen OpenGL context for the drawing tests of the scene plug-in, with helpers to
// read state and pixels back.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/platform/offscreen_context.h"

namespace scene_plugin_test {

class OpenGLContextTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 16;
  static constexpr int kHeight = 16;

  // Skips without an X server; otherwise a current 16 x 16 RGBA context with depth and
  // stencil, its GLEW entry points loaded.
  void SetUp() override;
  void TearDown() override;

  // RGBA bytes of the pixel at (x, y) of the back buffer, y from the bottom.
  std::vector<uint8_t> Pixel(int x, int y);
  static int GetInt(uint32_t name);
  static bool IsOn(uint32_t capability);

  gl_test::OffscreenContext context_;
};

}  // namespace scene_plugin_test
