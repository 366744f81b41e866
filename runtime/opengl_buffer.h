#pragma once

#include "runtime/graphics_buffer.h"

class OpenGLDeviceC;
class OpenGLViewportC;

namespace platform {
class GlxConfig;
class GlxContext;
class GlxPbuffer;
}  // namespace platform

// An off-screen surface of an OpenGL device: a GLX pbuffer with its own context sharing the
// device context's lists and textures, and in mode 1 a texture that flush() copies the
// picture into. The status word is 1 while there is no usable surface, 0 after init().
class OpenGLBufferC : public GraphicsBufferC {
 public:
  OpenGLBufferC();
  explicit OpenGLBufferC(OpenGLDeviceC* device);
  ~OpenGLBufferC() override;

  CoreObjectC* create() override;

  SuperClassIdC get_super_class_id() override;
  ClassIdC get_class_id() override;
  const char* get_name() override;
  DeviceInterfaceC* query_interface(SuperClassIdC super_class) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;

  // Accepts only an OpenGL device; any other leaves the buffer without one.
  void set_device(GraphicsDeviceC* device) override;
  bool init(int mode, int width, int height) override;
  void flush() override;
  void bind_texture(DeviceInterfaceC* device, int flags) override;
  void read_pixels(int format, void* destination) override;
  int activate() override;

  // Frees the surface, its context and the texture; status 1 afterwards.
  void release_surface();

  unsigned get_texture() const { return m_texture; }
  int get_mode() const { return m_mode; }
  bool has_surface() const { return m_pbuffer != nullptr; }

 private:
  // Runs fn with the buffer's context current, then puts back the device's context when it
  // was the current one (no context otherwise).
  template <typename Fn>
  void with_buffer_current(Fn fn);

  OpenGLDeviceC* m_device = nullptr;
  OpenGLViewportC* m_viewport = nullptr;
  platform::GlxConfig* m_config = nullptr;
  platform::GlxPbuffer* m_pbuffer = nullptr;
  platform::GlxContext* m_context = nullptr;
  int m_mode = 0;
  unsigned m_texture = 0;
};
