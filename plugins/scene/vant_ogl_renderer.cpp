/*
 * Defines the renderer's type record, whose parent is OpenGLRenderer's, and constructors that hand
 * the size to the base; the default one uses 320 by 200.
 */
#include "plugins/scene/vant_ogl_renderer.h"

namespace zel {

const TypeRecord VantOGLRenderer::TYPE("VantOGLRenderer", &OpenGLRenderer::TYPE);

VantOGLRenderer::VantOGLRenderer() : VantOGLRenderer(DEFAULT_WIDTH, DEFAULT_HEIGHT) {}

VantOGLRenderer::VantOGLRenderer(int32_t width, int32_t height)
    : OpenGLRenderer(width, height) {}

VantOGLRenderer::~VantOGLRenderer() = default;

const TypeRecord& VantOGLRenderer::GetTypeRecord() const { return TYPE; }

void VantOGLRenderer::PresentFrame() {}

}  // namespace zel
