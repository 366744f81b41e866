#pragma once

// A 640 x 480 OpenGL device window in a device context, its viewport's layout and frame its
// pixels, for the drawing tests of what the runtime draws into a window.

#include <gtest/gtest.h>

#include "runtime/device_context.h"
#include "runtime/time_context.h"

class OpenGLDeviceC;
class ViewportC;

namespace device_window_test {

class DeviceWindowTest : public ::testing::Test {
 public:
  static constexpr int WIDTH = 640;
  static constexpr int HEIGHT = 480;

 protected:
  // Skips without an X server.
  void SetUp() override;

  // Owned by m_dc.
  OpenGLDeviceC* m_device = nullptr;
  ViewportC* m_viewport = nullptr;
  DeviceContextC m_dc;
  TimeContextC m_time{120, 4, 2};
};

}  // namespace device_window_test
