/*
 * Holds up to eight Light links as one render state and merges several such states into one when a
 * drawable's states are resolved. At static start-up an empty default state is made and entered in
 * DefaultRenderStates under its LIGHT type, and an exit handler clears that entry and the holder.
 * All eight slots take part in every stream pass, in slot order. AttachLight is the single way
 * lights enter a merged state: it drops duplicates by object ID and fills the first empty slot.
 * The text tree, name searches and controller updates walk the slots in order and skip empty ones.
 */
#include "engine/scene/light_state.h"

#include <cstdlib>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/default_render_states.h"
#include "engine/scene/light.h"

namespace zel {

const TypeRecord LightState::TYPE("LightState", &RenderState::TYPE);

// Holds the default object from start-up to exit.
Pointer<LightState> LightState::s_default;

namespace {
// The default object is made here and dropped by an exit step that runs before the holder
// itself is destroyed.
[[maybe_unused]] const int32_t g_default_type = LightState::CreateDefault();
}  // namespace

bool LightState::RegisterStreamFactory() {
  FactoryMap::Register("ZelLightState",
                       FactoryEntry{&CreateFromStreamOf<LightState>, &CreateNothing});
  return false;
}

int32_t LightState::CreateDefault() {
  s_default = new LightState();
  const int32_t type = s_default->GetStateType();
  // DefaultRenderStates is indexed by state type, which GetStateType gives as LIGHT.
  DefaultRenderStates[type] = s_default.Get();
  std::atexit([] {
    // The table entry is cleared before the holder drops its reference, so the table never points
    // at a released state.
    DefaultRenderStates[LIGHT] = nullptr;
    s_default = nullptr;
  });
  return type;
}

LightState::LightState() = default;

LightState::~LightState() {
  // Releases the reference held in every slot, empty ones included.
  for (Pointer<Light>& light : Lights) light = nullptr;
}

const TypeRecord& LightState::GetTypeRecord() const { return TYPE; }

int32_t LightState::GetStateType() const { return LIGHT; }

template <class Fields>
void LightState::StreamFields(Fields& fields) {
  // Empty slots are streamed too, so each stream carries eight links in slot order.
  for (Pointer<Light>& light : Lights) fields.Link(light);
}

void LightState::Load(SceneStream& stream, LinkRecord& record) {
  RenderState::Load(stream, record);
  FieldReader fields(stream, record);
  StreamFields(fields);
}

void LightState::Link(SceneStream& stream, LinkRecord& record) {
  RenderState::Link(stream, record);
  FieldLinker fields(stream, record);
  StreamFields(fields);
}

bool LightState::Register(SceneStream& stream) {
  if (!RenderState::Register(stream)) return false;
  FieldRegistrar fields(stream);
  StreamFields(fields);
  return true;
}

void LightState::Save(SceneStream& stream) {
  RenderState::Save(stream);
  FieldWriter fields(stream);
  StreamFields(fields);
}

int32_t LightState::GetDiskSize() const {
  return RenderState::GetDiskSize() + FieldSizer::Of(*this);
}

int32_t LightState::GetMemorySize() const {
  // Only the object itself and its name; the lights are not counted.
  return static_cast<int32_t>(sizeof(LightState)) + NameMemorySize();
}

std::unique_ptr<TextTree> LightState::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<LightState>, TYPE);
  std::unique_ptr<TextTree> tree = BuildStateTree(TYPE, {}, 0);
  // Lights take children from 1 on, packed: lights in slots 0 and 5 become children 1 and 2.
  int32_t child = 1;
  for (const Pointer<Light>& light : Lights) {
    if (light) tree->SetChild(child++, light->BuildTextTree(false));
  }
  return tree;
}

Object* LightState::FindByName(const char* name) {
  if (Object* found = RenderState::FindByName(name)) return found;
  for (const Pointer<Light>& light : Lights) {
    if (!light) continue;
    // The first match in slot order wins; later lights are not searched.
    if (Object* found = light->FindByName(name)) return found;
  }
  return nullptr;
}

void LightState::FindAllByName(const char* name, std::vector<Object*>& found) {
  RenderState::FindAllByName(name, found);
  for (const Pointer<Light>& light : Lights) {
    if (light) light->FindAllByName(name, found);
  }
}

void LightState::UpdateControllers(float time) {
  RenderState::UpdateControllers(time);
  for (const Pointer<Light>& light : Lights) {
    if (light) light->UpdateControllers(time);
  }
}

int32_t LightState::AttachLight(Light* light) {
  if (!light) return LIGHT_COUNT;
  for (const Pointer<Light>& held : Lights) {
    // Compares object IDs, not addresses, so two pointers to the same light count as one.
    if (held && held->GetID() == light->GetID()) return LIGHT_COUNT;
  }
  // Example: with slots 0 and 1 filled, the light goes to slot 2 and 2 is returned.
  for (int32_t slot = 0; slot < LIGHT_COUNT; ++slot) {
    if (!Lights[slot]) {
      Lights[slot] = light;
      return slot;
    }
  }
  return LIGHT_COUNT;
}

RenderState* LightState::ResolveFromStack(int32_t depth, RenderState* const* row) {
  LightState* merged = new LightState();
  // The loop is inclusive of depth, so depth + 1 entries of row are read.
  for (int32_t i = 0; i <= depth; ++i) {
    // A state of another class that claims the light kind holds no lights to merge.
    LightState* state = static_cast<LightState*>(CastTo(row[i], TYPE));
    if (!state) continue;
    for (const Pointer<Light>& light : state->Lights) {
      // Example: row[0] holds A and B, row[1] holds B and C; merged gets A, B, C in slots 0, 1, 2.
      // Once eight are held, AttachLight refuses the rest.
      if (light) merged->AttachLight(light.Get());
    }
  }
  return merged;
}

}  // namespace zel
