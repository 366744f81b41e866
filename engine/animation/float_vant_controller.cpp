/*
 * Handles one float track whose value kind decides whether an angle is shown to the parameter in
 * degrees. Load and Save put the 4-byte value kind between the base controller data and the raw
 * keys, so both must keep that order. CreateParameter picks the style from the kind. SetStartValue
 * seeds the parameter from the field. ReadParameter fetches the value at a tick into out[0], and
 * FinishValues turns it back to radians for an angle.
 */
#include "engine/animation/float_vant_controller.h"

#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "runtime/float_param.h"
#include "runtime/key_controller.h"

namespace zel {

namespace {

// pi as 4 atan(1) rounded to float.
constexpr float kPi = 3.14159274f;
// ANGLE and PLAIN_STYLED get the styled parameter; PLAIN and any unknown kind get the plain one.
constexpr int32_t kStyledParam = 0x41;
constexpr int32_t kPlainParam = 1;

}  // namespace

const TypeRecord FloatVantController::TYPE("FloatVantController", &VantController::TYPE);
// pi/180, formed as pi times a float 1/180. RAD_TO_DEG divides instead, so the two are near
// inverses and a round trip may not give back the same bits.
const float FloatVantController::DEG_TO_RAD = kPi * 0.0055555557f;
const float FloatVantController::RAD_TO_DEG = 180.0f / kPi;

bool FloatVantController::RegisterStreamFactory() {
  FactoryMap::Register("ZelFloatVantController",
                       FactoryEntry{&CreateFromStreamOf<FloatVantController>, &CreateNothing});
  return false;
}

FloatVantController::FloatVantController()
    : ChannelVantController(Channels{LAYOUT, 1, CONTROLLER_TYPE_FLOAT, PARAM_TYPE_FLOAT}) {}

FloatVantController::~FloatVantController() = default;

const TypeRecord& FloatVantController::GetTypeRecord() const { return TYPE; }

void FloatVantController::Load(SceneStream& stream, LinkRecord& record) {
  VantController::Load(stream, record);
  m_value_kind = stream.ReadInt32();
  LoadRawKeys(stream);
}

void FloatVantController::Save(SceneStream& stream) {
  VantController::Save(stream);
  stream.WriteInt32(m_value_kind);
  SaveRawKeys(stream);
}

int32_t FloatVantController::GetMemorySize() const { return MemorySizeWith(sizeof(*this)); }

// The 4 extra bytes are the value kind that Save writes.
int32_t FloatVantController::GetDiskSize() const {
  return ChannelVantController::GetDiskSize() + 4;
}

ParamC* FloatVantController::CreateParameter(const char* name) const {
  const int32_t style = m_value_kind == ANGLE || m_value_kind == PLAIN_STYLED ? kStyledParam
                                                                             : kPlainParam;
  return FloatParamC::create(nullptr, name, 0.0f, 0, style, true, 0.0f, 0.0f, 0.01f);
}

// Converts the field in place so the parameter sees degrees, then restores radians. For example,
// 1.5708 becomes about 90.0002 for set_val and about 1.5708 again after.
void FloatVantController::SetStartValue(ParamC& param, float* field) const {
  if (m_value_kind == ANGLE) *field *= RAD_TO_DEG;
  static_cast<FloatParamC&>(param).set_val(0, *field);
  if (m_value_kind == ANGLE) *field *= DEG_TO_RAD;
}

void FloatVantController::ReadParameter(ParamC& param, int32_t ticks, float* out) const {
  static_cast<FloatParamC&>(param).get_val(ticks, out[0]);
}

void FloatVantController::FinishValues(float* values) const {
  if (m_value_kind == ANGLE) values[0] *= DEG_TO_RAD;
}

// Scales the keys in place, so a second call scales them again. Keys of a non-Bezier type keep
// their tangents as they are. Returns true even when nothing changes.
bool FloatVantController::ConvertToDegrees() {
  RawKeyList* keys = GetRawKeys();
  if (m_value_kind != ANGLE || !keys) return true;
  for (int32_t i = 0; i < keys->GetCount(); ++i) {
    RawKey& key = (*keys)[i];
    key.Values[0] *= RAD_TO_DEG;
    if (m_type == BEZIER) {
      key.InTangents[0].Value *= RAD_TO_DEG;
      key.OutTangents[0].Value *= RAD_TO_DEG;
    }
  }
  return true;
}

void FloatVantController::SetValueKind(int32_t kind) { m_value_kind = kind; }
int32_t FloatVantController::GetValueKind() const { return m_value_kind; }

}  // namespace zel
