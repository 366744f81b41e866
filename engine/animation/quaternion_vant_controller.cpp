/*
 * Connects a rotation controller's stored keys to the runtime. Load reads an optional raw key list
 * and then an optional engine track, each behind a presence byte, and Save writes them back in the
 * same order. ResolveHostFiles calls BuildTrack, which turns the raw keys (seconds, exporter form)
 * into QuaternionKeyTrack keys at host ticks, sorts them and derives their control points, and
 * then drops the raw keys. Update samples the track at each frame's tick and copies the rotation
 * into the controlled field.
 */
#include "engine/animation/quaternion_vant_controller.h"

#include <cstring>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "runtime/time_context.h"

namespace zel {

const TypeRecord QuaternionVantController::TYPE("QuaternionVantController",
                                                &VantController::TYPE);

bool QuaternionVantController::RegisterStreamFactory() {
  FactoryMap::Register("ZelQuaternionVantController",
                       FactoryEntry{&CreateFromStreamOf<QuaternionVantController>,
                                    &CreateNothing});
  return false;
}

QuaternionVantController::QuaternionVantController() = default;

QuaternionVantController::~QuaternionVantController() = default;

const TypeRecord& QuaternionVantController::GetTypeRecord() const { return TYPE; }

void QuaternionVantController::Load(SceneStream& stream, LinkRecord& record) {
  VantController::Load(stream, record);
  // A presence byte of 1 is followed by a count and that many records; any other value means no
  // raw keys.
  if (stream.ReadByte() == 1) {
    const int32_t count = stream.ReadInt32();
    // With LAYOUT's rotation form every record is 44 bytes whatever m_type is (4 time + 16 value +
    // 4 spins + 20 ease and TCB); a count that does not fit the bytes left gives null and fails
    // the stream.
    m_raw_keys = RawKeyList::Load(stream, LAYOUT, m_type, count);
  }
  // The stream check keeps a failed raw-key read from going on into the track.
  if (stream.ReadByte() == 1 && stream.IsGood()) {
    auto track = std::make_unique<QuaternionKeyTrack>(QuaternionKeyTrack::TYPE_SMOOTH);
    // A track whose stored form ends early is still kept, without keys.
    track->Load(stream);
    m_track = std::move(track);
  }
}

void QuaternionVantController::Save(SceneStream& stream) {
  VantController::Save(stream);
  stream.WriteByte(m_raw_keys ? 1 : 0);
  if (m_raw_keys) {
    stream.WriteInt32(m_raw_keys->GetCount());
    m_raw_keys->Save(stream, LAYOUT, m_type);
  }
  stream.WriteByte(m_track ? 1 : 0);
  if (m_track) m_track->Save(stream);
}

std::unique_ptr<TextTree> QuaternionVantController::BuildTextTree(bool expanded) {
  if (!expanded) {
    return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<QuaternionVantController>, TYPE);
  }
  return BuildKeyCountTree(m_raw_keys ? m_raw_keys->GetCount() : 0,
                           m_track ? m_track->GetKeyCount() : 0);
}

int32_t QuaternionVantController::GetMemorySize() const {
  int32_t size = static_cast<int32_t>(sizeof(*this));
  // Raw keys count at their stored record size, e.g. 10 keys add 10 * 44 = 440 bytes; the name
  // adds its length plus the terminator.
  if (m_raw_keys) size += m_raw_keys->GetCount() * RawKeyList::RecordSize(LAYOUT, m_type);
  if (m_track) size += m_track->GetMemorySize();
  return size + (GetName() ? static_cast<int32_t>(strlen(GetName())) + 1 : 0);
}

int32_t QuaternionVantController::GetDiskSize() const {
  // Mirrors Save: the two presence bytes always, a 4-byte count and the records only when raw keys
  // exist, then the track's own stored size.
  int32_t size = VantController::GetDiskSize() + 1 + 1;
  if (m_raw_keys) size += 4 + m_raw_keys->GetCount() * RawKeyList::RecordSize(LAYOUT, m_type);
  if (m_track) size += m_track->GetDiskSize();
  return size;
}

int32_t QuaternionVantController::SaveToHost(ChunkWriterC&) { return 0; }
int32_t QuaternionVantController::LoadFromHost(ChunkReaderC&) { return 0; }

int32_t QuaternionVantController::ResolveHostFiles(HostContext*) {
  // A switched-off controller, or one whose raw keys were already turned into a track, answers 0
  // and changes nothing.
  if (!IsSwitchedOn() || !m_raw_keys) return 0;
  // On failure the raw keys are kept, so a later call tries again.
  if (!BuildTrack()) return 1;
  m_raw_keys.reset();
  return 0;
}

void QuaternionVantController::CollectHostFiles(std::vector<FileHandleC*>&) {}
int32_t QuaternionVantController::BindHostParameters(HostContext*) { return 0; }

bool QuaternionVantController::Update(float time) {
  if (!IsSwitchedOn() || !m_track) return false;
  // The track's key times are host ticks (RawTimeToTick in BuildTrack), so the seconds are
  // converted before sampling.
  const int32_t ticks = SecondsToTicks(time);
  const KeyedValue target = DescribeTarget();
  // Nothing is written unless the field fits a float-typed value of a Quaternion's size.
  if (!target.Fits(KeyedValueType::FLOAT, sizeof(Quaternion))) return false;
  // The track applies its own out-of-range modes.
  Quaternion rotation;
  m_track->Sample(rotation, ticks);
  // A raw copy: the field receives the components in the quaternion's memory order.
  std::memcpy(target.Address, &rotation, sizeof rotation);
  return false;
}

// Once ResolveHostFiles has released the raw keys this passes null.
void QuaternionVantController::ComputeTimeRange() { SetTimeRangeFrom(m_raw_keys.get()); }

BuiltTrack QuaternionVantController::BuildTrack() {
  // The old track goes first, so every failing return below leaves the controller with no track.
  m_track.reset();
  if (!m_raw_keys) return {};
  // An empty raw list succeeds with no track.
  if (m_raw_keys->GetCount() > 0) {
    TimeContextC* time = CurrentTimeContext();
    if (!time) return {};
    auto track = std::make_unique<QuaternionKeyTrack>(GetKeyKind());
    ApplyTrackModes(*track);
    // When the timing check fails the track is still installed and the call still succeeds, but
    // the track has no keys.
    if (CheckTiming(m_raw_keys.get())) {
      for (int32_t i = 0; i < m_raw_keys->GetCount(); ++i) {
        const RawKey& raw = (*m_raw_keys)[i];
        QuaternionTrackKey* key = track->AddKey();
        key->SetTime(RawTimeToTick(*time, raw.Time));
        // Only TCB controllers copy the ease and TCB values; for other types the key keeps the
        // zeros AddKey gave it, although rotation records always store them.
        if (m_type == TCB) {
          key->SetEaseIn(raw.EaseIn);
          key->SetEaseOut(raw.EaseOut);
          key->SetBias(raw.Bias);
          key->SetContinuity(raw.Continuity);
          key->SetTension(raw.Tension);
        }
        key->SetValue(Quaternion(raw.Values[0], raw.Values[1], raw.Values[2], raw.Values[3]));
        key->SetSpins(raw.Spins);
      }
      // Keys were appended in stream order; ComputeTangents works from the sorted order, so
      // sorting comes first.
      track->SortKeys();
      track->ComputeTangents();
    }
    m_track = std::move(track);
  }
  // Success; the result carries no pointer.
  return {nullptr, true};
}

bool QuaternionVantController::Query() { return false; }

RawKeyList* QuaternionVantController::GetRawKeys() const { return m_raw_keys.get(); }

void QuaternionVantController::SetRawKeys(std::unique_ptr<RawKeyList> keys) {
  m_raw_keys = std::move(keys);
}

QuaternionKeyTrack* QuaternionVantController::GetTrack() const { return m_track.get(); }

void QuaternionVantController::SetTrack(std::unique_ptr<QuaternionKeyTrack> track) {
  m_track = std::move(track);
}

}  // namespace zel
