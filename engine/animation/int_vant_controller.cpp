#include "engine/animation/int_vant_controller.h"

#include <cstring>
#include <iterator>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "runtime/float_key.h"
#include "runtime/float_to_int.h"
#include "runtime/int_param.h"
#include "runtime/key_controller.h"
#include "runtime/time_context.h"

namespace zel {

namespace {

constexpr int32_t kPlainStyle = 1;
constexpr int32_t kListStyle = 2;
constexpr uint32_t kAnimatedFlags = 0x380;

}  // namespace

const TypeRecord IntVantController::TYPE("IntVantController", &VantController::TYPE);

bool IntVantController::RegisterStreamFactory() {
  FactoryMap::Register("ZelIntVantController",
                       FactoryEntry{&CreateFromStreamOf<IntVantController>, &CreateNothing});
  return false;
}

IntVantController::IntVantController() = default;

IntVantController::~IntVantController() = default;

const TypeRecord& IntVantController::GetTypeRecord() const { return TYPE; }

void IntVantController::Load(SceneStream& stream, LinkRecord& record) {
  VantController::Load(stream, record);
  m_raw_keys.reset();
  if (stream.ReadByte() == 1) {
    const int32_t count = stream.ReadInt32();
    m_raw_keys = RawKeyList::Load(stream, LAYOUT, m_type, count);
  }
  m_value_kind = stream.ReadInt32();
  m_labels.clear();
  const int32_t labels = stream.ReadInt32();
  if (!stream.CheckCount(labels, 8)) return;
  for (int32_t i = 0; i < labels && stream.IsGood(); ++i) {
    const int32_t value = stream.ReadInt32();
    const int32_t length = stream.ReadInt32();
    std::string text;
    if (length > 0 && stream.CheckCount(length, 1)) {
      text.resize(static_cast<size_t>(length));
      stream.ReadBytes(text.data(), length);
    }
    if (stream.IsGood()) AddLabel(value, text);
  }
}

void IntVantController::Save(SceneStream& stream) {
  VantController::Save(stream);
  stream.WriteByte(m_raw_keys ? 1 : 0);
  if (m_raw_keys) {
    stream.WriteInt32(m_raw_keys->GetCount());
    m_raw_keys->Save(stream, LAYOUT, m_type);
  }
  stream.WriteInt32(m_value_kind);
  stream.WriteInt32(static_cast<int32_t>(m_labels.size()));
  for (const auto& [value, text] : m_labels) {
    stream.WriteInt32(value);
    stream.WriteInt32(static_cast<int32_t>(text.size()));
    stream.WriteBytes(text.data(), static_cast<int32_t>(text.size()));
  }
}

std::unique_ptr<TextTree> IntVantController::BuildTextTree(bool expanded) {
  if (!expanded) {
    return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<IntVantController>, TYPE);
  }
  ParamC* param = FindOwnParameter(PARAM_TYPE_INT);
  KeyControllerC* keys = param ? param->get_controller() : nullptr;
  auto tree = std::make_unique<TextTree>(3, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetString(1, FormatInt(m_raw_keys ? m_raw_keys->GetCount() : 0, "raw key count ="));
  tree->SetString(2, FormatInt(keys ? keys->get_key_count() : 0, "vant key count ="));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<VantController>,
                                            VantController::TYPE));
  return tree;
}

int32_t IntVantController::GetMemorySize() const {
  const int32_t keys =
      m_raw_keys ? m_raw_keys->GetCount() * RawKeyList::RecordSize(LAYOUT, m_type) : 0;
  return static_cast<int32_t>(sizeof(IntVantController)) + keys +
         (GetName() ? static_cast<int32_t>(strlen(GetName())) + 1 : 0);
}

int32_t IntVantController::GetDiskSize() const {
  int32_t size = VantController::GetDiskSize() + 1 + 4 + 4;
  if (m_raw_keys) size += 4 + m_raw_keys->GetCount() * RawKeyList::RecordSize(LAYOUT, m_type);
  for (const auto& label : m_labels) size += 8 + static_cast<int32_t>(label.second.size());
  return size;
}

int32_t IntVantController::SaveToHost(ChunkWriterC&) { return 0; }
int32_t IntVantController::LoadFromHost(ChunkReaderC&) { return 0; }
int32_t IntVantController::ResolveHostFiles(HostContext*) { return 0; }
void IntVantController::CollectHostFiles(std::vector<FileHandleC*>&) {}

int32_t IntVantController::BindHostParameters(HostContext* context) {
  return BindValueParameter(context, m_raw_keys.get());
}

bool IntVantController::Update(float time) {
  if (!IsSwitchedOn()) return false;
  auto* param = static_cast<IntParamC*>(FindOwnParameter(PARAM_TYPE_INT));
  if (!param) return false;
  const int32_t ticks = SecondsToTicks(time);
  const bool boolean = m_value_kind == BOOLEAN;
  const KeyedValue target = DescribeTarget();
  if (boolean ? !target.Fits(KeyedValueType::BYTE, sizeof(uint8_t))
              : !target.Fits(KeyedValueType::INT32, sizeof(int32_t))) {
    return false;
  }
  int32_t value = 0;
  float evaluated = 0.0f;
  if (m_type == BEZIER && EvaluateBezierKeys(param->get_controller(), m_raw_keys.get(),
                                             WrapTicks(ticks), 1, &evaluated)) {
    value = float_to_int(evaluated);
  } else {
    param->get_val(ticks, value);
  }
  if (boolean) {
    *static_cast<uint8_t*>(target.Address) = value != 0 ? 1 : 0;
  } else {
    *static_cast<int32_t*>(target.Address) = value;
  }
  return false;
}

void IntVantController::ComputeTimeRange() { SetTimeRangeFrom(m_raw_keys.get()); }

BuiltTrack IntVantController::BuildTrack() {
  if (!m_raw_keys) return {};
  TimeContextC* time = CurrentTimeContext();
  if (!time) return {};
  KeyControllerC* keys = KeyControllerC::create(CONTROLLER_TYPE_INT);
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
  IntParamC* param = IntParamC::create(nullptr, name, 0, 0, kPlainStyle, true, 0, 0, 1);
  const KeyedValue target = DescribeTarget();
  if (m_value_kind == BOOLEAN) {
    if (target.Fits(KeyedValueType::BYTE, sizeof(uint8_t))) {
      uint8_t& field = *static_cast<uint8_t*>(target.Address);
      const int32_t value = field != 0 ? 1 : 0;
      param->set_val(0, value);
      field = static_cast<uint8_t>(value);
    }
  } else if (target.Fits(KeyedValueType::INT32, sizeof(int32_t))) {
    param->set_val(0, *static_cast<int32_t*>(target.Address));
  }
  if (keys->get_key_count() > 0) {
    param->set_controller(keys);
    param->set_flags(kAnimatedFlags);
  } else {
    keys->release();
  }
  if (m_value_kind == PLAIN) {
    param->set_style(kPlainStyle);
  } else if (m_value_kind == ENUMERATION) {
    param->set_style(kListStyle);
    param->clear_labels();
    for (const auto& [value, text] : m_labels) param->add_label(value, text);
  } else if (m_value_kind == BOOLEAN) {
    param->set_style(kListStyle);
    param->clear_labels();
    param->add_label(0, "False");
    param->add_label(1, "True");
  }
  return {param, true};
}

bool IntVantController::Query() { return false; }

RawKeyList* IntVantController::GetRawKeys() const { return m_raw_keys.get(); }

void IntVantController::SetRawKeys(std::unique_ptr<RawKeyList> keys) {
  m_raw_keys = std::move(keys);
}

void IntVantController::SetValueKind(int32_t kind) { m_value_kind = kind; }
int32_t IntVantController::GetValueKind() const { return m_value_kind; }

bool IntVantController::AddLabel(int32_t value, const std::string& text) {
  return m_labels.emplace(value, text).second;
}

bool IntVantController::AddLabel(int32_t value, const char* text) {
  return AddLabel(value, std::string(text ? text : ""));
}

uint32_t IntVantController::GetLabelCount() const {
  return static_cast<uint32_t>(m_labels.size());
}

std::string IntVantController::GetLabelText(uint32_t index) const {
  if (index >= m_labels.size()) return {};
  return std::next(m_labels.begin(), index)->second;
}

int32_t IntVantController::GetLabelValue(uint32_t index) const {
  if (index >= m_labels.size()) return 0;
  return std::next(m_labels.begin(), index)->first;
}

bool IntVantController::RemoveLabel(uint32_t index) {
  if (index >= m_labels.size()) return false;
  m_labels.erase(std::next(m_labels.begin(), index));
  return true;
}

}  // namespace zel
