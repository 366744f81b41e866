/*
 * Gives the recording renderers their behaviour. The two queries read the call log in order, and
 * SetCgFXState logs the state but adopts it only when it carries an effect. Each
 * PassDrawingRenderer pass goes through Pass, which logs the node and then draws the node's
 * objects one nesting level deeper.
 */
#include "engine/scene/bump_map.h"
#include "engine/scene/cgfx_state.h"
#include "engine/scene/gloss_map.h"
#include "engine/scene/planar_reflection.h"
#include "engine/scene/planar_shadow.h"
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
  // A state without an effect leaves the renderer with no current CgFX state.
  CurrentCgFXState = s.GetEffect() ? &s : nullptr;
}

void PassDrawingRenderer::Pass(const char* operation, const void* node,
                               std::initializer_list<zel::Spatial*> objects) {
  Log(operation, node);
  passes.push_back(node);
  // The depth is checked before the increment, so passes at depths 0 to 15 draw. The 17th nested
  // pass is logged and recorded but draws nothing, which ends a loop of references.
  if (m_nesting >= MAX_NESTING) {
    overflowed = true;
    return;
  }
  ++m_nesting;
  for (zel::Spatial* object : objects) zel::Spatial::DrawIfVisible(object, *this);
  // Restoring the depth lets sibling passes start at the same level.
  --m_nesting;
}

void PassDrawingRenderer::DrawPlanarReflection(zel::PlanarReflection& node) {
  Pass("DrawPlanarReflection", &node, {node.GetPlane(), node.GetReflectedObject()});
}

void PassDrawingRenderer::DrawPlanarShadow(zel::PlanarShadow& node) {
  Pass("DrawPlanarShadow", &node, {node.GetCaster(), node.GetPlane()});
}

void PassDrawingRenderer::DrawBumpMap(zel::BumpMap& node) {
  Pass("DrawBumpMap", &node, {node.GetObject()});
}

void PassDrawingRenderer::DrawGlossMap(zel::GlossMap& node) {
  Pass("DrawGlossMap", &node, {node.GetObject()});
}

}  // namespace zel_test
