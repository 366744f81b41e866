#pragma once

#include <cstdint>
#include <memory>

#include "engine/foundation/color_rgb.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/render_state.h"

namespace zel {

// Fog between a start and an end distance, or by density. Flags are bytes (0 or 1) and enumerations
// int32 (keeping any stored value), so the track controllers can write them through the keyed
// values.
class FogState : public RenderState {
 public:
  static const TypeRecord TYPE;

  enum FogDensityFunction : int32_t { LINEAR = 0, EXP = 1, EXPSQR = 2 };
  // Per-vertex or per-pixel fog quality.
  enum FogApplyFunction : int32_t { VERTEX = 0, PIXEL = 1 };

  FogState();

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
  // Enters "ZelFogState" in the factory map; always false.
  static bool RegisterStreamFactory();

  uint8_t Enabled = 0;               // key 1374
  float Start = 0.0f;                // key 1375
  float End = 1.0f;                  // key 1376
  float Density = 1.0f;              // key 1377
  ColorRGB Color{0.0f, 0.0f, 0.0f};  // key 1378
  int32_t DensityFunction = LINEAR;  // key 1379
  int32_t ApplyFunction = VERTEX;    // key 1380

 protected:
  ~FogState() override;

 private:
  // Holds the default object from start-up to exit.
  static Pointer<FogState> s_default;
};

namespace {
// Every unit that includes this header registers the class; the factory map keeps one entry.
[[maybe_unused]] const bool g_fog_state_registered = FogState::RegisterStreamFactory();
}  // namespace

}  // namespace zel
