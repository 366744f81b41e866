#pragma once

#include <cstdint>
#include <memory>

#include "engine/foundation/pointer.h"
#include "engine/scene/render_state.h"

namespace zel {

// Face culling: which winding faces the viewer and which face is dropped. Flags are bytes (0 or 1)
// and enumerations int32 (keeping any stored value), so the track controllers can write them
// through the keyed values.
class CullState : public RenderState {
 public:
  static const TypeRecord TYPE;

  enum FrontFaceMode : int32_t { CCW = 0, CW = 1 };
  enum CullFaceMode : int32_t { FRONT = 0, BACK = 1 };

  CullState();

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
  // Enters "ZelCullState" in the factory map; always false.
  static bool RegisterStreamFactory();

  uint8_t Enabled = 1;      // key 1274
  int32_t FrontFace = CCW;  // key 1275
  int32_t CullFace = BACK;  // key 1276

 protected:
  ~CullState() override;

 private:
  // Holds the default object from start-up to exit.
  static Pointer<CullState> s_default;
};

namespace {
// Every unit that includes this header registers the class; the factory map keeps one entry.
[[maybe_unused]] const bool g_cull_state_registered = CullState::RegisterStreamFactory();
}  // namespace

}  // namespace zel
