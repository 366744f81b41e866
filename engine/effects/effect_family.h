#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/object.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/effect_state.h"

namespace zel {

// What every procedural effect class shares beyond EffectState: its factory entry, its memory
// size, the shape of its expanded text tree and the test of its target before a draw.
class EffectFamily {
 public:
  // Enters T's stream factory and default creator under the class key.
  template <class T>
  static void Register(const char* key) {
    FactoryMap::Register(key, FactoryEntry{&CreateFromStreamOf<T>, &CreateDefault<T>});
  }

  // The class's memory constant, plus the name and its terminator when the effect is named.
  static int32_t MemorySize(int32_t constant, const char* name);

  // The expanded tree of an effect: the header of `type`, one string per parameter line in
  // label order, and the EffectState part as the one child.
  static std::unique_ptr<TextTree> BuildTree(EffectState* effect, const TypeRecord& type,
                                             std::vector<OwnedText> lines);

  // The effect's target when it derives from T, else null: a draw reads no data of a target of
  // another class.
  template <class T>
  static T* TargetAs(const EffectState& effect) {
    return static_cast<T*>(Object::CastTo(effect.GetTarget(), T::TYPE));
  }

 private:
  template <class T>
  static Object* CreateDefault() {
    return new T();
  }
};

}  // namespace zel
