#pragma once

// The image plug-in's drawing tests' window: an OpenGL device window whose layout is its
// pixels, the device in a device context, and a file list for the pictures the effects show.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "runtime/device_context.h"
#include "runtime/file_list.h"
#include "runtime/time_context.h"
#include "tests/image/plugin_fixture.h"

class FileHandleC;
class OpenGLDeviceC;
class TextureImageImportable;

namespace image_window {

using Rgb = std::array<int, 3>;

class ImageWindowTest : public ::testing::Test {
 protected:
  // A width x height window; the time context's timing word as given.
  ImageWindowTest(int width, int height, int timing_word);

  // Skips without an X server; leaves the window's context current.
  void SetUp() override;

  // Reads the back buffer's pixels, for pixel() and lit().
  void read_pixels();
  Rgb pixel(int x, int y) const;
  bool lit(int x, int y) const;

  // Imports the file through the importer (taken over by the file list), creates the
  // texture as the initialise walk does and returns the handle.
  FileHandleC* add_image(TextureImageImportable* importer, const plugin_fixture::Bytes& file,
                         bool expect_ok = true);

  const int m_width;
  const int m_height;
  // Owned by m_context.
  OpenGLDeviceC* m_device = nullptr;
  DeviceContextC m_context;
  TimeContextC m_time;
  FileListC m_files;
  std::vector<uint8_t> m_pixels;
};

}  // namespace image_window
