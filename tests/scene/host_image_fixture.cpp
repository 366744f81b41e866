/*
 * Implements the host-image test doubles. Evaluating logs the time and, when asked, reads both GL
 * matrix stack depths, which needs a current GL context. File requests are logged and answered
 * only for the configured name. PushedHost points a frame-mode context at its own members for the
 * test's lifetime.
 */
#include <GL/gl.h>

#include "engine/foundation/host_context_stack.h"
#include "tests/scene/host_image.h"

namespace zel_test {

void FakeImageImportable::eval_state(int time, DeviceContextC*, TimeContextC*) {
  eval_times.push_back(time);
  if (!measure_stacks) return;
  GLint depth = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
  modelview_depths.push_back(depth);
  glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
  projection_depths.push_back(depth);
}

FileHandleC* FakeImportInterface::request_file(const char* file_name,
                                               SuperClassIdC super_class_filter,
                                               ClassIdC class_filter) {
  // A null file name is logged as an empty string so every request leaves a record.
  requests.push_back({file_name ? file_name : "", super_class_filter.get_id(), class_filter});
  // Only an exact match with a non-null name gets the handle; anything else gets null.
  return file_name && name == file_name ? handle : nullptr;
}

PushedHost::PushedHost() {
  context.Mode = zel::HostContextMode::FRAME;
  context.TimeContext = &time_context;
  context.ExposedParams = &params;
  context.ImportInterface = &imports;
  zel::PushHostContext(&context);
}

// Pops the stack through this context, which removes it along with anything pushed above it.
PushedHost::~PushedHost() { zel::HostContextStack::PopThrough(&context); }

}  // namespace zel_test
