/*
 * Gives the shading-model render state its default object, its stream storage and its debug view.
 * At static start-up, CreateDefault makes one smooth-shaded object and enters it in
 * DefaultRenderStates under its state type. It also schedules an exit step that clears that slot
 * and drops the held object. The mode is the only stored field; StreamFields sends it after
 * RenderState's own fields for both Load and Save.
 */
#include "engine/scene/shade_state.h"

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

// Indexed by the ShadeMode values: FLAT is 0 and SMOOTH is 1.
const char* const kModeNames[] = {"FLAT", "SMOOTH"};
constexpr int32_t kModeNamesCount = 2;

}  // namespace

const TypeRecord ShadeState::TYPE("ShadeState", &RenderState::TYPE);

Pointer<ShadeState> ShadeState::s_default;

namespace {
// The default object is made here and dropped by an exit step that runs before the holder
// itself is destroyed.
[[maybe_unused]] const int32_t g_default_type = ShadeState::CreateDefault();
}  // namespace

bool ShadeState::RegisterStreamFactory() {
  FactoryMap::Register("ZelShadeState",
                       FactoryEntry{&CreateFromStreamOf<ShadeState>, &CreateNothing});
  return false;
}

int32_t ShadeState::CreateDefault() {
  s_default = new ShadeState();
  const int32_t type = s_default->GetStateType();
  DefaultRenderStates[type] = s_default.Get();
  // An atexit step registered after s_default was constructed runs before s_default's destructor.
  // So the table slot is cleared and the object released while the holder still exists, and no
  // DefaultRenderStates entry is left pointing at a freed object.
  std::atexit([] {
    DefaultRenderStates[SHADE] = nullptr;
    s_default = nullptr;
  });
  return type;
}

// Registers Mode's address as a keyed value, so a keyed write changes this object's field
// directly.
ShadeState::ShadeState() { AddKeyedValue(1474, &Mode); }

ShadeState::~ShadeState() = default;

const TypeRecord& ShadeState::GetTypeRecord() const { return TYPE; }

int32_t ShadeState::GetStateType() const { return SHADE; }

template <class Fields>
void ShadeState::StreamFields(Fields& fields) {
  fields.Value(Mode);
}

void ShadeState::Load(SceneStream& stream, LinkRecord& record) {
  RenderState::Load(stream, record);
  FieldReader fields(stream, record);
  StreamFields(fields);
}

void ShadeState::Save(SceneStream& stream) {
  RenderState::Save(stream);
  FieldWriter fields(stream);
  StreamFields(fields);
}

int32_t ShadeState::GetDiskSize() const {
  return RenderState::GetDiskSize() + FieldSizer::Of(*this);
}

int32_t ShadeState::GetMemorySize() const {
  // Counts the whole object by sizeof plus the name, instead of adding to RenderState's figure as
  // the disk size does.
  return static_cast<int32_t>(sizeof(ShadeState)) + NameMemorySize();
}

std::unique_ptr<TextTree> ShadeState::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<ShadeState>, TYPE);
  std::vector<OwnedText> lines;
  lines.push_back(FormatEnum(Mode, kModeNames, kModeNamesCount, "mode ="));
  return BuildStateTree(TYPE, std::move(lines), 0);
}

}  // namespace zel
