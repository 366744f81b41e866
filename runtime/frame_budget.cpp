/*
 * Keeps the per-frame counts as file-level state shared by every caller. FrameC opens and closes
 * frames through a nesting count, and take, take_all and give_back move the used counts within
 * each kind's limit. Nothing is counted outside an open frame. Every shortfall is counted as a
 * refusal, but each kind's debug line is printed at most once per run, because g_said is never
 * cleared.
 */
#include "runtime/frame_budget.h"

#include <algorithm>
#include <cstdint>

#include "platform/system/debug_sink.h"

namespace {

int32_t g_open_frames = 0;
uint64_t g_frame_number = 0;
int64_t g_used[FrameBudgetC::KIND_COUNT] = {};
int64_t g_refusals[FrameBudgetC::KIND_COUNT] = {};
bool g_said[FrameBudgetC::KIND_COUNT] = {};

constexpr const char* kRefusalLines[FrameBudgetC::KIND_COUNT] = {
    "Frame budget: the frame's %lld primitives are used up, further draws draw less\n",
    "Frame budget: the frame's %lld steps of effect work are used up, further effects do less\n",
    "Frame budget: the frame's %lld nested scene draws are used up, further nested scenes "
    "draw nothing\n",
    "Frame budget: the frame's %lld effect node draws are used up, further effect nodes draw "
    "nothing\n"};

bool valid(FrameBudgetC::KindE kind) { return kind >= 0 && kind < FrameBudgetC::KIND_COUNT; }

void refused(FrameBudgetC::KindE kind) {
  ++g_refusals[kind];
  if (g_said[kind]) return;
  g_said[kind] = true;
  platform::debug_printf(kRefusalLines[kind],
                         static_cast<long long>(FrameBudgetC::get_limit(kind)));
}

}  // namespace

FrameBudgetC::FrameC::FrameC() {
  // Only the outermost frame resets the counts and advances the frame number, so inner frames
  // share the outer frame's counts.
  if (g_open_frames++ > 0) return;
  ++g_frame_number;
  std::fill(g_used, g_used + KIND_COUNT, 0);
}

FrameBudgetC::FrameC::~FrameC() { --g_open_frames; }

bool FrameBudgetC::DrawnMarkC::mark() {
  if (!in_frame()) return false;
  // m_frame starts at 0 and the first frame is numbered 1, so a mark's first call in any frame
  // returns false.
  const bool again = m_frame == g_frame_number;
  m_frame = g_frame_number;
  return again;
}

int64_t FrameBudgetC::get_limit(KindE kind) {
  switch (kind) {
    case PRIMITIVES: return FRAME_PRIMITIVES;
    case STEPS: return FRAME_STEPS;
    case NESTED_SCENES: return FRAME_NESTED_SCENES;
    case NODE_DRAWS: return FRAME_NODE_DRAWS;
    default: return 0;
  }
}

int64_t FrameBudgetC::take(KindE kind, int64_t wanted) {
  if (!valid(kind) || wanted <= 0) return 0;
  if (!in_frame()) return wanted;
  // For example, NODE_DRAWS with 4000 used and 200 wanted leaves 96, so take grants 96, records a
  // refusal and brings used to 4096.
  const int64_t left = std::max<int64_t>(get_limit(kind) - g_used[kind], 0);
  const int64_t granted = std::min(wanted, left);
  g_used[kind] += granted;
  if (granted < wanted) refused(kind);
  return granted;
}

bool FrameBudgetC::take_all(KindE kind, int64_t wanted) {
  if (!valid(kind)) return false;
  if (wanted <= 0 || !in_frame()) return true;
  // Unlike take, a shortfall here takes nothing at all.
  if (wanted > get_limit(kind) - g_used[kind]) {
    refused(kind);
    return false;
  }
  g_used[kind] += wanted;
  return true;
}

void FrameBudgetC::give_back(KindE kind, int64_t amount) {
  if (!valid(kind) || amount <= 0 || !in_frame()) return;
  // Used never goes below 0, even when more is given back than was taken.
  g_used[kind] = std::max<int64_t>(g_used[kind] - amount, 0);
}

void FrameBudgetC::refuse(KindE kind) {
  if (valid(kind) && in_frame()) refused(kind);
}

int64_t FrameBudgetC::get_left(KindE kind) {
  if (!valid(kind)) return 0;
  if (!in_frame()) return INT64_MAX;
  return std::max<int64_t>(get_limit(kind) - g_used[kind], 0);
}

int64_t FrameBudgetC::get_used(KindE kind) { return valid(kind) ? g_used[kind] : 0; }

bool FrameBudgetC::in_frame() { return g_open_frames > 0; }

uint64_t FrameBudgetC::get_frame_number() { return g_frame_number; }

int64_t FrameBudgetC::get_refusal_count(KindE kind) { return valid(kind) ? g_refusals[kind] : 0; }
