#pragma once

#include "runtime/device_interface.h"

class GraphicsDeviceC;

// An off-screen drawing surface of a graphics device, optionally with a texture that holds
// what was drawn. The operation order is part of the plug-in interface.
class GraphicsBufferC : public DeviceInterfaceC {
 public:
  // Modes of init(): a buffer of mode 1 keeps a texture of its picture.
  static constexpr int MODE_TEXTURE = 1;
  // Formats of read_pixels().
  static constexpr int FORMAT_RGB = 1;
  static constexpr int FORMAT_RGBA = 2;
  static constexpr int FORMAT_ALPHA = 3;
  static constexpr int FORMAT_DEPTH = 4;
  static constexpr int FORMAT_STENCIL = 5;

  ~GraphicsBufferC() override = default;

  // Sets the device that owns the buffer (an implementation accepts only its own kind).
  virtual void set_device(GraphicsDeviceC* device) = 0;
  // Creates the surface; false (status 1) when it cannot be made.
  virtual bool init(int mode, int width, int height) = 0;
  virtual void flush() = 0;
  virtual void bind_texture(DeviceInterfaceC* device, int flags) = 0;
  // Reads the whole surface; destination holds width x height x the format's size.
  virtual void read_pixels(int format, void* destination) = 0;
  virtual int activate() = 0;
};
