/*
 * Gives each drawing test a real OpenGL window of WIDTH by HEIGHT pixels in a device context,
 * whose viewport has both layout and frame equal to the window's pixels.
 */
#include "device_window_fixture.h"

#include <cstdlib>

#include "platform/x11/x11_display.h"
#include "runtime/box2.h"
#include "runtime/opengl_device.h"
#include "runtime/viewport.h"
#include "tests/platform/display_required.h"

namespace device_window_test {

void DeviceWindowTest::SetUp() {
  if (gl_test::no_display(platform::X11Display::get())) GTEST_SKIP() << "no X server";
  // Set before the device exists, overwriting any earlier value.
  setenv("SORVANTE_UNATTENDED", "window", 1);
  m_device = new OpenGLDeviceC();
  m_dc.add_device(m_device);
  m_viewport = static_cast<ViewportC*>(m_device->query_interface(SUPERCLASS_VIEWPORT));
  const Box2C all(Vector2C(0, 0), Vector2C(WIDTH, HEIGHT));
  m_viewport->set_layout(all);
  m_viewport->set_frame(all);
  ASSERT_TRUE(m_device->create_window(nullptr, nullptr, 123, 2, WIDTH, HEIGHT, 0, nullptr));
}

}  // namespace device_window_test
