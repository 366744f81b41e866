#pragma once

// An effect that records what the frame's effects have taken of its primitives whenever its
// geometry draws, put after the effects it watches, for tests that count what each draw took.

#include <cstdint>
#include <vector>

#include "engine/scene/effect_state.h"
#include "runtime/frame_budget.h"

namespace budget_probe {

// Appends the frame's used primitives to `used` at each draw; `used` outlives the probe.
class UsedPrimitives : public zel::EffectState {
 public:
  explicit UsedPrimitives(std::vector<int64_t>& used) : m_used(used) {}
  int32_t GetEffectType() override { return 0; }
  bool Draw() override {
    m_used.push_back(FrameBudgetC::get_used(FrameBudgetC::PRIMITIVES));
    return true;
  }

 private:
  std::vector<int64_t>& m_used;
};

// What each draw took, from the records: the first one's from zero, as a frame starts.
inline std::vector<int64_t> Deltas(const std::vector<int64_t>& used) {
  std::vector<int64_t> deltas;
  int64_t last = 0;
  for (int64_t u : used) {
    deltas.push_back(u - last);
    last = u;
  }
  return deltas;
}

}  // namespace budget_probe
