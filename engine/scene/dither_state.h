#pragma once

#include <cstdint>
#include <memory>

#include "engine/foundation/pointer.h"
#include "engine/scene/render_state.h"

namespace zel {

// Dithering of the colour output. Flags are bytes (0 or 1), so the track controllers can write them
// through the keyed values.
class DitherState : public RenderState {
 public:
  static const TypeRecord TYPE;

  DitherState();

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
  // Enters "ZelDitherState" in the factory map; always false.
  static bool RegisterStreamFactory();

  uint8_t Enabled = 0;  // key 1324

 protected:
  ~DitherState() override;

 private:
  // Holds the default object from start-up to exit.
  static Pointer<DitherState> s_default;
};

namespace {
// Every unit that includes this header registers the class; the factory map keeps one entry.
[[maybe_unused]] const bool g_dither_state_registered = DitherState::RegisterStreamFactory();
}  // namespace

}  // namespace zel
