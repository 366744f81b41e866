/*
 * Implements the effect base: streaming of its two links, the text display, lookups by name that
 * follow the chain, and the loop test for SetNext. Load, Link and Save handle the target and next
 * ids in the same order, target first, so the three must change together. Update runs the effect's
 * controllers, while Initialize and Draw do nothing here and answer true.
 */
#include "engine/scene/effect_state.h"

#include <cstring>

#include "engine/foundation/link_record.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/chain_walk.h"
#include "engine/scene/controller.h"

namespace zel {

const TypeRecord EffectState::TYPE("EffectState", &Object::TYPE);

bool EffectState::RegisterStreamFactory() {
  FactoryMap::Register("ZelEffectState", FactoryEntry{&CreateNothingFromStream, &CreateNothing});
  return false;
}

EffectState::EffectState() = default;

// Dropping next releases the held successor; the target is not held, so it is left alone.
EffectState::~EffectState() { m_next = nullptr; }

const TypeRecord& EffectState::GetTypeRecord() const { return TYPE; }

void EffectState::Load(SceneStream& stream, LinkRecord& record) {
  Object::Load(stream, record);
  // Two ids, target then next, kept in the record until Link resolves them in the same order.
  record.AddId(stream.ReadInt32());
  record.AddId(stream.ReadInt32());
}

void EffectState::Link(SceneStream& stream, LinkRecord& record) {
  Object::Link(stream, record);
  // Loops are cut by the stream's loop check once the whole load is linked.
  m_target = stream.ResolveId(static_cast<uint32_t>(record.NextId()));
  // Unlike the target, the next link goes through CastTo against EffectState's type before the
  // static_cast.
  Object* next = stream.ResolveId(static_cast<uint32_t>(record.NextId()));
  m_next = static_cast<EffectState*>(CastTo(next, TYPE));
}

bool EffectState::Register(SceneStream& stream) {
  if (!Object::Register(stream)) return false;
  stream.RegisterChained(m_target);
  stream.RegisterChained(m_next.Get());
  return true;
}

void EffectState::Save(SceneStream& stream) {
  Object::Save(stream);
  stream.WriteUInt32(stream.GetStoredId(m_target));
  stream.WriteUInt32(stream.GetStoredId(m_next.Get()));
}

std::unique_ptr<TextTree> EffectState::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<EffectState>, TYPE);
  auto tree = std::make_unique<TextTree>(1, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Object>, Object::TYPE));
  return tree;
}

int32_t EffectState::GetMemorySize() const {
  return 76 + (GetName() ? static_cast<int32_t>(strlen(GetName())) + 1 : 0);
}

// Eight bytes for the two 32-bit ids that Save writes.
int32_t EffectState::GetDiskSize() const { return Object::GetDiskSize() + 8; }

Object* EffectState::FindByName(const char* name) { return ChainWalk::FindByName(this, name); }

void EffectState::FindAllByName(const char* name, std::vector<Object*>& found) {
  ChainWalk::FindAllByName(this, name, found);
}

void EffectState::SetTarget(Object* target) { m_target = target; }

bool EffectState::Update(float time) {
  Controller::UpdateAll(GetControllers(), time);
  return true;
}

bool EffectState::Initialize() { return true; }

bool EffectState::Draw() { return true; }

// Walks the chain starting at next; meeting this object means the link would close a loop.
// Example: with A→B, B.SetNext(A) visits A, then B, and returns false.
bool EffectState::SetNext(EffectState* next) {
  for (EffectState* e = next; e; e = e->GetNext()) {
    if (e == this) return false;
  }
  m_next = next;
  return true;
}

}  // namespace zel
