/*
 * Implements the part all track controllers share: streaming of the type, the two out-of-range
 * types, the exposed flag, the parameter id and a counted reference list, plus helpers the
 * subclasses call. The time helpers read the time context of the host context on top of the stack
 * and turn seconds into host ticks; WrapTicks and CheckTiming build on them. BindValueParameter
 * hands what BuildTrack made to the host's exposed-parameter container, and FindOwnParameter finds
 * it again by object id and parameter id. Load must run before Link, which takes back the ids Load
 * queued, in the same order.
 */
#include "engine/animation/vant_controller.h"

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <set>

#include "engine/animation/bezier_curve.h"
#include "engine/animation/raw_key_list.h"
#include "engine/foundation/exposed_param_container.h"
#include "engine/foundation/factory_map.h"
#include "engine/foundation/host_context.h"
#include "engine/foundation/host_context_stack.h"
#include "engine/foundation/link_record.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "platform/gtk/message_box.h"
#include "runtime/float_key.h"
#include "runtime/float_to_int.h"
#include "runtime/key_controller.h"
#include "runtime/param.h"
#include "runtime/time_context.h"

namespace zel {

namespace {

// The 32 bytes of the Controller part's fields are counted by Controller; these are the fixed
// fields of the common part.
constexpr int32_t kCommonFixedSize = 21;

// Out-of-range types 2 and 3 are the ones WrapTicks wraps; any other value leaves ticks outside
// the key range unchanged.
bool Repeats(int32_t type) { return type == 2 || type == 3; }

// Host ticks of seconds at the given frames-per-second grain (the product is taken in float).
int32_t TicksAt(const TimeContextC& context, float seconds, float rate) {
  // For example, 0.5 seconds at rate 1024 hands frame 512 at that rate to the time context, and
  // float_to_int turns the tick it answers into an int.
  return float_to_int(context.frame_to_tick(seconds * rate, rate));
}

// t wrapped into [start, end) (or (start, end] from below); 64 bits so that the differences of
// two int32 ticks cannot overflow.
int32_t WrapInto(int32_t t, int32_t start, int32_t end) {
  const int64_t range = static_cast<int64_t>(end) - start;
  const int64_t offset = static_cast<int64_t>(t) - start;
  // Above the range: start 100, end 200, t 250 gives 150 % 100 = 50, so 150. Below it the C++
  // remainder is negative: t 50 gives -50, so end - 50 = 150, and t 0 gives exactly end. The
  // caller must ensure end > start, or the remainder divides by zero.
  return static_cast<int32_t>((t < start ? end : start) + offset % range);
}

void ShowTimingWarning(const char* track, const char* name) {
  // Longer texts are cut at the buffer's end, as the box always did.
  char text[1024];
  if (track && name) {
    std::snprintf(text, sizeof text,
                  "Animation track: %s: %s has invalid sorvante timing synchronization.\n"
                  "You must export the scene from MAX with the same settings as you have in "
                  "demo properties in sorvante.",
                  track, name);
  } else {
    std::snprintf(text, sizeof text,
                  "Unknown animation track has invalid sorvante timing synchronization.\n"
                  "You must export the scene from MAX with the same settings as you have in "
                  "demo properties in sorvante.");
  }
  platform::message_box("Error", text, platform::MessageBoxIcon::warning);
}

}  // namespace

const TypeRecord VantController::TYPE("VantController", &Controller::TYPE);

bool VantController::RegisterStreamFactory() {
  FactoryMap::Register("ZelVantController",
                       FactoryEntry{&CreateNothingFromStream, &CreateNothing});
  Object::SetVantControllerSearch(&VantController::FindInControllerList);
  return false;
}

VantController::VantController() = default;

VantController::~VantController() = default;

const TypeRecord& VantController::GetTypeRecord() const { return TYPE; }

void VantController::Load(SceneStream& stream, LinkRecord& record) {
  Controller::Load(stream, record);
  // Fields are read in the order Save writes them; the exposed byte is reduced to 0 or 1.
  m_type = stream.ReadInt32();
  m_out_of_range[0] = stream.ReadInt32();
  m_out_of_range[1] = stream.ReadInt32();
  m_exposed = stream.ReadByte() != 0 ? 1 : 0;
  m_param_id = stream.ReadInt32();
  const int32_t count = stream.ReadInt32();
  m_references.clear();
  // The list was cleared above, so on a failed count check it stays empty, no ids are queued and
  // Link resolves nothing.
  if (!stream.CheckCount(count, 4)) return;
  m_references.resize(static_cast<size_t>(count), nullptr);
  for (int32_t i = 0; i < count; ++i) record.AddId(stream.ReadInt32());
}

void VantController::Link(SceneStream& stream, LinkRecord& record) {
  Controller::Link(stream, record);
  for (Object*& reference : m_references) {
    // One NextId per slot, matching Load's AddId calls; Controller::Link runs first so that the
    // base part's ids come off the record before these.
    reference = stream.ResolveId(static_cast<uint32_t>(record.NextId()));
  }
}

bool VantController::Register(SceneStream& stream) {
  // Controller::Register registers the controlled object and the next controller.
  if (!Controller::Register(stream)) return false;
  for (Object* reference : m_references) {
    if (reference) reference->Register(stream);
  }
  return true;
}

void VantController::Save(SceneStream& stream) {
  Controller::Save(stream);
  stream.WriteInt32(m_type);
  stream.WriteInt32(m_out_of_range[0]);
  stream.WriteInt32(m_out_of_range[1]);
  stream.WriteByte(m_exposed);
  stream.WriteInt32(m_param_id);
  stream.WriteInt32(static_cast<int32_t>(m_references.size()));
  // Each reference is written as its stored id, the form ResolveId reads back in Link.
  for (Object* reference : m_references) stream.WriteUInt32(stream.GetStoredId(reference));
}

std::unique_ptr<TextTree> VantController::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<VantController>, TYPE);
  int32_t children = 1;
  // One child for the Controller part plus one per non-null reference; this count must match the
  // SetChild calls below.
  for (Object* reference : m_references) children += reference ? 1 : 0;
  auto tree = std::make_unique<TextTree>(6, 0, children, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetString(1, FormatInt(m_type, "type ="));
  tree->SetString(2, FormatInt(m_out_of_range[0], "ORT before ="));
  tree->SetString(3, FormatInt(m_out_of_range[1], "ORT after ="));
  tree->SetString(4, FormatBool(m_exposed != 0, "exposed ="));
  tree->SetString(5, FormatUInt(static_cast<uint32_t>(m_param_id), "param ID ="));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Controller>, Controller::TYPE));
  int32_t index = 1;
  for (Object* reference : m_references) {
    if (reference) tree->SetChild(index++, reference->BuildTextTree(false));
  }
  return tree;
}

std::unique_ptr<TextTree> VantController::BuildKeyCountTree(int32_t raw_keys,
                                                            int32_t vant_keys) {
  auto tree = std::make_unique<TextTree>(3, 0, 1, 0);
  tree->SetString(0, FormatHeader(GetTypeRecord().GetName(), GetName()));
  tree->SetString(1, FormatInt(raw_keys, "raw key count ="));
  tree->SetString(2, FormatInt(vant_keys, "vant key count ="));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<VantController>,
                                            VantController::TYPE));
  return tree;
}

int32_t VantController::GetMemorySize() const {
  return static_cast<int32_t>(sizeof(VantController)) +
         (GetName() ? static_cast<int32_t>(strlen(GetName())) + 1 : 0);
}

int32_t VantController::GetDiskSize() const {
  // The 21 bytes are the fields Save writes: type, two out-of-range types and parameter id at 4
  // bytes each, the exposed byte, and the 4-byte reference count; then 4 bytes per reference id.
  return Controller::GetDiskSize() + kCommonFixedSize +
         4 * static_cast<int32_t>(m_references.size());
}

void VantController::SetType(int32_t type) { m_type = type; }
int32_t VantController::GetType() const { return m_type; }

void VantController::SetOutOfRangeType(int16_t index, int32_t type) {
  if (index == 0 || index == 1) m_out_of_range[index] = type;
}

int32_t VantController::GetOutOfRangeType(int16_t index) const {
  return index == 0 || index == 1 ? m_out_of_range[index] : 0;
}

TimeContextC* VantController::CurrentTimeContext() {
  HostContext* context = GetHostContext();
  return context ? context->TimeContext : nullptr;
}

int32_t VantController::RawTimeToTick(const TimeContextC& time, float seconds) {
  return float_to_int(time.frame_to_tick(seconds * 65536.0f, 65536.0f));
}

int32_t VantController::SecondsToTicks(float seconds) const {
  TimeContextC* time = CurrentTimeContext();
  // The same rate WrapTicks and CheckTiming use, so these ticks compare with theirs.
  return time ? TicksAt(*time, seconds, 1024.0f) : 0;
}

int32_t VantController::WrapTicks(int32_t ticks) const {
  // Without a repeating side no time context is needed; with one but no context the answer is 0,
  // not ticks.
  if (!Repeats(m_out_of_range[0]) && !Repeats(m_out_of_range[1])) return ticks;
  TimeContextC* time = CurrentTimeContext();
  if (!time) return 0;
  const int32_t start = TicksAt(*time, m_min_time, 1024.0f);
  const int32_t end = TicksAt(*time, m_max_time, 1024.0f);
  // An empty or inverted range is left alone, which also keeps WrapInto from a zero divisor: keys
  // only at 2 s give start == end.
  if (end <= start) return ticks;
  // Only the side the tick lies on decides: before-type 2 with after-type 0 wraps 50 in [100, 200)
  // to 150 but leaves 250 as it is.
  if (ticks < start) return Repeats(m_out_of_range[0]) ? WrapInto(ticks, start, end) : ticks;
  if (ticks >= end) return Repeats(m_out_of_range[1]) ? WrapInto(ticks, start, end) : ticks;
  return ticks;
}

void VantController::SetParamId(int32_t id) { m_param_id = id; }
int32_t VantController::GetParamId() const { return m_param_id; }
void VantController::SetExposed(bool exposed) { m_exposed = exposed ? 1 : 0; }
bool VantController::IsExposed() const { return m_exposed != 0; }

bool VantController::CheckTiming(const RawKeyList* keys) {
  TimeContextC* time = CurrentTimeContext();
  // No time context fails the check even when there are no keys.
  if (!time) return false;
  // 64 bits: the product of two stored timing values can pass the int32 range.
  const int64_t product =
      static_cast<int64_t>(time->get_timing_word()) * time->get_beat_division();
  int64_t quotient = product != 0 ? 512 / product : 0;
  // Grid step in ticks: 512 divided by the product, or 1 when the product is 0 or above 512; a
  // product of 16 gives step 32.
  const uint32_t step = quotient != 0 ? static_cast<uint32_t>(quotient) : 1u;
  if (!keys) return true;
  std::set<uint32_t> grid_points;
  bool on_grid = true;
  for (int32_t i = 0; i < keys->GetCount() && on_grid; ++i) {
    const int32_t tick = TicksAt(*time, (*keys)[i].Time, 1024.0f);
    // With step 32, tick 70 rounds down to 64, which differs from 70 and ends the loop; a second
    // key at tick 64 fails the insert instead, since two keys may not share a grid point.
    const uint32_t grid = static_cast<uint32_t>(tick) / step * step;
    on_grid = grid_points.insert(grid).second && grid == static_cast<uint32_t>(tick);
  }
  if (on_grid) return true;
  // Only the box is held back; every failing call still answers false.
  if (!IsTimingWarningShown()) {
    ShowTimingWarning(GetTrackName(), GetName());
    SetTimingWarningShown(true);
  }
  return false;
}

void VantController::ApplyOutOfRangeTypes(KeyControllerC* controller) const {
  if (!controller) return;
  // Values outside 0..3 leave the runtime controller's mode as it was.
  if (m_out_of_range[0] >= 0 && m_out_of_range[0] <= 3) controller->set_ort_before(m_out_of_range[0]);
  if (m_out_of_range[1] >= 0 && m_out_of_range[1] <= 3) controller->set_ort_after(m_out_of_range[1]);
}

int32_t VantController::GetKeyKind() const {
  // LINEAR, BEZIER and any other value give KEY_LINEAR.
  if (m_type == HOLD) return KEY_HOLD;
  if (m_type == TCB) return KEY_SMOOTH;
  return KEY_LINEAR;
}

const char* VantController::GetTrackName() const {
  const Object* object = GetObject();
  while (object) {
    // Steps through track controllers that control other track controllers, as a component under a
    // compound controller does, and names the first object that is not one.
    if (!DerivesFrom(object, TYPE)) return object->GetName();
    object = static_cast<const VantController*>(object)->GetObject();
  }
  return nullptr;
}

ParamC* VantController::FindHostParameter(int32_t object_id, int32_t param_id) {
  HostContext* context = GetHostContext();
  if (!context || !context->ExposedParams) return nullptr;
  return context->ExposedParams->FindParameter(object_id, param_id);
}

bool VantController::EvaluateBezierKeys(KeyControllerC* controller, const RawKeyList* keys,
                                        int32_t tick, int32_t channels, float* out) {
  if (!controller || !keys) return false;
  const int32_t count = controller->get_key_count();
  if (count != keys->GetCount() || count == 0) return false;
  if (channels > RawKey::MAX_CHANNELS) channels = RawKey::MAX_CHANNELS;
  // The loop stops at the first key after tick, so the runtime keys must be in ascending time
  // order; previous ends as the last key at or before tick.
  int32_t previous = -1;
  int32_t next = -1;
  for (int32_t i = 0; i < count; ++i) {
    KeyC* key = controller->get_key(i);
    if (key->get_time() <= tick) {
      previous = i;
    } else {
      next = i;
      break;
    }
  }
  float values[FloatKeyC::MAX_CHANNELS] = {};
  auto values_of = [&](int32_t index) {
    FloatKeyC* key = FloatKeyC::cast(controller->get_key(index));
    // A key that is not a float key contributes zeros.
    for (int32_t c = 0; c < FloatKeyC::MAX_CHANNELS; ++c) values[c] = key ? key->values()[c] : 0.0f;
  };
  // With count > 0 and no key at or before tick, key 0 lies after it, so next is 0 and its values
  // are held.
  if (previous < 0) {
    values_of(next);
    for (int32_t c = 0; c < channels; ++c) out[c] = values[c];
    return true;
  }
  const RawKey& from = (*keys)[previous];
  // After the last key, or with a hold flag on either side of the segment, the previous key's
  // value is held.
  if (next < 0 || (from.Flags & RawKey::HOLD_OUTGOING) ||
      ((*keys)[next].Flags & RawKey::HOLD_INCOMING)) {
    values_of(previous);
    for (int32_t c = 0; c < channels; ++c) out[c] = values[c];
    return true;
  }
  const RawKey& to = (*keys)[next];
  const int32_t from_time = controller->get_key(previous)->get_time();
  const int32_t to_time = controller->get_key(next)->get_time();
  // Fraction of the segment, with the differences taken in 64 bits: from 100, to 300, tick 150
  // gives u = 0.25.
  const float u = static_cast<float>(static_cast<int64_t>(tick) - from_time) /
                  static_cast<float>(static_cast<int64_t>(to_time) - from_time);
  values_of(previous);
  float from_values[FloatKeyC::MAX_CHANNELS];
  // values_of overwrites the shared buffer, so the previous key's values are copied out before the
  // next key is read.
  std::memcpy(from_values, values, sizeof values);
  values_of(next);
  for (int32_t c = 0; c < channels; ++c) {
    EvalBezierSegment(u, from_values[c], values[c], from.OutTangents[c].Time,
                      to.InTangents[c].Time, from.OutTangents[c].Value, to.InTangents[c].Value,
                      out[c]);
  }
  return true;
}

Object* VantController::FindInControllerList(Object* object, int32_t param_id) {
  if (!object) return nullptr;
  for (Object* c = object->GetControllers(); c; c = NextController(c)) {
    if (DerivesFrom(c, TYPE) && static_cast<VantController*>(c)->GetParamId() == param_id) {
      return c;
    }
  }
  return nullptr;
}

int32_t VantController::BindValueParameter(HostContext* context, const RawKeyList* keys) {
  if (!IsSwitchedOn() || !keys) return 0;
  ParamC* param = BuildTrack().Parameter;
  // The only path that answers 1 is BuildTrack making no parameter.
  if (!param) return 1;
  const char* track = GetTrackName();
  if (!context || !context->ExposedParams || !track) {
    // With nowhere to put it, the parameter this call owns is released here.
    param->release();
    return 0;
  }
  ExposedParamContainer& container = *context->ExposedParams;
  const int32_t group = container.FindOrAddNamedGroup(track);
  container.AddParameter(GetID(), m_param_id, group, param, IsExposed());
  return 0;
}

ParamC* VantController::FindOwnParameter(int32_t param_type) const {
  ParamC* param = FindHostParameter(GetID(), m_param_id);
  return param && param->get_type() == param_type ? param : nullptr;
}

KeyedValue VantController::DescribeTarget() const {
  Object* object = GetObject();
  return object ? object->DescribeKeyedValue(m_param_id) : KeyedValue{};
}

void VantController::SetTimeRangeFrom(const RawKeyList* keys) {
  if (!keys || keys->GetCount() == 0) {
    m_min_time = 0.0f;
    m_max_time = 0.0f;
    return;
  }
  float low = FLT_MAX;
  float high = FLT_MIN;
  for (int32_t i = 0; i < keys->GetCount(); ++i) {
    const float time = (*keys)[i].Time;
    if (time < low) low = time;
    if (time > high) high = time;
  }
  m_min_time = low;
  m_max_time = high;
}

}  // namespace zel
