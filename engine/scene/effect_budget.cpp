#include "engine/scene/effect_budget.h"

#include <algorithm>
#include <cstdint>

#include "platform/debug_sink.h"
#include "runtime/player_frame.h"

namespace zel {

namespace {

int32_t g_open_frames = 0;
// The frame the counts were started in, and the frame of playback it belongs to (0 for none).
uint64_t g_frame_number = 0;
uint64_t g_player_frame = 0;
int64_t g_used[EffectBudget::KIND_COUNT] = {0, 0, 0};
int64_t g_refusals[EffectBudget::KIND_COUNT] = {0, 0, 0};
bool g_said[EffectBudget::KIND_COUNT] = {false, false, false};

constexpr const char* kRefusalLines[EffectBudget::KIND_COUNT] = {
    "Effect budget: the frame's %lld primitives are used up, further effects draw less\n",
    "Effect budget: the frame's %lld steps of effect work are used up, further effects do "
    "less\n",
    "Effect budget: the document's %lld bytes of effect memory are used up, further effects "
    "draw nothing\n"};

bool Counted(EffectBudget::Kind kind) {
  return kind == EffectBudget::BYTES || g_open_frames > 0;
}

void Refused(EffectBudget::Kind kind) {
  ++g_refusals[kind];
  if (g_said[kind]) return;
  g_said[kind] = true;
  platform::debug_printf(kRefusalLines[kind], static_cast<long long>(EffectBudget::Limit(kind)));
}

bool Valid(EffectBudget::Kind kind) { return kind >= 0 && kind < EffectBudget::KIND_COUNT; }

}  // namespace

EffectBudget::Frame::Frame() {
  if (g_open_frames++ > 0) return;
  // Outside playback (a tool or a test drawing one layer) each outermost frame is one.
  const uint64_t player_frame = PlayerFrameC::get_current();
  if (player_frame != 0 && player_frame == g_player_frame) return;
  g_player_frame = player_frame;
  ++g_frame_number;
  g_used[PRIMITIVES] = 0;
  g_used[STEPS] = 0;
}

EffectBudget::Frame::~Frame() { --g_open_frames; }

bool EffectBudget::Memory::Take(int64_t bytes) {
  Release();
  if (!TakeAll(BYTES, bytes)) return false;
  m_bytes = std::max<int64_t>(bytes, 0);
  return true;
}

void EffectBudget::Memory::Release() {
  GiveBack(BYTES, m_bytes);
  m_bytes = 0;
}

int64_t EffectBudget::Limit(Kind kind) {
  switch (kind) {
    case PRIMITIVES: return FRAME_PRIMITIVES;
    case STEPS: return FRAME_STEPS;
    case BYTES: return DOCUMENT_BYTES;
    default: return 0;
  }
}

int64_t EffectBudget::Take(Kind kind, int64_t wanted) {
  if (!Valid(kind) || wanted <= 0) return 0;
  if (!Counted(kind)) return wanted;
  const int64_t left = std::max<int64_t>(Limit(kind) - g_used[kind], 0);
  const int64_t granted = std::min(wanted, left);
  g_used[kind] += granted;
  if (granted < wanted) Refused(kind);
  return granted;
}

int64_t EffectBudget::TakeEach(Kind kind, int64_t wanted, int64_t weight) {
  if (weight <= 0 || wanted <= 0) return 0;
  // A count too large to weigh is weighed as the largest that can be.
  const int64_t granted = Take(kind, std::min(wanted, INT64_MAX / weight) * weight);
  const int64_t whole = granted / weight;
  GiveBack(kind, granted - whole * weight);
  return whole;
}

bool EffectBudget::TakeAll(Kind kind, int64_t wanted) {
  if (!Valid(kind)) return false;
  if (wanted <= 0 || !Counted(kind)) return true;
  if (wanted > Limit(kind) - g_used[kind]) {
    Refused(kind);
    return false;
  }
  g_used[kind] += wanted;
  return true;
}

void EffectBudget::GiveBack(Kind kind, int64_t amount) {
  if (!Valid(kind) || amount <= 0 || !Counted(kind)) return;
  g_used[kind] = std::max<int64_t>(g_used[kind] - amount, 0);
}

int64_t EffectBudget::Left(Kind kind) {
  if (!Valid(kind)) return 0;
  if (!Counted(kind)) return INT64_MAX;
  return std::max<int64_t>(Limit(kind) - g_used[kind], 0);
}

int64_t EffectBudget::Used(Kind kind) { return Valid(kind) ? g_used[kind] : 0; }

bool EffectBudget::InFrame() { return g_open_frames > 0; }

uint64_t EffectBudget::FrameNumber() { return g_frame_number; }

int64_t EffectBudget::RefusalCount(Kind kind) { return Valid(kind) ? g_refusals[kind] : 0; }

}  // namespace zel
