#pragma once

#include <cstdint>
#include <memory>

#include "engine/foundation/color_rgb.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/render_state.h"

namespace zel {

// Blending with separate colour and alpha factors and a constant blend colour. Flags are bytes (0
// or 1) and enumerations int32 (keeping any stored value), so the track controllers can write them
// through the keyed values.
class BlendingState : public RenderState {
 public:
  static const TypeRecord TYPE;

  enum BlendEquation : int32_t { ADD = 0, SUBTRACT = 1, REVERSE_SUBTRACT = 2, MIN = 3, MAX = 4 };
  enum BlendFactor : int32_t {
    ZERO = 0,
    ONE = 1,
    SRC_COLOR = 2,
    ONE_MINUS_SRC_COLOR = 3,
    DST_COLOR = 4,
    ONE_MINUS_DST_COLOR = 5,
    SRC_ALPHA = 6,
    ONE_MINUS_SRC_ALPHA = 7,
    DST_ALPHA = 8,
    ONE_MINUS_DST_ALPHA = 9,
    CONSTANT_COLOR = 10,
    ONE_MINUS_CONSTANT_COLOR = 11,
    CONSTANT_ALPHA = 12,
    ONE_MINUS_CONSTANT_ALPHA = 13,
    SRC_ALPHA_SATURATE = 14
  };

  BlendingState();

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
  // Enters "ZelBlendingState" in the factory map; always false.
  static bool RegisterStreamFactory();

  uint8_t Enabled = 0;                       // key 1824
  int32_t Equation = ADD;                    // key 1827
  int32_t SourceFactor = ONE;                // key 1825
  int32_t DestinationFactor = ZERO;          // key 1826
  int32_t SourceAlphaFactor = ONE;           // key 1829
  int32_t DestinationAlphaFactor = ZERO;     // key 1830
  ColorRGB ConstantColor{0.0f, 0.0f, 0.0f};  // key 1828
  float ConstantAlpha = 0.0f;                // key 1831

 protected:
  ~BlendingState() override;

 private:
  // Holds the default object from start-up to exit.
  static Pointer<BlendingState> s_default;
};

namespace {
// Every unit that includes this header registers the class; the factory map keeps one entry.
[[maybe_unused]] const bool g_blending_state_registered = BlendingState::RegisterStreamFactory();
}  // namespace

}  // namespace zel
