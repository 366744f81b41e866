#pragma once

#include <cstdint>

namespace zel {

// The primitives of one draw, in the order they are drawn, weighed against what the frame has
// left of its primitives (EffectBudget::PRIMITIVES): each one is counted while it fits after
// those before it, and the first that does not ends the run, so that a frame draws the start
// of what an effect sends and nothing after a gap. What the run counted is taken from the frame
// when it ends; a run cut short notes the refusal (the budget's debug line says so once), and
// what is left of the frame beside what was counted stays for the draws after it.
class FillRun {
 public:
  FillRun();
  ~FillRun();
  FillRun(const FillRun&) = delete;
  FillRun& operator=(const FillRun&) = delete;

  // Counts a primitive of the weight: true when it fits, to be drawn; false once the run is
  // cut.
  bool Fits(int64_t weight);
  bool IsCut() const { return m_cut; }

 private:
  int64_t m_left;
  int64_t m_counted = 0;
  // The weight of the primitive that did not fit.
  int64_t m_refused = 0;
  bool m_cut = false;
};

}  // namespace zel
