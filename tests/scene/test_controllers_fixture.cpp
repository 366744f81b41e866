/*
 * Defines the static type records and live counters of the test controller and effect, and
 * registers both stream keys during static initialization so that a stream load can create them.
 * The controller's update appends its time and itself to its logs, then writes its converted time
 * into its object's keyed value 1025 when the object gives one.
 */
#include "tests/scene/test_controllers.h"

#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"

namespace zel_test {

using namespace zel;

const TypeRecord TestController::TYPE("TestController", &Controller::TYPE);
int TestController::live_count = 0;
std::vector<TestController*> TestController::update_log;
const TypeRecord TestEffect::TYPE("TestEffect", &EffectState::TYPE);
int TestEffect::live_count = 0;

namespace {
// These namespace-scope initializers are what run the registrations; the false result is kept only
// so that each call happens before any test.
[[maybe_unused]] const bool g_controller = TestController::RegisterStreamFactory();
[[maybe_unused]] const bool g_effect = TestEffect::RegisterStreamFactory();
}  // namespace

bool TestController::RegisterStreamFactory() {
  FactoryMap::Register("ZelTestController",
                       FactoryEntry{&CreateFromStreamOf<TestController>, &CreateNothing});
  return false;
}

bool TestController::Update(float time) {
  if (!IsActive()) return false;
  times.push_back(time);
  update_log.push_back(this);
  if (GetObject()) {
    if (auto* slot = static_cast<float*>(GetObject()->GetKeyedValue(1025))) *slot = ToControllerTime(time);
  }
  return true;
}

bool TestEffect::RegisterStreamFactory() {
  FactoryMap::Register("ZelTestEffect", FactoryEntry{&CreateFromStreamOf<TestEffect>, &CreateNothing});
  return false;
}

}  // namespace zel_test
