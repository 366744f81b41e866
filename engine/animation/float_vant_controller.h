#pragma once

#include <cstdint>

#include "engine/animation/channel_vant_controller.h"

namespace zel {

// Track controller of one float field (shader constants, material, light, fog and camera
// values, effect parameters, the components of the compound controllers). At bind time it
// builds a runtime float parameter from its raw keys, starting at the field's value; every frame
// it reads that parameter (or evaluates its Bezier keys) and writes the field.
class FloatVantController : public ChannelVantController {
 public:
  static const TypeRecord TYPE;

  // Value kinds.
  static constexpr int32_t PLAIN = 0;
  // The parameter shows degrees while the field holds radians.
  static constexpr int32_t ANGLE = 1;
  // A plain value whose parameter has style 0x41.
  static constexpr int32_t PLAIN_STYLED = 2;

  static const float DEG_TO_RAD;
  static const float RAD_TO_DEG;
  static constexpr RawKeyLayout LAYOUT{1, false};

  FloatVantController();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

  // For angles: the key values and Bezier tangent values from radians to degrees; true.
  virtual bool ConvertToDegrees();
  virtual void SetValueKind(int32_t kind);
  virtual int32_t GetValueKind() const;

  // Enters "ZelFloatVantController" in the factory map; always false.
  static bool RegisterStreamFactory();

 protected:
  ~FloatVantController() override;

  ParamC* CreateParameter(const char* name) const override;
  // An angle field goes to degrees for the parameter and back.
  void SetStartValue(ParamC& param, float* field) const override;
  void ReadParameter(ParamC& param, int32_t ticks, float* out) const override;
  // The parameter holds degrees for an angle.
  void FinishValues(float* values) const override;

 private:
  int32_t m_value_kind = PLAIN;
};

namespace {
// Every unit that includes this header registers the class; the factory map keeps one entry.
[[maybe_unused]] const bool g_float_vant_controller_registered =
    FloatVantController::RegisterStreamFactory();
}  // namespace

}  // namespace zel
