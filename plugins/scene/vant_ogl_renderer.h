#pragma once

#include <cstdint>

#include "plugins/scene/opengl_renderer.h"

namespace zel {

// The renderer the scene player effect draws with: the runtime's device presents the frame, so
// presenting does nothing here.
class VantOGLRenderer : public OpenGLRenderer {
 public:
  static const TypeRecord TYPE;
  static constexpr int32_t DEFAULT_WIDTH = 320;
  static constexpr int32_t DEFAULT_HEIGHT = 200;

  VantOGLRenderer();
  VantOGLRenderer(int32_t width, int32_t height);

  const TypeRecord& GetTypeRecord() const override;
  void PresentFrame() override;

 protected:
  ~VantOGLRenderer() override;
};

}  // namespace zel
