/*
 * Defines a render state with a single Enabled byte, along with its streaming, sizing and
 * text-tree support. At static start-up a default object is made, held in s_default and entered in
 * DefaultRenderStates at its state type; an exit step clears both. The flag can be reached through
 * keyed value 1574. It reaches the stream through StreamFields, which Load, Save and GetDiskSize
 * share, so the three always agree.
 */
#include "engine/scene/wireframe_state.h"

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

const TypeRecord WireframeState::TYPE("WireframeState", &RenderState::TYPE);

Pointer<WireframeState> WireframeState::s_default;

namespace {
// The default object is made here and dropped by an exit step that runs before the holder
// itself is destroyed.
[[maybe_unused]] const int32_t g_default_type = WireframeState::CreateDefault();
}  // namespace

bool WireframeState::RegisterStreamFactory() {
  FactoryMap::Register("ZelWireframeState",
                       FactoryEntry{&CreateFromStreamOf<WireframeState>, &CreateNothing});
  return false;
}

int32_t WireframeState::CreateDefault() {
  s_default = new WireframeState();
  const int32_t type = s_default->GetStateType();
  // The slot comes from GetStateType, so the exit step's fixed WIREFRAME must name the same slot.
  DefaultRenderStates[type] = s_default.Get();
  std::atexit([] {
    DefaultRenderStates[WIREFRAME] = nullptr;
    s_default = nullptr;
  });
  return type;
}

// Binds key 1574 to the member's address, so keyed writes land in Enabled directly.
WireframeState::WireframeState() { AddKeyedValue(1574, &Enabled); }

WireframeState::~WireframeState() = default;

const TypeRecord& WireframeState::GetTypeRecord() const { return TYPE; }

int32_t WireframeState::GetStateType() const { return WIREFRAME; }

template <class Fields>
void WireframeState::StreamFields(Fields& fields) {
  // The only stored field; whatever goes here defines the stream layout that Load and Save share.
  StreamFlag(fields, Enabled);
}

void WireframeState::Load(SceneStream& stream, LinkRecord& record) {
  // Base data first, then the flag, matching the order Save writes.
  RenderState::Load(stream, record);
  FieldReader fields(stream, record);
  StreamFields(fields);
}

void WireframeState::Save(SceneStream& stream) {
  RenderState::Save(stream);
  FieldWriter fields(stream);
  StreamFields(fields);
}

int32_t WireframeState::GetDiskSize() const {
  // FieldSizer walks StreamFields, so the size tracks the field list without a separate count.
  return RenderState::GetDiskSize() + FieldSizer::Of(*this);
}

int32_t WireframeState::GetMemorySize() const {
  // Enabled lives inside the object, so only the name's storage is added to sizeof.
  return static_cast<int32_t>(sizeof(WireframeState)) + NameMemorySize();
}

std::unique_ptr<TextTree> WireframeState::BuildTextTree(bool expanded) {
  // A collapsed tree keeps this object and a builder for the expanded form, so the line list is
  // built only on demand.
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<WireframeState>, TYPE);
  std::vector<OwnedText> lines;
  lines.push_back(FormatBool(Enabled != 0, "enabled ="));
  return BuildStateTree(TYPE, std::move(lines), 0);
}

}  // namespace zel
