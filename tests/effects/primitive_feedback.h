#pragma once

// The primitives one draw sends, as OpenGL's feedback mode reports them after clipping, for
// the tests that count what an effect draws.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace effects_test {

struct FeedbackCounts {
  int64_t points = 0;
  int64_t lines = 0;
  int64_t polygons = 0;
  // The buffer of the given size was too small: the counts are not all there is.
  bool overflowed = false;

  int64_t All() const { return points + lines + polygons; }
};

// Runs the draw in feedback mode, with room for `floats` values of feedback.
FeedbackCounts CountFeedback(const std::function<void()>& draw, size_t floats = 4000000);

}  // namespace effects_test
