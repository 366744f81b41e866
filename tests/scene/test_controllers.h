#pragma once

// Test-only classes standing in for the animation and effect subsystems: a controller keyed
// "ZelTestController" that records its updates and writes its time into a keyed value of its
// object, and an effect keyed "ZelTestEffect".

#include <vector>

#include "engine/scene/controller.h"
#include "engine/scene/effect_state.h"

namespace zel_test {

class TestController : public zel::Controller {
 public:
  static const zel::TypeRecord TYPE;
  static int live_count;
  // Every update of every test controller, in order.
  static std::vector<TestController*> update_log;

  TestController() { ++live_count; }
  const zel::TypeRecord& GetTypeRecord() const override { return TYPE; }
  bool Update(float time) override;
  static bool RegisterStreamFactory();

  std::vector<float> times;

 protected:
  ~TestController() override { --live_count; }
};

class TestEffect : public zel::EffectState {
 public:
  static const zel::TypeRecord TYPE;
  static int live_count;

  TestEffect() { ++live_count; }
  const zel::TypeRecord& GetTypeRecord() const override { return TYPE; }
  int32_t GetEffectType() override { return 0; }
  static bool RegisterStreamFactory();

 protected:
  ~TestEffect() override { --live_count; }
};

}  // namespace zel_test
