#include "engine/animation/float_vant_controller.h"

#include <cstring>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "runtime/float_key.h"
#include "runtime/float_param.h"
#include "runtime/float_to_int.h"
#include "runtime/key_controller.h"
#include "runtime/time_context.h"

namespace zel {

namespace {

// pi as 4 atan(1) rounded to float.
constexpr float kPi = 3.14159274f;
constexpr int32_t kStyledParam = 0x41;
constexpr int32_t kPlainParam = 1;
constexpr uint32_t kAnimatedFlags = 0x380;

}  // namespace

const TypeRecord FloatVantController::TYPE("FloatVantController", &VantController::TYPE);
const float FloatVantController::DEG_TO_RAD = kPi * 0.0055555557f;
const float FloatVantController::RAD_TO_DEG = 180.0f / kPi;

bool FloatVantController::RegisterStreamFactory() {
  FactoryMap::Register("ZelFloatVantController",
                       FactoryEntry{&CreateFromStreamOf<FloatVantController>, &CreateNothing});
  return false;
}

FloatVantController::FloatVantController() = default;

FloatVantController::~FloatVantController() = default;

const TypeRecord& FloatVantController::GetTypeRecord() const { return TYPE; }

void FloatVantController::Load(SceneStream& stream, LinkRecord& record) {
  VantController::Load(stream, record);
  m_value_kind = stream.ReadInt32();
  m_raw_keys.reset();
  if (stream.ReadByte() != 1) return;
  const int32_t count = stream.ReadInt32();
  m_raw_keys = RawKeyList::Load(stream, LAYOUT, m_type, count);
}

void FloatVantController::Save(SceneStream& stream) {
  VantController::Save(stream);
  stream.WriteInt32(m_value_kind);
  stream.WriteByte(m_raw_keys ? 1 : 0);
  if (!m_raw_keys) return;
  stream.WriteInt32(m_raw_keys->GetCount());
  m_raw_keys->Save(stream, LAYOUT, m_type);
}

std::unique_ptr<TextTree> FloatVantController::BuildTextTree(bool expanded) {
  if (!expanded) {
    return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<FloatVantController>, TYPE);
  }
  ParamC* param = FindOwnParameter(PARAM_TYPE_FLOAT);
  KeyControllerC* keys = param ? param->get_controller() : nullptr;
  auto tree = std::make_unique<TextTree>(3, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetString(1, FormatInt(m_raw_keys ? m_raw_keys->GetCount() : 0, "raw key count ="));
  tree->SetString(2, FormatInt(keys ? keys->get_key_count() : 0, "vant key count ="));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<VantController>,
                                            VantController::TYPE));
  return tree;
}

int32_t FloatVantController::GetMemorySize() const {
  const int32_t keys =
      m_raw_keys ? m_raw_keys->GetCount() * RawKeyList::RecordSize(LAYOUT, m_type) : 0;
  return static_cast<int32_t>(sizeof(FloatVantController)) + keys +
         (GetName() ? static_cast<int32_t>(strlen(GetName())) + 1 : 0);
}

int32_t FloatVantController::GetDiskSize() const {
  int32_t size = VantController::GetDiskSize() + 4 + 1;
  if (m_raw_keys) size += 4 + m_raw_keys->GetCount() * RawKeyList::RecordSize(LAYOUT, m_type);
  return size;
}

int32_t FloatVantController::SaveToHost(ChunkWriterC&) { return 0; }
int32_t FloatVantController::LoadFromHost(ChunkReaderC&) { return 0; }
int32_t FloatVantController::ResolveHostFiles(HostContext*) { return 0; }
void FloatVantController::CollectHostFiles(std::vector<FileHandleC*>&) {}

int32_t FloatVantController::BindHostParameters(HostContext* context) {
  return BindValueParameter(context, m_raw_keys.get());
}

bool FloatVantController::Update(float time) {
  if (!IsSwitchedOn()) return false;
  auto* param = static_cast<FloatParamC*>(FindOwnParameter(PARAM_TYPE_FLOAT));
  if (!param) return false;
  const int32_t ticks = SecondsToTicks(time);
  const KeyedValue target = DescribeTarget();
  if (!target.Fits(KeyedValueType::FLOAT, sizeof(float))) return false;
  float value = 0.0f;
  if (!(m_type == BEZIER && EvaluateBezierKeys(param->get_controller(), m_raw_keys.get(),
                                               WrapTicks(ticks), 1, &value))) {
    param->get_val(ticks, value);
  }
  float& field = *static_cast<float*>(target.Address);
  field = value;
  // The parameter holds degrees.
  if (m_value_kind == ANGLE) field *= DEG_TO_RAD;
  return false;
}

void FloatVantController::ComputeTimeRange() { SetTimeRangeFrom(m_raw_keys.get()); }

BuiltTrack FloatVantController::BuildTrack() {
  if (!m_raw_keys) return {};
  TimeContextC* time = CurrentTimeContext();
  if (!time) return {};
  KeyControllerC* keys = KeyControllerC::create(CONTROLLER_TYPE_FLOAT);
  const int32_t kind = GetKeyKind();
  ApplyOutOfRangeTypes(keys);
  if (RawKeyList::HoldsKeys(m_type) && CheckTiming(m_raw_keys.get())) {
    for (int32_t i = 0; i < m_raw_keys->GetCount(); ++i) {
      const RawKey& raw = (*m_raw_keys)[i];
      // A finer grain than SecondsToTicks; both give time x ticks per second.
      const int32_t tick = float_to_int(time->frame_to_tick(raw.Time * 65536.0f, 65536.0f));
      KeyC* key = keys->add_key_at_time(tick);
      key->set_flags(kind);
      FloatKeyC* float_key = FloatKeyC::cast(key);
      if (!float_key) continue;
      if (m_type == TCB) {
        float_key->set_ease_in(raw.EaseIn);
        float_key->set_ease_out(raw.EaseOut);
        float_key->set_bias(raw.Bias);
        float_key->set_continuity(raw.Continuity);
        float_key->set_tension(raw.Tension);
      }
      float_key->set_values(&raw.Values[0]);
    }
    keys->sort_keys();
    keys->prepare();
  }
  const char* name = GetName() ? GetName() : "?";
  const int32_t style = m_value_kind == ANGLE || m_value_kind == PLAIN_STYLED ? kStyledParam
                                                                             : kPlainParam;
  FloatParamC* param = FloatParamC::create(nullptr, name, 0.0f, 0, style, true, 0.0f, 0.0f, 0.01f);
  const KeyedValue target = DescribeTarget();
  if (target.Fits(KeyedValueType::FLOAT, sizeof(float))) {
    float& field = *static_cast<float*>(target.Address);
    if (m_value_kind == ANGLE) field *= RAD_TO_DEG;
    param->set_val(0, field);
    if (m_value_kind == ANGLE) field *= DEG_TO_RAD;
  }
  if (keys->get_key_count() > 0) {
    param->set_controller(keys);
    param->set_flags(kAnimatedFlags);
  } else {
    keys->release();
  }
  return {param, true};
}

bool FloatVantController::Query() { return false; }

RawKeyList* FloatVantController::GetRawKeys() const { return m_raw_keys.get(); }

void FloatVantController::SetRawKeys(std::unique_ptr<RawKeyList> keys) {
  m_raw_keys = std::move(keys);
}

bool FloatVantController::ConvertToDegrees() {
  if (m_value_kind != ANGLE || !m_raw_keys) return true;
  for (int32_t i = 0; i < m_raw_keys->GetCount(); ++i) {
    RawKey& key = (*m_raw_keys)[i];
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
