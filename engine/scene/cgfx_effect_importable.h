#pragma once

#include <cstdint>

#include "runtime/importable.h"

namespace zel {

class CgFXEffect;

// The runtime importable (super-class 0x10ABC000) that loads an effect file of the document and
// hands out its effect. A module that supplies effects derives from it.
class CgFXEffectImportable : public ImportableC {
 public:
  static constexpr uint32_t SUPER_CLASS_ID = 0x10ABC000;

  // The loaded effect, owned by the importable; null when there is none.
  virtual CgFXEffect* GetCgFXEffect() = 0;
};

}  // namespace zel
