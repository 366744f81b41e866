#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/fill_weigher.h"

class Vector2C;

// The primitives of one draw, in the order they are drawn, taken from the frame's primitives
// one by one while each fits whole after those before it: the first that does not fit notes
// the refusal (the budget's debug line says so once) and ends the run, so that a frame draws the
// start of what a draw sends and nothing after a gap, and what is left beside stays for the
// draws after it. Outside a frame every primitive fits and none is weighed.
class FillRunC {
 public:
  // Weighed in the state in effect now.
  FillRunC();
  explicit FillRunC(const FillWeigherC& weigher);

  // Each counts one primitive (or a group drawn all or nothing, by its whole weight): true
  // when it fits and is to be drawn, false from the first that does not fit on.
  bool fits(int64_t weight);
  bool face(const float (*corners)[3], int32_t count);
  bool quad(const float (*corners)[3]);
  bool segment(const float from[3], const float to[3]);
  bool point(const float at[3]);
  bool quad(const Vector2C corners[4]);
  bool segment(const Vector2C& from, const Vector2C& to);
  bool point(const Vector2C& at);
  // Weighs by `weigh(weigher)` only inside a frame, for groups of primitives.
  template <class Weigh>
  bool fits_by(Weigh&& weigh) {
    if (m_cut) return false;
    return !m_counting || fits(weigh(m_weigher));
  }

  // How many of `count` primitives from the first fit, weighed by `weigh(weigher, index)`.
  template <class Weigh>
  size_t count_fitting(size_t count, Weigh&& weigh) {
    if (!m_counting) return m_cut ? 0 : count;
    size_t fitting = 0;
    while (fitting < count && fits(weigh(m_weigher, fitting))) ++fitting;
    return fitting;
  }

  // One draw of a weight known without the state it is drawn in (a clear, a copy, a pass over
  // pixels), on its own: true when it fits and is to be drawn.
  static bool fits_alone(int64_t weight);

  bool is_cut() const { return m_cut; }

 private:
  FillWeigherC m_weigher;
  // Whether a frame is open, when the run began.
  bool m_counting;
  bool m_cut = false;
};
