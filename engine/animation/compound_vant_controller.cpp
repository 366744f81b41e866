/*
 * Base of the compound track controllers. Its three float fields are exposed as keys 992 to 994,
 * so component float controllers write their values into them. Update runs the components in X, Y,
 * Z order and then calls WriteTarget to combine the fields into the controlled value. It keeps no
 * keys or parameter of its own, and the host steps do nothing.
 */
#include "engine/animation/compound_vant_controller.h"

#include <cfloat>
#include <cstring>

#include "engine/animation/float_vant_controller.h"
#include "engine/animation/raw_key_list.h"

namespace zel {

// One null slot per axis, so GetComponent's bounds check covers axes 0 to 2.
CompoundVantController::CompoundVantController() { m_references.assign(3, nullptr); }

CompoundVantController::~CompoundVantController() = default;

void* CompoundVantController::GetKeyedValue(int32_t key) {
  // For example, key 993 maps to m_values[1]; other keys go to the base.
  if (key >= KEY_X && key <= KEY_Z) return &m_values[key - KEY_X];
  return VantController::GetKeyedValue(key);
}

KeyedValue CompoundVantController::DescribeKeyedValue(int32_t key) {
  if (key >= KEY_X && key <= KEY_Z) return DescribeField(&m_values[key - KEY_X]);
  return VantController::DescribeKeyedValue(key);
}

int32_t CompoundVantController::SaveToHost(ChunkWriterC&) { return 0; }
int32_t CompoundVantController::LoadFromHost(ChunkReaderC&) { return 0; }
int32_t CompoundVantController::ResolveHostFiles(HostContext*) { return 0; }
void CompoundVantController::CollectHostFiles(std::vector<FileHandleC*>&) {}
int32_t CompoundVantController::BindHostParameters(HostContext*) { return 0; }

FloatVantController* CompoundVantController::GetComponent(int32_t axis) const {
  if (axis < 0 || axis >= static_cast<int32_t>(m_references.size())) return nullptr;
  // The compound itself is no float controller, so it is never run as its own component.
  Object* reference = m_references[static_cast<size_t>(axis)];
  return static_cast<FloatVantController*>(CastTo(reference, FloatVantController::TYPE));
}

bool CompoundVantController::Update(float time) {
  if (!IsSwitchedOn()) return false;
  // Missing components are skipped, and each component's result is ignored.
  for (int32_t axis = X; axis <= Z; ++axis) {
    if (FloatVantController* component = GetComponent(axis)) component->Update(time);
  }
  // WriteTarget runs even when no component exists, using the stored field values.
  WriteTarget();
  return false;
}

void CompoundVantController::ComputeTimeRange() {
  float low = FLT_MAX;
  float high = FLT_MIN;
  for (int32_t axis = X; axis <= Z; ++axis) {
    FloatVantController* component = GetComponent(axis);
    if (!component) continue;
    // Each component's range is refreshed before it is read.
    component->ComputeTimeRange();
    if (component->GetMinTime() < low) low = component->GetMinTime();
    if (component->GetMaxTime() > high) high = component->GetMaxTime();
  }
  m_min_time = low;
  m_max_time = high;
}

// No parameter is returned, yet the build is reported as done.
BuiltTrack CompoundVantController::BuildTrack() { return {nullptr, true}; }

bool CompoundVantController::Query() { return false; }

RawKeyList* CompoundVantController::GetComponentRawKeys(int32_t axis) const {
  FloatVantController* component = GetComponent(axis);
  return component ? component->GetRawKeys() : nullptr;
}

void CompoundVantController::SetComponentRawKeys(int32_t axis, std::unique_ptr<RawKeyList> keys) {
  if (FloatVantController* component = GetComponent(axis)) component->SetRawKeys(std::move(keys));
}

void CompoundVantController::SetComponentType(int32_t axis, int32_t type) {
  if (FloatVantController* component = GetComponent(axis)) component->SetType(type);
}

int32_t CompoundVantController::GetComponentType(int32_t axis) const {
  FloatVantController* component = GetComponent(axis);
  return component ? component->GetType() : 0;
}

std::string CompoundVantController::GetComponentName(int32_t axis) const {
  static const char* const kSuffixes[3] = {" X", " Y", " Z"};
  if (axis < X || axis > Z) return std::string();
  if (!GetName()) return "? X";
  // For example, the name "Pos" with axis 1 gives "Pos Y".
  return std::string(GetName()) + kSuffixes[axis];
}

int32_t CompoundVantController::MemorySizeWith(size_t object_size) const {
  // Only the object and its name are counted, with no key bytes, unlike the channel controllers.
  return static_cast<int32_t>(object_size) +
         (GetName() ? static_cast<int32_t>(strlen(GetName())) + 1 : 0);
}

}  // namespace zel
