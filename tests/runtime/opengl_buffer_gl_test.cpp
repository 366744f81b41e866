/*
 * Tests the off-screen graphics buffer that OpenGLDeviceC makes, against a live X server. SetUp
 * skips when no display is present; otherwise it builds a device with a 64 x 64 framed window and
 * makes its context current. Each test makes a buffer through the device and draws into it by
 * setting the buffer as the device's render target. It then checks the result with plain GL reads
 * or through the buffer's read_pixels. The tests cover read-back in three formats, the texture
 * filled by flush, the cases where bind_texture binds nothing, and the state after release_surface
 * or a failed init.
 */
#include "runtime/opengl_buffer.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/x11/glx_context.h"
#include "platform/x11/x11_display.h"
#include "runtime/box2.h"
#include "runtime/color.h"
#include "runtime/opengl_device.h"
#include "runtime/viewport.h"
#include "tests/platform/display_required.h"

namespace {

using BufferPtr = std::unique_ptr<GraphicsBufferC, void (*)(GraphicsBufferC*)>;

BufferPtr make_buffer(OpenGLDeviceC& device) {
  // Buffers are given back through release, not delete, so the unique_ptr carries a
  // function-pointer deleter; the captureless lambda converts to that pointer type.
  return BufferPtr(device.create_buffer(), [](GraphicsBufferC* buffer) { buffer->release(); });
}

// A device that is not the OpenGL device: textures are bound only for the OpenGL one.
class OtherDevice : public DeviceInterfaceC {
 public:
  // Only the interface is implemented, with a class id of its own; the test below expects
  // bind_texture to leave the texture binding untouched for this device.
  CoreObjectC* create() override { return new OtherDevice(); }
  SuperClassIdC get_super_class_id() override { return SUPERCLASS_GRAPHICS_DEVICE; }
  ClassIdC get_class_id() override { return ClassIdC(1, 2); }
  const char* get_name() override { return "other"; }
  int save(ChunkWriterC*) override { return 0; }
  int load(ChunkReaderC*) override { return 0; }
};

class OpenGLBufferTest : public ::testing::Test {
 protected:
  // Layout and frame are set before create_window, as the player does, so the window's viewport
  // starts at 64 x 64; mode 2 is the framed window the device tests also use.
  void SetUp() override {
    if (gl_test::no_display(platform::X11Display::get())) GTEST_SKIP() << "no X server";
    m_device = std::make_unique<OpenGLDeviceC>();
    auto* viewport = static_cast<ViewportC*>(m_device->query_interface(SUPERCLASS_VIEWPORT));
    viewport->set_layout(Box2C({0, 0}, {64, 64}));
    viewport->set_frame(Box2C({0, 0}, {64, 64}));
    ASSERT_TRUE(m_device->create_window(nullptr, nullptr, 123, 2, 64, 64, 0, nullptr));
    m_device->activate();
  }

  // Draws into the buffer as the Scene to Image importer does: bind, clear, draw, flush.
  void render_into(GraphicsBufferC& buffer, const ColorC& background) {
    // The status must be 0 after binding, the value init gives a buffer that has a surface; the
    // tests below read the buffer only after this sequence.
    ASSERT_EQ(m_device->set_render_target(&buffer), nullptr);
    ASSERT_EQ(buffer.get_status(), 0);
    m_device->begin_frame();
    m_device->clear(15, background, 1.0f, 0);
    m_device->begin_effects();
    // A blue square over the lower left quarter, in the buffer's own viewport.
    auto* viewport = static_cast<ViewportC*>(m_device->query_interface(SUPERCLASS_VIEWPORT));
    const int w = viewport->get_width();
    const int h = viewport->get_height();
    // While the buffer is the target, the device's viewport query answers the buffer's viewport,
    // so w and h are the buffer's size. For 300 x 200 the square covers x 0..150 and y 0..100.
    const Box2C all({0, 0}, {static_cast<float>(w), static_cast<float>(h)});
    viewport->set_layout(all);
    viewport->set_frame(all);
    viewport->set_ortho_pixel(all, -1, 1);
    glColor3f(0, 0, 1);
    glRecti(0, 0, w / 2, h / 2);
    m_device->end_effects();
    m_device->end_frame();
    // flush is what fills the buffer's texture, and clearing the target afterwards sends drawing
    // back to the window.
    m_device->flush();
    m_device->set_render_target(nullptr);
  }

  std::unique_ptr<OpenGLDeviceC> m_device;
};

TEST_F(OpenGLBufferTest, RendersOffScreenAndReadsBack) {
  BufferPtr buffer = make_buffer(*m_device);
  // Before init there is no surface and the status is 1.
  EXPECT_EQ(buffer->get_status(), 1);
  ASSERT_TRUE(buffer->init(1, 300, 200));
  EXPECT_EQ(buffer->get_status(), 0);
  auto* viewport = static_cast<ViewportC*>(buffer->query_interface(SUPERCLASS_VIEWPORT));
  ASSERT_NE(viewport, nullptr);
  // The viewport takes the size the server gave.
  EXPECT_EQ(viewport->get_width(), 300);
  EXPECT_EQ(viewport->get_height(), 200);
  // init leaves the device's context current.
  EXPECT_TRUE(m_device->get_glrc()->is_current());

  render_into(*buffer, ColorC(0, 1, 0, 1));
  // Read with the device's context current: the buffer's own surface is read all the same.
  std::vector<unsigned char> rgb(300 * 200 * 3, 7);
  buffer->read_pixels(GraphicsBufferC::FORMAT_RGB, rgb.data());
  auto at = [&](int x, int y) { return &rgb[(y * 300 + x) * 3]; };
  // Rows count from the bottom: (10, 10) lies inside the 150 x 100 blue square, and (160, 10) is
  // low enough but past x = 150, so it is green.
  EXPECT_EQ(at(10, 10)[2], 255);    // blue quarter
  EXPECT_EQ(at(10, 10)[1], 0);
  EXPECT_EQ(at(290, 190)[1], 255);  // green elsewhere
  EXPECT_EQ(at(290, 190)[2], 0);
  EXPECT_EQ(at(160, 10)[1], 255);
  EXPECT_TRUE(m_device->get_glrc()->is_current());

  std::vector<unsigned char> rgba(300 * 200 * 4, 0);
  buffer->read_pixels(GraphicsBufferC::FORMAT_RGBA, rgba.data());
  // Pixel (290, 190) starts at byte (190 * 300 + 290) * 4; the + 1 selects green.
  EXPECT_EQ(rgba[(190 * 300 + 290) * 4 + 1], 255);
  std::vector<float> depth(300 * 200, -1.0f);
  buffer->read_pixels(GraphicsBufferC::FORMAT_DEPTH, depth.data());
  // The clear's depth of 1.0 is left where only the background was cleared.
  EXPECT_FLOAT_EQ(depth[190 * 300 + 290], 1.0f);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OpenGLBufferTest, FlushCopiesThePictureIntoTheSharedTexture) {
  BufferPtr buffer = make_buffer(*m_device);
  ASSERT_TRUE(buffer->init(1, 64, 64));
  auto* opengl_buffer = static_cast<OpenGLBufferC*>(buffer.get());
  ASSERT_NE(opengl_buffer->get_texture(), 0u);
  // Mode 1 makes a texture at init; after render_into the buffer holds a red background with a
  // blue lower-left quarter.
  render_into(*buffer, ColorC(1, 0, 0, 1));

  // In the device's window: bind the buffer's texture and draw it over the whole window.
  m_device->activate();
  m_device->clear(15, ColorC(0, 0, 0, 1), 1.0f, 0);
  auto* viewport = static_cast<ViewportC*>(m_device->query_interface(SUPERCLASS_VIEWPORT));
  // The window's 64 x 64 pixels map to 0..1, so the quad below with texture coordinates 0..1
  // stretches the whole texture over the window.
  viewport->set_ortho(Box2C({0, 0}, {64, 64}), 0, 1, 1, 0, -1, 1);
  buffer->bind_texture(m_device.get(), 0x30);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<unsigned>(bound), opengl_buffer->get_texture());
  GLint texture_width = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &texture_width);
  EXPECT_EQ(texture_width, 64);
  glEnable(GL_TEXTURE_2D);
  glColor3f(1, 1, 1);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0); glVertex2f(0, 0);
  glTexCoord2f(1, 0); glVertex2f(1, 0);
  glTexCoord2f(1, 1); glVertex2f(1, 1);
  glTexCoord2f(0, 1); glVertex2f(0, 1);
  glEnd();
  glDisable(GL_TEXTURE_2D);
  unsigned char low[3] = {}, high[3] = {};
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(8, 8, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, low);
  // (8, 8) lies in the lower-left 32 x 32 quarter and (56, 56) in the red part.
  glReadPixels(56, 56, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, high);
  EXPECT_EQ(low[2], 255);   // the blue quarter came through the texture
  EXPECT_EQ(high[0], 255);  // and the red background
  EXPECT_EQ(high[2], 0);
}

TEST_F(OpenGLBufferTest, BindsNothingForAnotherDeviceOrWithoutATexture) {
  BufferPtr plain = make_buffer(*m_device);
  // Mode 0 keeps no texture, so get_texture stays 0.
  ASSERT_TRUE(plain->init(0, 32, 32));  // mode 0 keeps no texture
  EXPECT_EQ(static_cast<OpenGLBufferC*>(plain.get())->get_texture(), 0u);
  BufferPtr textured = make_buffer(*m_device);
  ASSERT_TRUE(textured->init(1, 32, 32));
  OtherDevice other;
  // Unbinding first makes any binding in the loop show up as a nonzero name.
  glBindTexture(GL_TEXTURE_2D, 0);
  // Each case has a missing piece: a buffer without a texture, a device that is not the OpenGL
  // one, or no device at all.
  for (auto [buffer, device] : {std::pair<GraphicsBufferC*, DeviceInterfaceC*>{plain.get(), m_device.get()},
                                {textured.get(), &other},
                                {textured.get(), nullptr}}) {
    buffer->bind_texture(device, 0);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
  }
}

TEST_F(OpenGLBufferTest, UnknownFormatReadsNothingAndKeepsTheReadBuffer) {
  BufferPtr buffer = make_buffer(*m_device);
  ASSERT_TRUE(buffer->init(1, 16, 16));
  ASSERT_EQ(m_device->set_render_target(buffer.get()), nullptr);
  glReadBuffer(GL_FRONT);
  std::vector<unsigned char> data(16 * 16 * 4, 0xAB);
  // 6 is no format the buffer knows.
  buffer->read_pixels(6, data.data());
  for (unsigned char byte : data) ASSERT_EQ(byte, 0xAB);
  GLint read_buffer = 0;
  glGetIntegerv(GL_READ_BUFFER, &read_buffer);
  EXPECT_EQ(read_buffer, GL_FRONT);
  // A real RGB read is expected to leave GL_READ_BUFFER as the caller set it as well.
  buffer->read_pixels(GraphicsBufferC::FORMAT_RGB, data.data());
  glGetIntegerv(GL_READ_BUFFER, &read_buffer);
  EXPECT_EQ(read_buffer, GL_FRONT);
  m_device->set_render_target(nullptr);
}

TEST_F(OpenGLBufferTest, ReleaseAndFailedInitLeaveNoSurface) {
  BufferPtr buffer = make_buffer(*m_device);
  ASSERT_TRUE(buffer->init(1, 16, 16));
  auto* opengl_buffer = static_cast<OpenGLBufferC*>(buffer.get());
  // After release_surface the buffer reports status 1, has no texture, activate returns 0,
  // read_pixels writes nothing and flush does nothing.
  opengl_buffer->release_surface();
  EXPECT_EQ(buffer->get_status(), 1);
  EXPECT_FALSE(opengl_buffer->has_surface());
  EXPECT_EQ(opengl_buffer->get_texture(), 0u);
  EXPECT_EQ(buffer->activate(), 0);
  std::vector<unsigned char> data(16 * 16 * 3, 0xCD);
  buffer->read_pixels(GraphicsBufferC::FORMAT_RGB, data.data());
  EXPECT_EQ(data[0], 0xCD);
  buffer->flush();  // nothing to finish

  // A zero width fails init, and the status stays at 1.
  EXPECT_FALSE(buffer->init(1, 0, 16));
  EXPECT_EQ(buffer->get_status(), 1);
  // A buffer bound as the target reports the missing surface to its user.
  EXPECT_EQ(m_device->set_render_target(buffer.get()), nullptr);
  EXPECT_EQ(buffer->get_status(), 1);
  m_device->set_render_target(nullptr);

  // set_device takes only OpenGL devices.
  OpenGLBufferC orphan;
  // A buffer made directly has no device, so init fails until set_device supplies the OpenGL
  // device.
  EXPECT_FALSE(orphan.init(1, 16, 16));
  orphan.set_device(m_device.get());
  EXPECT_TRUE(orphan.init(1, 16, 16));
  EXPECT_EQ(orphan.get_status(), 0);
}

}  // namespace
