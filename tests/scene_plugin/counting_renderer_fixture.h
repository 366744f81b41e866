#pragma once

// A renderer in the test context whose OpenGL calls, GLEW's entry points included, go through
// the call counter (gl_call_counter.h), for the programs linked with the wrapped entry points.

#include <GL/glew.h>

#include "engine/foundation/pointer.h"
#include "engine/scene/smart_data_container.h"
#include "plugins/scene/vant_ogl_renderer.h"
#include "tests/scene_plugin/gl_call_counter.h"
#include "tests/scene_plugin/opengl_context_fixture.h"

namespace scene_plugin_test {

class CountingRendererGlTest : public OpenGLContextTest {
 protected:
  void SetUp() override {
    OpenGLContextTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    renderer_ = new zel::VantOGLRenderer(kWidth, kHeight);
    renderer_->ProbeExtensions();
    // The containers initialise GLEW once, at their first question; after that, GLEW's
    // entry points stay as installed.
    zel::SmartDataContainer::HasBufferObjects();
    gl_call_counter::InstallGlewCounters();
  }
  void TearDown() override {
    renderer_ = nullptr;
    OpenGLContextTest::TearDown();
  }

  zel::Pointer<zel::VantOGLRenderer> renderer_;
};

}  // namespace scene_plugin_test
