#pragma once

#include <cstdint>

#include "engine/animation/channel_vant_controller.h"

namespace zel {

// Track controller of a colour field of three floats (material, light, fog and texture
// colours): one runtime colour parameter whose keys always have alpha 1, one record of (red,
// green, blue, alpha) per key. The stored alpha is carried but never used, and what is written
// is clamped to [0, 1] even when the parameter was edited outside it.
class ColorRGBVantController : public ChannelVantController {
 public:
  static const TypeRecord TYPE;
  static constexpr RawKeyLayout LAYOUT{4, false};

  ColorRGBVantController();

  const TypeRecord& GetTypeRecord() const override;
  int32_t GetMemorySize() const override;

  // Enters "ZelColorRGBVantController" in the factory map; always false.
  static bool RegisterStreamFactory();

 protected:
  ~ColorRGBVantController() override;

  ParamC* CreateParameter(const char* name) const override;
  void SetStartValue(ParamC& param, float* field) const override;
  void ReadParameter(ParamC& param, int32_t ticks, float* out) const override;
  void KeyValues(const RawKey& key, float* out) const override;
  void FinishValues(float* values) const override;
};

namespace {
// Every unit that includes this header registers the class; the factory map keeps one entry.
[[maybe_unused]] const bool g_color_rgb_vant_controller_registered = ColorRGBVantController::RegisterStreamFactory();
}  // namespace

}  // namespace zel
