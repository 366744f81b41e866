#pragma once

#include <cstdint>
#include <memory>

#include "engine/foundation/pointer.h"
#include "engine/scene/render_state.h"

namespace zel {

// Depth buffer: Enabled switches the depth test, Writable the depth writes. Flags are bytes (0 or
// 1) and enumerations int32 (keeping any stored value), so the track controllers can write them
// through the keyed values.
class ZBufferState : public RenderState {
 public:
  static const TypeRecord TYPE;

  ZBufferState();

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
  // Enters "ZelZBufferState" in the factory map; always false.
  static bool RegisterStreamFactory();

  uint8_t Enabled = 0;       // key 1624
  uint8_t Writable = 0;      // key 1625
  int32_t Compare = ALWAYS;  // key 1626

 protected:
  ~ZBufferState() override;

 private:
  // Holds the default object from start-up to exit.
  static Pointer<ZBufferState> s_default;
};

namespace {
// Every unit that includes this header registers the class; the factory map keeps one entry.
[[maybe_unused]] const bool g_zbuffer_state_registered = ZBufferState::RegisterStreamFactory();
}  // namespace

}  // namespace zel
