/*
 * Shared base of the channel track controllers. Load and Save add a raw key block after the base
 * record. At bind time BuildTrack turns the raw keys into a runtime key controller and hands it to
 * a new parameter. Each frame, Update looks up the parameter by the class's parameter type and
 * fills a float buffer, from the Bezier keys when they apply and otherwise from the parameter. It
 * then lets the class adjust the buffer and copies Written floats into the target field.
 */
#include "engine/animation/channel_vant_controller.h"

#include <cstring>

#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "runtime/float_key.h"
#include "runtime/key_controller.h"
#include "runtime/param.h"
#include "runtime/time_context.h"

namespace zel {

namespace {

// Set on a parameter only when AttachKeys gives it at least one key.
constexpr uint32_t kAnimatedFlags = 0x380;

}  // namespace

ChannelVantController::ChannelVantController(const Channels& channels) : m_channels(channels) {}

ChannelVantController::~ChannelVantController() = default;

void ChannelVantController::Load(SceneStream& stream, LinkRecord& record) {
  // The base record comes first in both directions, so Load and Save must keep the same order.
  VantController::Load(stream, record);
  LoadRawKeys(stream);
}

void ChannelVantController::Save(SceneStream& stream) {
  VantController::Save(stream);
  SaveRawKeys(stream);
}

void ChannelVantController::LoadRawKeys(SceneStream& stream) {
  // Cleared first, so that a presence byte other than 1 leaves no keys from an earlier load.
  m_raw_keys.reset();
  if (stream.ReadByte() != 1) return;
  const int32_t count = stream.ReadInt32();
  // The record size depends on both the layout and the key type, so both are passed along.
  m_raw_keys = RawKeyList::Load(stream, m_channels.Layout, m_type, count);
}

void ChannelVantController::SaveRawKeys(SceneStream& stream) const {
  stream.WriteByte(m_raw_keys ? 1 : 0);
  if (!m_raw_keys) return;
  stream.WriteInt32(m_raw_keys->GetCount());
  m_raw_keys->Save(stream, m_channels.Layout, m_type);
}

std::unique_ptr<TextTree> ChannelVantController::BuildTextTree(bool expanded) {
  // When collapsed, expansion is deferred to BuildExpandedTreeOf. When expanded, the tree shows
  // the raw key count and the runtime key count, each 0 when missing.
  if (!expanded) {
    return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<ChannelVantController>,
                                   GetTypeRecord());
  }
  ParamC* param = FindOwnParameter(m_channels.ParamType);
  KeyControllerC* keys = param ? param->get_controller() : nullptr;
  return BuildKeyCountTree(m_raw_keys ? m_raw_keys->GetCount() : 0,
                           keys ? keys->get_key_count() : 0);
}

int32_t ChannelVantController::MemorySizeWith(size_t object_size) const {
  // For example, 10 records of 20 bytes add 200, and the name "abc" adds 4 including its
  // terminator.
  const int32_t keys = m_raw_keys ? m_raw_keys->GetCount() *
                                        RawKeyList::RecordSize(m_channels.Layout, m_type)
                                  : 0;
  return static_cast<int32_t>(object_size) + keys +
         (GetName() ? static_cast<int32_t>(strlen(GetName())) + 1 : 0);
}

int32_t ChannelVantController::GetDiskSize() const {
  // One presence byte, plus a 4-byte count and the records when keys exist; this mirrors
  // SaveRawKeys. Three 16-byte records give base + 1 + 4 + 48.
  int32_t size = VantController::GetDiskSize() + 1;
  if (m_raw_keys) {
    size += 4 + m_raw_keys->GetCount() * RawKeyList::RecordSize(m_channels.Layout, m_type);
  }
  return size;
}

// The host chunk and file steps do nothing and report 0.
int32_t ChannelVantController::SaveToHost(ChunkWriterC&) { return 0; }
int32_t ChannelVantController::LoadFromHost(ChunkReaderC&) { return 0; }
int32_t ChannelVantController::ResolveHostFiles(HostContext*) { return 0; }
void ChannelVantController::CollectHostFiles(std::vector<FileHandleC*>&) {}

int32_t ChannelVantController::BindHostParameters(HostContext* context) {
  return BindValueParameter(context, m_raw_keys.get());
}

bool ChannelVantController::EvaluateBezierAt(ParamC& param, int32_t ticks, float* out) const {
  // The short-circuit means only Bezier controllers reach the evaluation, with the ticks wrapped
  // first.
  return m_type == BEZIER && EvaluateBezierKeys(param.get_controller(), m_raw_keys.get(),
                                                WrapTicks(ticks), m_channels.Written, out);
}

bool ChannelVantController::Update(float time) {
  if (!IsSwitchedOn()) return false;
  ParamC* param = FindOwnParameter(m_channels.ParamType);
  if (!param) return false;
  const int32_t ticks = SecondsToTicks(time);
  // With Written = 3 this is 12 bytes, and the target must be a float field at least that wide.
  const uint32_t width = static_cast<uint32_t>(m_channels.Written) * sizeof(float);
  const KeyedValue target = DescribeTarget();
  if (!target.Fits(KeyedValueType::FLOAT, width)) return false;
  // Zeroed, and only the first width bytes are copied, so a class may fill more floats than
  // Written.
  float values[RawKey::MAX_CHANNELS] = {};
  // The parameter is read only when the Bezier evaluation reports false.
  if (!EvaluateBezierAt(*param, ticks, values)) ReadParameter(*param, ticks, values);
  FinishValues(values);
  std::memcpy(target.Address, values, width);
  return false;
}

void ChannelVantController::ComputeTimeRange() { SetTimeRangeFrom(m_raw_keys.get()); }

KeyControllerC* ChannelVantController::BuildKeys() {
  if (!m_raw_keys) return nullptr;
  TimeContextC* time = CurrentTimeContext();
  if (!time) return nullptr;
  KeyControllerC* keys = KeyControllerC::create(m_channels.KeyControllerType);
  const int32_t kind = GetKeyKind();
  // Applied even when no key is added below; an empty controller is then released by AttachKeys.
  ApplyOutOfRangeTypes(keys);
  if (RawKeyList::HoldsKeys(m_type) && CheckTiming(m_raw_keys.get())) {
    for (int32_t i = 0; i < m_raw_keys->GetCount(); ++i) {
      const RawKey& raw = (*m_raw_keys)[i];
      // Keys are added in stored order, so the sort after the loop is needed before prepare.
      KeyC* key = keys->add_key_at_time(RawTimeToTick(*time, raw.Time));
      key->set_flags(kind);
      FloatKeyC* float_key = FloatKeyC::cast(key);
      // A key that is not a float key keeps its time and flags but gets no values.
      if (!float_key) continue;
      if (m_type == TCB) {
        float_key->set_ease_in(raw.EaseIn);
        float_key->set_ease_out(raw.EaseOut);
        float_key->set_bias(raw.Bias);
        float_key->set_continuity(raw.Continuity);
        float_key->set_tension(raw.Tension);
      }
      // Zeroed, so channels beyond the layout's count stay 0.
      float values[FloatKeyC::MAX_CHANNELS] = {};
      KeyValues(raw, values);
      float_key->set_values(values);
    }
    keys->sort_keys();
    keys->prepare();
  }
  return keys;
}

void ChannelVantController::AttachKeys(ParamC& param, KeyControllerC* keys) {
  // The caller's keys are consumed either way: they are handed to the parameter or released.
  if (keys->get_key_count() > 0) {
    param.set_controller(keys);
    param.set_flags(kAnimatedFlags);
  } else {
    keys->release();
  }
}

BuiltTrack ChannelVantController::BuildTrack() {
  KeyControllerC* keys = BuildKeys();
  // Without raw keys or a time context, no parameter is created and an empty track is returned.
  if (!keys) return {};
  ParamC* param = CreateParameter(GetName() ? GetName() : "?");
  const KeyedValue target = DescribeTarget();
  const uint32_t width = static_cast<uint32_t>(m_channels.Written) * sizeof(float);
  if (target.Fits(KeyedValueType::FLOAT, width)) {
    // The start value is taken only when the field fits; SetStartValue may also write converted
    // values back.
    SetStartValue(*param, static_cast<float*>(target.Address));
  }
  AttachKeys(*param, keys);
  return {param, true};
}

bool ChannelVantController::Query() { return false; }

RawKeyList* ChannelVantController::GetRawKeys() const { return m_raw_keys.get(); }

void ChannelVantController::SetRawKeys(std::unique_ptr<RawKeyList> keys) {
  // Any previous list is destroyed here.
  m_raw_keys = std::move(keys);
}

void ChannelVantController::KeyValues(const RawKey& key, float* out) const {
  for (int32_t c = 0; c < m_channels.Layout.Channels; ++c) out[c] = key.Values[static_cast<size_t>(c)];
}

void ChannelVantController::FinishValues(float*) const {}

}  // namespace zel
