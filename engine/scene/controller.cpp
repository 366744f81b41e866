/*
 * Implements the shared part of every controller: streaming of its time parameters and its two
 * links (the controlled object and the successor), a name search handed to ChainWalk, a successor
 * setter that refuses loops, the application-to-controller time mapping, and the walk that updates
 * a list. Load reads the fields and two ids, Link turns the ids into objects once every object
 * exists, Register queues both linked objects for saving, and Save writes in Load's order. Static
 * initialisation installs the successor link and the loop check used after every load.
 */
#include "engine/scene/controller.h"

#include <cmath>
#include <cstring>

#include "engine/foundation/link_record.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/chain_walk.h"
#include "runtime/float_to_int.h"

namespace zel {

namespace {

// Indexed by the stored mode and repeat values. FormatIndexedString receives 3 as the count, so
// that is how it treats values outside 0..2.
const char* const kModeNames[] = {"PREPROCESS", "TRANSFORM", "POSTPROCESS"};
const char* const kRepeatNames[] = {"CLAMP", "WRAP", "CYCLE"};

// Objects that are not controllers have no successor.
Object* NextOf(Object* object) {
  Controller* controller = static_cast<Controller*>(Object::CastTo(object, Controller::TYPE));
  return controller ? controller->GetNext() : nullptr;
}

// The object base walks controller lists through this link, and every load runs the loop check
// over its links; this unit is linked wherever a controller can exist.
[[maybe_unused]] const bool g_next_link_entered =
    (Object::SetNextControllerLink(&NextOf), SceneStream::SetLinkCheck(&ChainWalk::CutLoops), true);

}  // namespace

const TypeRecord Controller::TYPE("Controller", &Object::TYPE);

bool Controller::RegisterStreamFactory() {
  FactoryMap::Register("ZelController", FactoryEntry{&CreateNothingFromStream, &CreateNothing});
  return false;
}

Controller::Controller() = default;

// Clearing the counted successor reference here releases it while this object still exists.
Controller::~Controller() { m_next = nullptr; }

const TypeRecord& Controller::GetTypeRecord() const { return TYPE; }

void Controller::Load(SceneStream& stream, LinkRecord& record) {
  Object::Load(stream, record);
  m_repeat = stream.ReadInt32();
  m_min_time = stream.ReadFloat();
  m_max_time = stream.ReadFloat();
  m_phase = stream.ReadFloat();
  m_frequency = stream.ReadFloat();
  m_mode = stream.ReadInt32();
  // The ids are read in the order controlled object, then successor. Link consumes them with
  // NextId in that order, and Save writes them in the same order.
  record.AddId(stream.ReadInt32());
  record.AddId(stream.ReadInt32());
}

void Controller::Link(SceneStream& stream, LinkRecord& record) {
  Object::Link(stream, record);
  // Loops are cut by the stream's loop check once the whole load is linked.
  m_object = stream.ResolveId(static_cast<uint32_t>(record.NextId()));
  Object* next = stream.ResolveId(static_cast<uint32_t>(record.NextId()));
  // A successor id that resolves to something other than a controller becomes null after CastTo.
  m_next = static_cast<Controller*>(CastTo(next, TYPE));
}

bool Controller::Register(SceneStream& stream) {
  if (!Object::Register(stream)) return false;
  stream.RegisterChained(m_object);
  stream.RegisterChained(m_next.Get());
  return true;
}

void Controller::Save(SceneStream& stream) {
  Object::Save(stream);
  stream.WriteInt32(m_repeat);
  stream.WriteFloat(m_min_time);
  stream.WriteFloat(m_max_time);
  stream.WriteFloat(m_phase);
  stream.WriteFloat(m_frequency);
  stream.WriteInt32(m_mode);
  stream.WriteUInt32(stream.GetStoredId(m_object));
  stream.WriteUInt32(stream.GetStoredId(m_next.Get()));
}

std::unique_ptr<TextTree> Controller::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Controller>, TYPE);
  auto tree = std::make_unique<TextTree>(7, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetString(1, FormatFloat("min time =", m_min_time));
  tree->SetString(2, FormatFloat("max time =", m_max_time));
  tree->SetString(3, FormatFloat("phase =", m_phase));
  tree->SetString(4, FormatFloat("frequency =", m_frequency));
  tree->SetString(5, FormatIndexedString(m_mode, kModeNames, 3, "mode ="));
  tree->SetString(6, FormatIndexedString(m_repeat, kRepeatNames, 3, "repeat ="));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Object>, Object::TYPE));
  return tree;
}

int32_t Controller::GetMemorySize() const {
  // For example, the name "spin" gives 100 + 4 + 1 = 105 bytes. An object with no name gives 100.
  return 100 + (GetName() ? static_cast<int32_t>(strlen(GetName())) + 1 : 0);
}

// The 32 bytes are eight 4-byte values: the repeat value, four floats, the mode and two ids.
int32_t Controller::GetDiskSize() const { return Object::GetDiskSize() + 32; }

Object* Controller::FindByName(const char* name) { return ChainWalk::FindByName(this, name); }

void Controller::FindAllByName(const char* name, std::vector<Object*>& found) {
  ChainWalk::FindAllByName(this, name, found);
}

void Controller::SetObject(Object* object) { m_object = object; }

bool Controller::SetNext(Controller* next) {
  // A null successor is always accepted because it cannot close a loop.
  if (next && ReachesThroughControllerLinks(next, this)) return false;
  m_next = next;
  return true;
}

// For example, with min 0, max 2, frequency 1 and phase 0, time 3.5 gives u = 3.5. CLAMP returns
// 2. Otherwise range = 2, v = 1.75, k = 1 and f = 0.75, so WRAP returns 1.5 and CYCLE, on an odd
// period, returns 2 - 1.5 = 0.5.
float Controller::ToControllerTime(float time) const {
  float u = time * m_frequency + m_phase;
  if (m_repeat == CLAMP) {
    if (u < m_min_time) return m_min_time;
    if (u <= m_max_time) return u;
    return m_max_time;
  }
  float range = m_max_time - m_min_time;
  // A zero, negative or NaN range would make the division meaningless, so the minimum time is
  // returned.
  if (!(range > 0.0f)) return m_min_time;
  float v = (u - m_min_time) / range;
  float k = std::floor(v);
  float f = v - k;
  if (m_repeat == WRAP) return m_min_time + f * range;
  // In CYCLE mode, odd periods run from max back toward min, which makes the motion swing back and
  // forth.
  if (float_to_int(k) & 1) return m_max_time - f * range;
  return m_min_time + f * range;
}

void Controller::UpdateAll(Object* head, float time) {
  // If the head is not a controller, CastTo yields null and the loop does nothing.
  for (Controller* c = static_cast<Controller*>(CastTo(head, TYPE)); c; c = c->GetNext()) {
    c->Update(time);
  }
}

}  // namespace zel
