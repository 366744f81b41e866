/*
 * Implements the RenderState base. The stream and host hooks pass through to Object or do nothing,
 * and the text-tree helpers build the debug view the state classes share. The static stack
 * operations keep one row per kind on a RenderStateStack. A walk calls InitializeStack once, then
 * matches each PushOnStack with a PopFromStack in reverse order. Each drawable then calls
 * ResolveStack, which falls back to DefaultRenderStates for any kind nothing was pushed for.
 */
#include "engine/scene/render_state.h"

#include <cstring>
#include <utility>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/controller.h"
#include "engine/scene/default_render_states.h"
#include "engine/scene/render_state_stack.h"

namespace zel {

const TypeRecord RenderState::TYPE("RenderState", &Object::TYPE);

// The entry's create functions make nothing, since no object of this class is built from a stream;
// the result exists only for the header's static initializer to hold.
bool RenderState::RegisterStreamFactory() {
  FactoryMap::Register("ZelRenderState", FactoryEntry{&CreateNothingFromStream, &CreateNothing});
  return false;
}

RenderState::RenderState() = default;

RenderState::~RenderState() = default;

const TypeRecord& RenderState::GetTypeRecord() const { return TYPE; }

void RenderState::Load(SceneStream& stream, LinkRecord& record) { Object::Load(stream, record); }

void RenderState::Link(SceneStream& stream, LinkRecord& record) { Object::Link(stream, record); }

bool RenderState::Register(SceneStream& stream) { return Object::Register(stream); }

void RenderState::Save(SceneStream& stream) { Object::Save(stream); }

int32_t RenderState::GetMemorySize() const { return Object::GetMemorySize(); }

int32_t RenderState::GetDiskSize() const { return Object::GetDiskSize(); }

int32_t RenderState::SaveToHost(ChunkWriterC&) { return 0; }

int32_t RenderState::LoadFromHost(ChunkReaderC&) { return 0; }

int32_t RenderState::ResolveHostFiles(HostContext*) { return 0; }

void RenderState::CollectHostFiles(std::vector<FileHandleC*>&) {}

int32_t RenderState::BindHostParameters(HostContext*) { return 0; }

std::unique_ptr<TextTree> RenderState::BuildTextTree(bool expanded) {
  // Collapsed, the tree keeps only a builder for the expanded RenderState level; expanded, it
  // holds the header line and one child, the collapsed Object level.
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<RenderState>, TYPE);
  auto tree = std::make_unique<TextTree>(1, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Object>, Object::TYPE));
  return tree;
}

RenderState* RenderState::ResolveFromStack(int32_t depth, RenderState* const* row) {
  // The innermost pushed state wins: with depth 2 and a row of {default, A, B}, B is returned and
  // the outer entries are never read.
  return row[depth];
}

void RenderState::UpdateControllers(float time) { Controller::UpdateAll(GetControllers(), time); }

OwnedText RenderState::FormatEnum(int32_t value, const char* const* names, int32_t name_count,
                                  const char* label) {
  // Outside 0 to name_count - 1 the result is null, which BuildStateTree drops: with three names,
  // 3 or -1 gives no line.
  if (value < 0 || value >= name_count) return nullptr;
  return FormatPrintf("%s %s", label, names[value]);
}

std::unique_ptr<TextTree> RenderState::BuildStateTree(const TypeRecord& type,
                                                      std::vector<OwnedText> lines,
                                                      int32_t extra_children) {
  // Header plus non-null lines sizes the tree exactly: lines {a, null, b} give three strings,
  // header at 0, a at 1, b at 2.
  int32_t count = 1;
  for (const OwnedText& line : lines) count += line ? 1 : 0;
  auto tree = std::make_unique<TextTree>(count, 0, 1 + extra_children, 0);
  tree->SetString(0, FormatHeader(type.GetName(), GetName()));
  int32_t index = 1;
  for (OwnedText& line : lines) {
    if (line) tree->SetString(index++, std::move(line));
  }
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<RenderState>, TYPE));
  return tree;
}

int32_t RenderState::NameMemorySize() const {
  return GetName() ? static_cast<int32_t>(strlen(GetName())) + 1 : 0;
}

void RenderState::InitializeStack(RenderStateStack& stack) {
  // Must run before the first push, because the block is never cleared: every row gets its default
  // at entry 0, depth 0 and no refused pushes.
  for (int32_t t = 0; t < TYPE_COUNT; ++t) {
    stack.Rows[t][0] = DefaultRenderStates[t];
    stack.Depths[t] = 0;
    stack.IgnoredPushes[t] = 0;
  }
}

namespace {

// The row of the state's kind, or -1 for a state that names no kind.
int32_t RowOf(const RenderState* state) {
  if (!state) return -1;
  const int32_t t = state->GetStateType();
  return t >= 0 && t < RenderState::TYPE_COUNT ? t : -1;
}

}  // namespace

void RenderState::PushOnStack(RenderState* state, RenderStateStack& stack) {
  const int32_t t = RowOf(state);
  if (t < 0) return;
  // With ROW_SIZE 128 a row holds the default plus at most 127 pushed states; a push at depth 127
  // is refused instead of written past the row.
  if (stack.Depths[t] + 1 < RenderStateStack::ROW_SIZE) {
    stack.Depths[t] += 1;
    stack.Rows[t][stack.Depths[t]] = state;
  } else {
    // The row is full: the push is refused, and counted so that its pop leaves the row alone.
    stack.IgnoredPushes[t] += 1;
  }
}

void RenderState::PopFromStack(RenderState* state, RenderStateStack& stack) {
  const int32_t t = RowOf(state);
  if (t < 0) return;
  // Refused pushes are always the innermost, so their pops come first and use up the count before
  // any stored state is removed.
  if (stack.IgnoredPushes[t] > 0) {
    stack.IgnoredPushes[t] -= 1;
    return;
  }
  // At depth 0 an unmatched pop changes nothing and the default in entry 0 stays.
  if (stack.Depths[t] > 0) {
    stack.Rows[t][stack.Depths[t]] = nullptr;
    stack.Depths[t] -= 1;
  } else {
    stack.Depths[t] = 0;
  }
}

void RenderState::ResolveStack(const RenderStateStack& stack, Pointer<RenderState>* resolved) {
  for (int32_t t = 0; t < TYPE_COUNT; ++t) {
    RenderState* s = DefaultRenderStates[t];
    // Resolution goes through the kind's default state, so its class decides how the row combines;
    // with no default the entry becomes null.
    if (s && stack.Depths[t] > 0) s = s->ResolveFromStack(stack.Depths[t], stack.Rows[t]);
    // Pointer assignment takes the new reference before it drops the old one, and changes
    // nothing when the entry already holds the state.
    resolved[t] = s;
  }
}

}  // namespace zel
