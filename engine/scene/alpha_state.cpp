/*
 * Defines the alpha-test render state: a flag, a compare function and a reference value. A default
 * object is made at static start-up and entered in DefaultRenderStates. One templated field list
 * drives loading, saving and the disk size, so all three keep the same order. The keyed values
 * expose each field by number.
 */
#include "engine/scene/alpha_state.h"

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

// Indexed by the Compare value, 0 to 7; the count below must match the table's length.
const char* const kCompareNames[] = {"NEVER",   "LESS",     "EQUAL",  "LEQUAL",
                                     "GREATER", "NOTEQUAL", "GEQUAL", "ALWAYS"};
constexpr int32_t kCompareNamesCount = 8;

}  // namespace

const TypeRecord AlphaState::TYPE("AlphaState", &RenderState::TYPE);

// Defined before g_default_type so that, within this unit, the holder is constructed before
// CreateDefault assigns to it.
Pointer<AlphaState> AlphaState::s_default;

namespace {
// The default object is made here and dropped by an exit step that runs before the holder
// itself is destroyed.
[[maybe_unused]] const int32_t g_default_type = AlphaState::CreateDefault();
}  // namespace

bool AlphaState::RegisterStreamFactory() {
  FactoryMap::Register("ZelAlphaState",
                       FactoryEntry{&CreateFromStreamOf<AlphaState>, &CreateNothing});
  return false;
}

int32_t AlphaState::CreateDefault() {
  s_default = new AlphaState();
  const int32_t type = s_default->GetStateType();
  // The slot index is the state type, here ALPHA, which the exit step clears by name.
  DefaultRenderStates[type] = s_default.Get();
  std::atexit([] {
    DefaultRenderStates[ALPHA] = nullptr;
    s_default = nullptr;
  });
  return type;
}

AlphaState::AlphaState() {
  AddKeyedValue(1177, &Test);
  AddKeyedValue(1178, &Compare);
  AddKeyedValue(1179, &Reference);
}

AlphaState::~AlphaState() = default;

const TypeRecord& AlphaState::GetTypeRecord() const { return TYPE; }

int32_t AlphaState::GetStateType() const { return ALPHA; }

template <class Fields>
void AlphaState::StreamFields(Fields& fields) {
  StreamFlag(fields, Test);
  fields.Value(Compare);
  fields.Value(Reference);
}

void AlphaState::Load(SceneStream& stream, LinkRecord& record) {
  // Base fields come first, then this class's, the same order Save writes.
  RenderState::Load(stream, record);
  FieldReader fields(stream, record);
  StreamFields(fields);
}

void AlphaState::Save(SceneStream& stream) {
  RenderState::Save(stream);
  FieldWriter fields(stream);
  StreamFields(fields);
}

int32_t AlphaState::GetDiskSize() const {
  return RenderState::GetDiskSize() + FieldSizer::Of(*this);
}

int32_t AlphaState::GetMemorySize() const {
  return static_cast<int32_t>(sizeof(AlphaState)) + NameMemorySize();
}

std::unique_ptr<TextTree> AlphaState::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<AlphaState>, TYPE);
  std::vector<OwnedText> lines;
  // Test is a byte, so any nonzero value prints as true.
  lines.push_back(FormatBool(Test != 0, "test ="));
  lines.push_back(FormatEnum(Compare, kCompareNames, kCompareNamesCount, "test func ="));
  lines.push_back(FormatFloat("test ref =", Reference));
  return BuildStateTree(TYPE, std::move(lines), 0);
}

}  // namespace zel
