#include "engine/scene/cgfx_state.h"
#include "tests/scene/recording_renderer.h"

namespace zel_test {

std::vector<std::string> RecordingRenderer::Operations() const {
  std::vector<std::string> names;
  for (const Call& call : calls) names.push_back(call.Operation);
  return names;
}

std::vector<const void*> RecordingRenderer::ArgumentsOf(const std::string& operation) const {
  std::vector<const void*> arguments;
  for (const Call& call : calls) {
    if (call.Operation == operation) arguments.push_back(call.Argument);
  }
  return arguments;
}

void RecordingRenderer::SetCgFXState(zel::CgFXState& s) {
  Log("SetCgFXState", &s);
  CurrentCgFXState = s.GetEffect() ? &s : nullptr;
}

}  // namespace zel_test
