/*
 * Base for the drawing tests: the constructor fixes the window size and the time context, and
 * SetUp opens an OpenGL window whose viewport layout and frame both cover the pixel rectangle, so
 * layout units are pixels. add_image imports a picture into the file list and builds its texture,
 * and a drawing test then calls read_pixels before it queries pixel or lit.
 */
#include "tests/image/image_window_fixture.h"

#include <GL/gl.h>

#include <cstdio>
#include <string>

#include "platform/x11/x11_display.h"
#include "plugins/image/texture_image_importable.h"
#include "runtime/box2.h"
#include "runtime/opengl_device.h"
#include "runtime/viewport.h"
#include "tests/platform/display_required.h"

namespace image_window {

ImageWindowTest::ImageWindowTest(int width, int height, int timing_word)
    : m_width(width), m_height(height), m_time(120, 4, timing_word) {}

void ImageWindowTest::SetUp() {
  // Without an X server the test is skipped before any device is made.
  if (gl_test::no_display(platform::X11Display::get())) GTEST_SKIP() << "no X server";
  m_device = new OpenGLDeviceC();
  m_context.add_device(m_device);
  ASSERT_TRUE(m_device->create_window(nullptr, nullptr, 0, 2, m_width, m_height, 0, nullptr));
  m_device->activate();
  auto* viewport = static_cast<ViewportC*>(m_device->query_interface(SUPERCLASS_VIEWPORT));
  ASSERT_NE(viewport, nullptr);
  // Layout and frame use the same box as the window, one unit for each pixel.
  const Box2C screen(Vector2C(0, 0), Vector2C(m_width, m_height));
  viewport->set_dimension(0, 0, m_width, m_height);
  viewport->set_layout(screen);
  viewport->set_frame(screen);
  glViewport(0, 0, m_width, m_height);
}

void ImageWindowTest::read_pixels() {
  m_pixels.resize(static_cast<size_t>(m_width) * m_height * 4);
  glReadBuffer(GL_BACK);
  // Alignment 1 packs the rows tightly, which pixel() relies on when it indexes width * 4 bytes a
  // row.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, m_pixels.data());
}

Rgb ImageWindowTest::pixel(int x, int y) const {
  // glReadPixels returns the bottom row first, so y counts from the bottom of the window.
  const uint8_t* p = &m_pixels[(static_cast<size_t>(y) * m_width + x) * 4];
  return {p[0], p[1], p[2]};
}

bool ImageWindowTest::lit(int x, int y) const {
  const Rgb p = pixel(x, y);
  // A pixel counts as lit when any channel is above zero.
  return p[0] + p[1] + p[2] > 0;
}

FileHandleC* ImageWindowTest::add_image(TextureImageImportable* importer,
                                        const plugin_fixture::Bytes& file, bool expect_ok) {
  const std::string path = plugin_fixture::write_temp_file("gl_picture", file);
  EXPECT_EQ(importer->load_file(path.c_str(), nullptr), expect_ok);
  std::remove(path.c_str());
  // The texture is built even after a failed load, as the initialise walk would build it.
  importer->initialize(1, &m_context, &m_time);
  return m_files.add_file(importer, 0);
}

}  // namespace image_window
