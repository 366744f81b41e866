/*
 * Moves a geometry's vertices using a set of morph target vertex arrays and a key track.
 * BuildTrack, reached from ResolveHostFiles, turns the raw exporter keys into that track. It
 * converts times to ticks and copies the shape values and the target index or weights into each
 * key, then sorts the keys and computes tangents. Load reads the raw keys, the target ids and an
 * optional track, Link resolves the ids into targets in the same order, and Save writes the same
 * layout back. Update turns the time into wrapped ticks, lets the track apply the targets to the
 * geometry and recomputes its normals.
 */
#include "engine/animation/morph_vant_controller.h"

#include <cstring>

#include "engine/animation/raw_key_list.h"
#include "engine/foundation/factory_map.h"
#include "engine/foundation/link_record.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/geometry.h"
#include "runtime/float_to_int.h"
#include "runtime/time_context.h"

namespace zel {

const TypeRecord MorphVantController::TYPE("MorphVantController", &VantController::TYPE);

// The result is constant; only the registration matters.
bool MorphVantController::RegisterStreamFactory() {
  FactoryMap::Register("ZelMorphVantController",
                       FactoryEntry{&CreateFromStreamOf<MorphVantController>, &CreateNothing});
  return false;
}

MorphVantController::MorphVantController() = default;

// The targets go with their counted references.
MorphVantController::~MorphVantController() = default;

const TypeRecord& MorphVantController::GetTypeRecord() const { return TYPE; }

void MorphVantController::Load(SceneStream& stream, LinkRecord& record) {
  VantController::Load(stream, record);
  // A flag byte of 1 announces a count and raw key records; a failed list load leaves the raw keys
  // null.
  if (stream.ReadByte() == 1) {
    const int32_t count = stream.ReadInt32();
    m_raw_keys = MorphRawKeyList::Load(stream, count);
  }
  const int32_t targets = stream.ReadInt32();
  m_targets.clear();
  // Four bytes per id must remain; otherwise no targets are kept and the rest of the record is
  // left unread.
  if (!stream.CheckCount(targets, 4)) return;
  m_targets.resize(static_cast<size_t>(targets));
  // The ids are only queued here; Link takes them in the same order to fill the slots sized above.
  for (int32_t i = 0; i < targets; ++i) record.AddId(stream.ReadInt32());
  if (stream.ReadByte() == 1 && stream.IsGood()) {
    // A stored track is always read back as a weights track.
    auto track = std::make_unique<KeyTrack>(KeyTrack::TYPE_WEIGHTS);
    track->Load(stream, targets);
    m_track = std::move(track);
  }
}

void MorphVantController::Link(SceneStream& stream, LinkRecord& record) {
  VantController::Link(stream, record);
  // Only vertex arrays can be targets; an id of anything else leaves the slot empty.
  for (Pointer<SmartVector3fDataContainer>& target : m_targets) {
    Object* object = stream.ResolveId(static_cast<uint32_t>(record.NextId()));
    target = static_cast<SmartVector3fDataContainer*>(
        Object::CastTo(object, SmartVector3fDataContainer::TYPE));
  }
}

bool MorphVantController::Register(SceneStream& stream) {
  if (!VantController::Register(stream)) return false;
  for (const Pointer<SmartVector3fDataContainer>& target : m_targets) {
    if (target) target->Register(stream);
  }
  return true;
}

void MorphVantController::Save(SceneStream& stream) {
  VantController::Save(stream);
  stream.WriteByte(m_raw_keys ? 1 : 0);
  if (m_raw_keys) {
    stream.WriteInt32(m_raw_keys->GetCount());
    m_raw_keys->Save(stream);
  }
  stream.WriteInt32(TargetCount());
  for (const Pointer<SmartVector3fDataContainer>& target : m_targets) {
    // Each target goes out as its stored id, the form Load queues for Link.
    stream.WriteUInt32(stream.GetStoredId(target.Get()));
  }
  stream.WriteByte(m_track ? 1 : 0);
  if (m_track) m_track->Save(stream, TargetCount());
}

std::unique_ptr<TextTree> MorphVantController::BuildTextTree(bool expanded) {
  if (!expanded) {
    return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<MorphVantController>, TYPE);
  }
  return BuildKeyCountTree(m_raw_keys ? m_raw_keys->GetCount() : 0,
                           m_track ? m_track->GetKeyCount() : 0);
}

int32_t MorphVantController::GetMemorySize() const {
  int32_t size = static_cast<int32_t>(sizeof(*this));
  if (m_raw_keys) size += m_raw_keys->GetMemorySize();
  if (m_track) size += m_track->GetMemorySize();
  return size + (GetName() ? static_cast<int32_t>(strlen(GetName())) + 1 : 0);
}

int32_t MorphVantController::GetDiskSize() const {
  // The fixed part is the raw-key flag 1, the target count 4, 4 per target id and the track flag
  // 1; with 3 targets that adds 18. Raw keys add their own count's 4 bytes and their records.
  int32_t size = VantController::GetDiskSize() + 1 + 4 + 4 * TargetCount() + 1;
  if (m_raw_keys) size += 4 + m_raw_keys->GetDiskSize();
  if (m_track) size += m_track->GetDiskSize(TargetCount());
  return size;
}

int32_t MorphVantController::SaveToHost(ChunkWriterC&) { return 0; }
int32_t MorphVantController::LoadFromHost(ChunkReaderC&) { return 0; }

int32_t MorphVantController::ResolveHostFiles(HostContext*) {
  // Switched off or without raw keys there is nothing to build and the result is 0; it is 1 only
  // when BuildTrack's result tests false.
  if (!IsSwitchedOn() || !m_raw_keys) return 0;
  return BuildTrack() ? 0 : 1;
}

void MorphVantController::CollectHostFiles(std::vector<FileHandleC*>&) {}
int32_t MorphVantController::BindHostParameters(HostContext*) { return 0; }

bool MorphVantController::Update(float time) {
  if (!IsSwitchedOn() || !m_track) return false;
  // Track key times are in ticks, so the seconds are converted first.
  const int32_t ticks = SecondsToTicks(time);
  auto* geometry = static_cast<Geometry*>(Object::CastTo(GetObject(), Geometry::TYPE));
  // Only a Geometry can be morphed; any other controlled object is left untouched.
  if (!geometry) return false;
  m_track->Apply(&m_targets, geometry, WrapTicks(ticks));
  // The vertex positions have just changed, so the normals are rebuilt after every apply.
  geometry->ComputeNormals();
  return false;
}

void MorphVantController::ComputeTimeRange() {
  SetTimeRangeFrom(m_raw_keys ? m_raw_keys->ToTimeList().get() : nullptr);
}

BuiltTrack MorphVantController::BuildTrack() {
  // The old track is handed to Destroy rather than deleted by the pointer, and it is gone before
  // any of the returns below.
  if (m_track) m_track.release()->Destroy();
  if (!m_raw_keys) return {};
  // With zero raw keys the track stays null, yet the result still reports success.
  if (m_raw_keys->GetCount() > 0) {
    TimeContextC* time = CurrentTimeContext();
    // Without a current time context the raw times cannot be converted, and the old track is
    // already gone.
    if (!time) return {};
    auto track = std::make_unique<KeyTrack>(GetKeyKind());
    ApplyTrackModes(*track);
    // When the timing check fails, the track is still kept, with no keys.
    if (CheckTiming(m_raw_keys->ToTimeList().get())) {
      for (int32_t i = 0; i < m_raw_keys->GetCount(); ++i) {
        const MorphRawKey& raw = (*m_raw_keys)[i];
        // The hold type has no key class: its track stays empty.
        TrackKey* key = track->AddKey();
        if (!key) break;
        // Raw times are seconds and become ticks through the current time context.
        key->SetTime(RawTimeToTick(*time, raw.Time));
        key->SetBias(raw.Bias);
        key->SetContinuity(raw.Continuity);
        key->SetTension(raw.Tension);
        key->SetInFromPrevious(raw.InFromPrevious);
        key->SetInFromNext(raw.InFromNext);
        key->SetOutFromPrevious(raw.OutFromPrevious);
        key->SetOutFromNext(raw.OutFromNext);
        if (auto* target = dynamic_cast<TargetTrackKey*>(key)) {
          // A key without values names target 0.
          target->SetValue(raw.Values.empty() ? 0 : float_to_int(raw.Values[0]));
        } else if (auto* weights = dynamic_cast<WeightsTrackKey*>(key)) {
          // Weights are copied as they are, so their count may differ from the target count; the
          // key's Save and SaveChunk pad with zeros or cut to the target count.
          weights->GetWeights() = raw.Values;
        }
      }
      // Keys are sorted first because tangents are computed from each key's neighbours.
      track->SortKeys();
      track->ComputeTangents();
    }
    m_track = std::move(track);
  }
  return {nullptr, true};
}

bool MorphVantController::Query() { return false; }

MorphRawKeyList* MorphVantController::GetRawKeys() const { return m_raw_keys.get(); }

void MorphVantController::SetRawKeys(std::unique_ptr<MorphRawKeyList> keys) {
  m_raw_keys = std::move(keys);
}

KeyTrack* MorphVantController::GetTrack() const { return m_track.get(); }

void MorphVantController::SetTrack(std::unique_ptr<KeyTrack> track) {
  m_track = std::move(track);
}

MorphTargets* MorphVantController::GetTargets() { return &m_targets; }

}  // namespace zel
