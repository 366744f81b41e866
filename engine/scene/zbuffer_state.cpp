/*
 * Defines a depth-buffer render state with two flag bytes and a compare function, along with its
 * streaming, sizing and text-tree support. At static start-up a default object is made, held in
 * s_default and entered in DefaultRenderStates at its state type; an exit step clears both. The
 * fields can be reached through keyed values 1624 to 1626. They are streamed through StreamFields,
 * which Load, Save and GetDiskSize share. BuildTextTree prints Compare by name from kCompareNames.
 */
#include "engine/scene/zbuffer_state.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/default_render_states.h"

namespace zel {

namespace {

// Indexed by the stored Compare value, 0 to 7; kCompareNamesCount must equal the array length.
const char* const kCompareNames[] = {"NEVER",   "LESS",     "EQUAL",  "LEQUAL",
                                     "GREATER", "NOTEQUAL", "GEQUAL", "ALWAYS"};
constexpr int32_t kCompareNamesCount = 8;

}  // namespace

const TypeRecord ZBufferState::TYPE("ZBufferState", &RenderState::TYPE);

Pointer<ZBufferState> ZBufferState::s_default;

namespace {
// The default object is made here and dropped by an exit step that runs before the holder
// itself is destroyed.
[[maybe_unused]] const int32_t g_default_type = ZBufferState::CreateDefault();
}  // namespace

bool ZBufferState::RegisterStreamFactory() {
  FactoryMap::Register("ZelZBufferState",
                       FactoryEntry{&CreateFromStreamOf<ZBufferState>, &CreateNothing});
  return false;
}

int32_t ZBufferState::CreateDefault() {
  s_default = new ZBufferState();
  const int32_t type = s_default->GetStateType();
  // The slot comes from GetStateType, so the exit step's fixed ZBUFFER must name the same slot.
  DefaultRenderStates[type] = s_default.Get();
  std::atexit([] {
    DefaultRenderStates[ZBUFFER] = nullptr;
    s_default = nullptr;
  });
  return type;
}

ZBufferState::ZBufferState() {
  // Each key is bound to its member's address, so keyed writes change the fields directly.
  AddKeyedValue(1624, &Enabled);
  AddKeyedValue(1625, &Writable);
  AddKeyedValue(1626, &Compare);
}

ZBufferState::~ZBufferState() = default;

const TypeRecord& ZBufferState::GetTypeRecord() const { return TYPE; }

int32_t ZBufferState::GetStateType() const { return ZBUFFER; }

template <class Fields>
void ZBufferState::StreamFields(Fields& fields) {
  // Stream order is Enabled, Writable, Compare; reordering these changes the stored format for
  // both Load and Save.
  StreamFlag(fields, Enabled);
  StreamFlag(fields, Writable);
  fields.Value(Compare);
}

void ZBufferState::Load(SceneStream& stream, LinkRecord& record) {
  // Base data first, then the three fields, matching Save.
  RenderState::Load(stream, record);
  FieldReader fields(stream, record);
  StreamFields(fields);
}

void ZBufferState::Save(SceneStream& stream) {
  RenderState::Save(stream);
  FieldWriter fields(stream);
  StreamFields(fields);
}

int32_t ZBufferState::GetDiskSize() const {
  // FieldSizer walks the same StreamFields list, so the size follows any added field.
  return RenderState::GetDiskSize() + FieldSizer::Of(*this);
}

int32_t ZBufferState::GetMemorySize() const {
  // The fields live inside the object, so only the name's storage is added to sizeof.
  return static_cast<int32_t>(sizeof(ZBufferState)) + NameMemorySize();
}

std::unique_ptr<TextTree> ZBufferState::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<ZBufferState>, TYPE);
  std::vector<OwnedText> lines;
  lines.push_back(FormatBool(Enabled != 0, "enabled ="));
  lines.push_back(FormatBool(Writable != 0, "write ="));
  // Compare is an int32 that may hold any stored value, so the name table is passed together with
  // its count.
  lines.push_back(FormatEnum(Compare, kCompareNames, kCompareNamesCount, "compare func ="));
  return BuildStateTree(TYPE, std::move(lines), 0);
}

}  // namespace zel
