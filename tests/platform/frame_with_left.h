#pragma once

// A player frame with at most `left` of its primitives left for what a drawing test does in it:
// the rest is taken as it opens, as though the frame had drawn that much before.

#include <cstdint>

#include "runtime/frame_budget.h"

namespace gl_test {

class FrameWithLeft {
 public:
  explicit FrameWithLeft(int64_t left) : m_taken(FrameBudgetC::FRAME_PRIMITIVES - left) {
    FrameBudgetC::take(FrameBudgetC::PRIMITIVES, m_taken);
  }
  FrameWithLeft(const FrameWithLeft&) = delete;
  FrameWithLeft& operator=(const FrameWithLeft&) = delete;

  // What the frame has taken since it opened, beside what was taken as it opened.
  int64_t used() const { return FrameBudgetC::get_used(FrameBudgetC::PRIMITIVES) - m_taken; }

 private:
  // Opened before the rest is taken.
  const FrameBudgetC::FrameC m_frame;
  const int64_t m_taken;
};

}  // namespace gl_test
