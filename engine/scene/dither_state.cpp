/*
 * Defines the dithering render state. It registers a stream factory under "ZelDitherState",
 * creates a default object during static initialisation and enters it in DefaultRenderStates, and
 * streams its one flag after the RenderState fields. The default object has dithering off. An exit
 * handler clears the table slot and then drops the default.
 */
#include "engine/scene/dither_state.h"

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

const TypeRecord DitherState::TYPE("DitherState", &RenderState::TYPE);

Pointer<DitherState> DitherState::s_default;

namespace {
// The default object is made here and dropped by an exit step that runs before the holder
// itself is destroyed.
[[maybe_unused]] const int32_t g_default_type = DitherState::CreateDefault();
}  // namespace

bool DitherState::RegisterStreamFactory() {
  FactoryMap::Register("ZelDitherState",
                       FactoryEntry{&CreateFromStreamOf<DitherState>, &CreateNothing});
  return false;
}

int32_t DitherState::CreateDefault() {
  s_default = new DitherState();
  const int32_t type = s_default->GetStateType();
  // The slot holds the raw pointer; s_default holds the counted reference.
  DefaultRenderStates[type] = s_default.Get();
  // Clears the slot before the release, so the table never points at a freed object during exit.
  std::atexit([] {
    DefaultRenderStates[DITHER] = nullptr;
    s_default = nullptr;
  });
  return type;
}

// Binds key 1324 to the flag's address, so a controller write changes Enabled directly.
DitherState::DitherState() { AddKeyedValue(1324, &Enabled); }

DitherState::~DitherState() = default;

const TypeRecord& DitherState::GetTypeRecord() const { return TYPE; }

int32_t DitherState::GetStateType() const { return DITHER; }

template <class Fields>
void DitherState::StreamFields(Fields& fields) {
  // The one stored field; StreamFlag keeps it a 0-or-1 byte.
  StreamFlag(fields, Enabled);
}

void DitherState::Load(SceneStream& stream, LinkRecord& record) {
  RenderState::Load(stream, record);
  FieldReader fields(stream, record);
  StreamFields(fields);
}

void DitherState::Save(SceneStream& stream) {
  RenderState::Save(stream);
  FieldWriter fields(stream);
  StreamFields(fields);
}

int32_t DitherState::GetDiskSize() const {
  return RenderState::GetDiskSize() + FieldSizer::Of(*this);
}

int32_t DitherState::GetMemorySize() const {
  // The object's own size plus the storage of its name.
  return static_cast<int32_t>(sizeof(DitherState)) + NameMemorySize();
}

std::unique_ptr<TextTree> DitherState::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<DitherState>, TYPE);
  std::vector<OwnedText> lines;
  lines.push_back(FormatBool(Enabled != 0, "enabled ="));
  return BuildStateTree(TYPE, std::move(lines), 0);
}

}  // namespace zel
