#pragma once

#include <cstdint>

#include "engine/animation/channel_vant_controller.h"

namespace zel {

// Track controller of three consecutive floats (a node's scale, an effect's vector): one
// runtime 3D vector parameter, one record of (x, y, z) per key.
class Vector3VantController : public ChannelVantController {
 public:
  static const TypeRecord TYPE;
  static constexpr RawKeyLayout LAYOUT{3, true};

  Vector3VantController();

  const TypeRecord& GetTypeRecord() const override;
  int32_t GetMemorySize() const override;

  // Enters "ZelVector3VantController" in the factory map; always false.
  static bool RegisterStreamFactory();

 protected:
  ~Vector3VantController() override;

  ParamC* CreateParameter(const char* name) const override;
  void SetStartValue(ParamC& param, float* field) const override;
  void ReadParameter(ParamC& param, int32_t ticks, float* out) const override;
};

namespace {
// Every unit that includes this header registers the class; the factory map keeps one entry.
[[maybe_unused]] const bool g_vector3_vant_controller_registered = Vector3VantController::RegisterStreamFactory();
}  // namespace

}  // namespace zel
