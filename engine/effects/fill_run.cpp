#include "engine/effects/fill_run.h"

#include "engine/scene/effect_budget.h"

namespace zel {

FillRun::FillRun() : m_left(EffectBudget::Left(EffectBudget::PRIMITIVES)) {}

FillRun::~FillRun() {
  if (!m_cut) {
    EffectBudget::Take(EffectBudget::PRIMITIVES, m_counted);
    return;
  }
  // Asking for the primitive that did not fit as well says that the budget is used up; what
  // is left of it beside the primitives counted stays for the draws after this one.
  const int64_t granted = EffectBudget::Take(EffectBudget::PRIMITIVES, m_counted + m_refused);
  EffectBudget::GiveBack(EffectBudget::PRIMITIVES, granted - m_counted);
}

bool FillRun::Fits(int64_t weight) {
  if (m_cut) return false;
  if (weight > m_left - m_counted) {
    m_cut = true;
    m_refused = weight;
    return false;
  }
  m_counted += weight;
  return true;
}

}  // namespace zel
