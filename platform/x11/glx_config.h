#pragma once

// Declared by GLX as `typedef struct __GLXFBConfigRec* GLXFBConfig`.
struct __GLXFBConfigRec;

namespace platform {

// What a drawing surface must offer. Bit counts are minimums, as pixel-format requests are.
struct FramebufferRequest {
  int red_bits = 8;
  int green_bits = 8;
  int blue_bits = 8;
  int alpha_bits = 0;
  int depth_bits = 24;
  int stencil_bits = 8;
  bool double_buffer = true;
  bool for_window = true;    // must have an X visual and draw to windows
  bool for_pbuffer = false;  // must draw to GLX pbuffers
};

// A GLX framebuffer configuration chosen from a request.
class GlxConfig {
 public:
  // Picks the server's best match for the request (GLX 1.3 or later needed). False when
  // there is no X server, no GLX 1.3, or no configuration meets the request.
  bool choose(const FramebufferRequest& request);

  bool valid() const { return config_ != nullptr; }
  __GLXFBConfigRec* handle() const { return config_; }
  // The X visual for windows, 0 for a configuration without one.
  unsigned long visual_id() const { return visual_id_; }
  bool double_buffered() const { return double_buffered_; }
  int alpha_bits() const { return alpha_bits_; }
  int depth_bits() const { return depth_bits_; }
  int stencil_bits() const { return stencil_bits_; }

 private:
  __GLXFBConfigRec* config_ = nullptr;
  unsigned long visual_id_ = 0;
  bool double_buffered_ = false;
  int alpha_bits_ = 0;
  int depth_bits_ = 0;
  int stencil_bits_ = 0;
};

}  // namespace platform
