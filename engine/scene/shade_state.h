#pragma once

#include <cstdint>
#include <memory>

#include "engine/foundation/pointer.h"
#include "engine/scene/render_state.h"

namespace zel {

// Shading model. Enumerations are int32 (keeping any stored value), so the track controllers can
// write them through the keyed values.
class ShadeState : public RenderState {
 public:
  static const TypeRecord TYPE;

  enum ShadeMode : int32_t { FLAT = 0, SMOOTH = 1 };

  ShadeState();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;
  int32_t GetStateType() const override;

  // The stored fields, in stream order.
  template <class Fields>
  void StreamFields(Fields& fields);

  // Makes the class's default object, holds it and enters it in DefaultRenderStates; returns
  // its state type.
  static int32_t CreateDefault();
  // Enters "ZelShadeState" in the factory map; always false.
  static bool RegisterStreamFactory();

  int32_t Mode = SMOOTH;  // key 1474

 protected:
  ~ShadeState() override;

 private:
  // Holds the default object from start-up to exit.
  static Pointer<ShadeState> s_default;
};

namespace {
// Every unit that includes this header registers the class; the factory map keeps one entry.
[[maybe_unused]] const bool g_shade_state_registered = ShadeState::RegisterStreamFactory();
}  // namespace

}  // namespace zel
