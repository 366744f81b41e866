#pragma once

#include <cstdint>

#include "engine/animation/channel_vant_controller.h"

namespace zel {

// Track controller of two consecutive floats: one runtime 2D vector parameter, one record of
// (x, y) per key.
class Vector2VantController : public ChannelVantController {
 public:
  static const TypeRecord TYPE;
  static constexpr RawKeyLayout LAYOUT{2, true};

  Vector2VantController();

  const TypeRecord& GetTypeRecord() const override;
  int32_t GetMemorySize() const override;

  // Enters "ZelVector2VantController" in the factory map; always false.
  static bool RegisterStreamFactory();

 protected:
  ~Vector2VantController() override;

  ParamC* CreateParameter(const char* name) const override;
  void SetStartValue(ParamC& param, float* field) const override;
  void ReadParameter(ParamC& param, int32_t ticks, float* out) const override;
};

namespace {
// Every unit that includes this header registers the class; the factory map keeps one entry.
[[maybe_unused]] const bool g_vector2_vant_controller_registered = Vector2VantController::RegisterStreamFactory();
}  // namespace

}  // namespace zel
