/*
 * Maps the effect budget's kinds onto the document's one memory count, DocumentMemoryC. Only BYTES
 * reaches that count; any other kind has a limit of 0, takes nothing and fails whole takes. Every
 * short or refused request goes through BytesRefused, which counts it and prints the debug line on
 * the first one only.
 */
#include "engine/scene/effect_budget.h"

#include <algorithm>
#include <cstdint>

#include "platform/system/debug_sink.h"
#include "runtime/document_memory.h"

namespace zel {

namespace {

// Counts each short grant and each refused whole take; RefusalCount reports it.
int64_t g_byte_refusals = 0;
bool g_said = false;

void BytesRefused() {
  ++g_byte_refusals;
  if (g_said) return;
  g_said = true;
  platform::debug_printf(
      "Effect budget: the document's %lld bytes of memory are used up, further effects draw "
      "nothing\n",
      static_cast<long long>(EffectBudget::DOCUMENT_BYTES));
}

}  // namespace

// Releasing first means a failed take leaves nothing held. A negative request passes TakeAll and
// is held as 0.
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

int64_t EffectBudget::Limit(Kind kind) { return kind == BYTES ? DOCUMENT_BYTES : 0; }

// Example: wanted 500 with 200 left grants 200 and counts one refusal; wanted 0 returns 0 and is
// not counted.
int64_t EffectBudget::Take(Kind kind, int64_t wanted) {
  if (kind != BYTES || wanted <= 0) return 0;
  const int64_t granted = DocumentMemoryC::take(wanted);
  if (granted < wanted) BytesRefused();
  return granted;
}

bool EffectBudget::TakeAll(Kind kind, int64_t wanted) {
  if (kind != BYTES) return false;
  if (wanted <= 0) return true;
  if (DocumentMemoryC::take_all(wanted)) return true;
  BytesRefused();
  return false;
}

void EffectBudget::GiveBack(Kind kind, int64_t amount) {
  if (kind == BYTES) DocumentMemoryC::give_back(amount);
}

int64_t EffectBudget::Left(Kind kind) { return kind == BYTES ? DocumentMemoryC::get_left() : 0; }

int64_t EffectBudget::Used(Kind kind) {
  return kind == BYTES ? DocumentMemoryC::get_used() : 0;
}

int64_t EffectBudget::RefusalCount(Kind kind) {
  return kind == BYTES ? g_byte_refusals : 0;
}

}  // namespace zel
