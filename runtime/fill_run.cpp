/*
 * Counts the primitives of one draw against the frame's PRIMITIVES budget. Whether a frame is open
 * is fixed when the run is constructed. Each overload weighs its primitive with the stored weigher
 * and passes the weight to fits. The first refused weight sets m_cut, and after that every call
 * returns false without taking anything. fits_alone checks a single weight on its own, outside any
 * run.
 */
#include "runtime/fill_run.h"

#include "runtime/frame_budget.h"

FillRunC::FillRunC() : FillRunC(FillWeigherC::current()) {}

// m_counting is read only here, so a frame that opens after the run began is not counted by this
// run.
FillRunC::FillRunC(const FillWeigherC& weigher)
    : m_weigher(weigher), m_counting(FrameBudgetC::in_frame()) {}

bool FillRunC::fits(int64_t weight) {
  if (m_cut) return false;
  if (!m_counting) return true;
  m_cut = !FrameBudgetC::take_all(FrameBudgetC::PRIMITIVES, weight);
  return !m_cut;
}

bool FillRunC::fits_alone(int64_t weight) {
  // Outside a frame, every weight fits. Inside one, the weight is taken from the budget directly,
  // and no run state is involved.
  return !FrameBudgetC::in_frame() || FrameBudgetC::take_all(FrameBudgetC::PRIMITIVES, weight);
}

bool FillRunC::face(const float (*corners)[3], int32_t count) {
  return fits_by([&](const FillWeigherC& w) { return w.face(corners, count); });
}

bool FillRunC::quad(const float (*corners)[3]) {
  return fits_by([&](const FillWeigherC& w) { return w.quad(corners); });
}

bool FillRunC::segment(const float from[3], const float to[3]) {
  return fits_by([&](const FillWeigherC& w) { return w.segment(from, to); });
}

bool FillRunC::point(const float at[3]) {
  return fits_by([&](const FillWeigherC& w) { return w.point(at); });
}

bool FillRunC::quad(const Vector2C corners[4]) {
  return fits_by([&](const FillWeigherC& w) { return w.quad(corners); });
}

bool FillRunC::segment(const Vector2C& from, const Vector2C& to) {
  return fits_by([&](const FillWeigherC& w) { return w.segment(from, to); });
}

bool FillRunC::point(const Vector2C& at) {
  return fits_by([&](const FillWeigherC& w) { return w.point(at); });
}
