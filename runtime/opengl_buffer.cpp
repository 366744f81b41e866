#include "runtime/opengl_buffer.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>

#include "platform/system/debug_sink.h"
#include "platform/x11/glx_config.h"
#include "platform/x11/glx_context.h"
#include "platform/x11/glx_pbuffer.h"
#include "runtime/chunk_reader.h"
#include "runtime/opengl_device.h"
#include "runtime/opengl_viewport.h"

namespace {

// After a traced step: a GL error goes to the debugger with the step's name.
void trace_gl(const char* step) {
  const GLenum error = glGetError();
  if (error == GL_NO_ERROR) return;
  const GLubyte* text = gluErrorString(error);
  platform::debug_printf("%s %s\n", step, text != nullptr ? reinterpret_cast<const char*>(text) : "");
}

// The surface: RGBA, some depth and stencil, drawable as a pbuffer. Double buffered, since
// Xvfb refuses single-buffered pbuffers with 8-bit alpha; drawing then goes to the back
// buffer, which is where reads and copies take the picture from.
platform::FramebufferRequest pbuffer_framebuffer() {
  platform::FramebufferRequest request;
  request.red_bits = 8;
  request.green_bits = 8;
  request.blue_bits = 8;
  request.alpha_bits = 0;
  request.depth_bits = 1;
  request.stencil_bits = 1;
  request.double_buffer = true;
  request.for_window = false;
  request.for_pbuffer = true;
  return request;
}

void set_texture_parameters() {
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

}  // namespace

OpenGLBufferC::OpenGLBufferC() : m_viewport(new OpenGLViewportC()) { set_status(1); }

OpenGLBufferC::OpenGLBufferC(OpenGLDeviceC* device) : OpenGLBufferC() { m_device = device; }

OpenGLBufferC::~OpenGLBufferC() {
  release_surface();
  release_object(m_viewport);
}

CoreObjectC* OpenGLBufferC::create() { return new OpenGLBufferC(); }

SuperClassIdC OpenGLBufferC::get_super_class_id() { return SUPERCLASS_GRAPHICS_BUFFER; }

ClassIdC OpenGLBufferC::get_class_id() { return CLASS_OPENGL_BUFFER; }

const char* OpenGLBufferC::get_name() { return "OpenGLBuffer"; }

DeviceInterfaceC* OpenGLBufferC::query_interface(SuperClassIdC super_class) {
  if (super_class == SUPERCLASS_VIEWPORT) return m_viewport;
  return nullptr;
}

int OpenGLBufferC::save(ChunkWriterC*) { return IO_OK; }

int OpenGLBufferC::load(ChunkReaderC*) { return IO_OK; }

void OpenGLBufferC::set_device(GraphicsDeviceC* device) {
  if (device != nullptr && device->get_class_id() == CLASS_OPENGL_DEVICE) {
    m_device = static_cast<OpenGLDeviceC*>(device);
  } else {
    m_device = nullptr;
  }
}

template <typename Fn>
void OpenGLBufferC::with_buffer_current(Fn fn) {
  if (m_context->is_current()) {
    fn();
    return;
  }
  platform::GlxContext* device_context = m_device != nullptr ? m_device->get_glrc() : nullptr;
  const bool device_was_current = device_context != nullptr && device_context->is_current();
  if (!m_context->make_current(*m_pbuffer)) return;
  fn();
  if (device_was_current && m_device->get_window() != nullptr) {
    device_context->make_current(*m_device->get_window());
  } else {
    platform::GlxContext::release_current();
  }
}

bool OpenGLBufferC::init(int mode, int width, int height) {
  set_status(1);
  release_surface();
  // The surface shares the device window's objects, so it needs a device with a window.
  if (m_device == nullptr || m_device->get_glrc() == nullptr || width <= 0 || height <= 0) {
    return false;
  }
  m_device->activate();

  m_config = new platform::GlxConfig();
  if (!m_config->choose(pbuffer_framebuffer())) {
    release_surface();
    return false;
  }
  m_pbuffer = platform::GlxPbuffer::create(*m_config, width, height);
  if (m_pbuffer == nullptr) {
    release_surface();
    return false;
  }
  m_context = platform::GlxContext::create(*m_config, m_device->get_glrc());
  if (m_context == nullptr) {
    release_surface();
    return false;
  }

  const int actual_width = m_pbuffer->width();
  const int actual_height = m_pbuffer->height();
  if (actual_width != 0 && actual_height != 0) {
    m_viewport->set_dimension(0, 0, actual_width, actual_height);
    if (mode == MODE_TEXTURE) {
      // The texture is made in the buffer's context; the device context shares it.
      glBindTexture(GL_TEXTURE_2D, 0);
      glBindTexture(GL_TEXTURE_1D, 0);
      with_buffer_current([&] {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        m_texture = texture;
        glBindTexture(GL_TEXTURE_2D, texture);
        set_texture_parameters();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_viewport->get_width(), m_viewport->get_height(),
                     0, GL_RGB, GL_FLOAT, nullptr);
      });
    }
  }
  trace_gl("OpenGLBufferC::init() [done]");
  m_mode = mode;
  set_status(0);
  return true;
}

void OpenGLBufferC::flush() {
  if (m_pbuffer == nullptr) return;
  glFlush();
  if (m_mode == MODE_TEXTURE && m_texture != 0) {
    glBindTexture(GL_TEXTURE_2D, m_texture);
    trace_gl("OpenGLBufferC::flush() [bind]");
    // Copies from the current read buffer: the buffer is current while it is the target.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, m_viewport->get_width(),
                        m_viewport->get_height());
    trace_gl("OpenGLBufferC::flush() [copy]");
    glBindTexture(GL_TEXTURE_2D, 0);
  }
}

void OpenGLBufferC::bind_texture(DeviceInterfaceC* device, int) {
  if (device == nullptr || device->get_class_id() != CLASS_OPENGL_DEVICE || m_texture == 0) return;
  trace_gl("OpenGLBufferC::bind_texture [has tex ID]");
  glBindTexture(GL_TEXTURE_2D, m_texture);
  trace_gl("OpenGLBufferC::bind_texture [bind]");
  set_texture_parameters();
}

void OpenGLBufferC::read_pixels(int format, void* destination) {
  if (m_pbuffer == nullptr || destination == nullptr) return;
  GLenum gl_format = 0;
  GLenum gl_type = GL_UNSIGNED_BYTE;
  switch (format) {
    case FORMAT_RGB: gl_format = GL_RGB; break;
    case FORMAT_RGBA: gl_format = GL_RGBA; break;
    case FORMAT_ALPHA: gl_format = GL_ALPHA; break;
    case FORMAT_DEPTH: gl_format = GL_DEPTH_COMPONENT; gl_type = GL_FLOAT; break;
    case FORMAT_STENCIL: gl_format = GL_STENCIL_INDEX; break;
    default: break;
  }
  // Always the buffer's own surface, whichever context the caller left current.
  with_buffer_current([&] {
    GLint saved_read_buffer = GL_BACK;
    glGetIntegerv(GL_READ_BUFFER, &saved_read_buffer);
    // The configuration is double buffered: the picture is in the back buffer.
    glReadBuffer(m_config->double_buffered() ? GL_BACK : GL_FRONT);
    glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_PACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (gl_format != 0) {
      glReadPixels(0, 0, m_viewport->get_width(), m_viewport->get_height(), gl_format, gl_type,
                   destination);
    }
    glReadBuffer(static_cast<GLenum>(saved_read_buffer));
  });
}

int OpenGLBufferC::activate() {
  if (m_pbuffer == nullptr) return 0;
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindTexture(GL_TEXTURE_1D, 0);
  // A GLX pbuffer keeps its contents across mode changes, so there is no lost surface to
  // rebuild here.
  if (!m_context->make_current(*m_pbuffer)) return 0;
  glViewport(0, 0, m_viewport->get_width(), m_viewport->get_height());
  return m_viewport->activate();
}

void OpenGLBufferC::release_surface() {
  if (m_texture != 0) {
    // Texture names belong to the shared objects: delete it in a context of the group.
    platform::GlxContext* device_context = m_device != nullptr ? m_device->get_glrc() : nullptr;
    const GLuint texture = m_texture;
    if ((m_context != nullptr && m_context->is_current()) ||
        (device_context != nullptr && device_context->is_current())) {
      glDeleteTextures(1, &texture);
    } else if (m_context != nullptr && m_pbuffer != nullptr) {
      with_buffer_current([&] { glDeleteTextures(1, &texture); });
    }
    m_texture = 0;
  }
  if (m_context != nullptr && m_context->is_current()) platform::GlxContext::release_current();
  delete m_context;
  m_context = nullptr;
  delete m_pbuffer;
  m_pbuffer = nullptr;
  delete m_config;
  m_config = nullptr;
  set_status(1);
}
