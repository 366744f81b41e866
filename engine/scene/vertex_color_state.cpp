/*
 * Defines a render state that says whether vertex colours feed a material colour, which colour,
 * and on which faces, along with its streaming, sizing and text-tree support. At static start-up
 * one default object is made, held in s_default and entered in DefaultRenderStates at its state
 * type; an exit step clears both. The three fields are also entered as keyed values under fixed
 * keys. StreamFields lists them once, so Load, Save and GetDiskSize all agree on the same order
 * and size.
 */
#include "engine/scene/vertex_color_state.h"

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

// Indexed by the VertexColorSource values 0 to 4, so the order must follow the enum, and
// kSourceNamesCount must equal the array length.
const char* const kSourceNames[] = {"EMISSION", "AMBIENT", "DIFFUSE", "SPECULAR",
                                    "AMBIENT_AND_DIFFUSE"};
constexpr int32_t kSourceNamesCount = 5;
// Indexed by the MaterialFace values 0 to 2, with kFaceNamesCount giving the length.
const char* const kFaceNames[] = {"FRONT", "BACK", "FRONT_AND_BACK"};
constexpr int32_t kFaceNamesCount = 3;

}  // namespace

const TypeRecord VertexColorState::TYPE("VertexColorState", &RenderState::TYPE);

Pointer<VertexColorState> VertexColorState::s_default;

namespace {
// The default object is made here and dropped by an exit step that runs before the holder
// itself is destroyed.
[[maybe_unused]] const int32_t g_default_type = VertexColorState::CreateDefault();
}  // namespace

bool VertexColorState::RegisterStreamFactory() {
  FactoryMap::Register("ZelVertexColorState",
                       FactoryEntry{&CreateFromStreamOf<VertexColorState>, &CreateNothing});
  return false;
}

int32_t VertexColorState::CreateDefault() {
  s_default = new VertexColorState();
  const int32_t type = s_default->GetStateType();
  // The slot index comes from GetStateType, so the exit step's fixed VERTEX_COLOR must name the
  // same slot.
  DefaultRenderStates[type] = s_default.Get();
  std::atexit([] {
    DefaultRenderStates[VERTEX_COLOR] = nullptr;
    s_default = nullptr;
  });
  return type;
}

// Each key is bound to the member's address, so a write through the key changes the field itself.
VertexColorState::VertexColorState() {
  AddKeyedValue(1526, &Enabled);
  AddKeyedValue(1524, &Source);
  AddKeyedValue(1525, &Face);
}

VertexColorState::~VertexColorState() = default;

const TypeRecord& VertexColorState::GetTypeRecord() const { return TYPE; }

int32_t VertexColorState::GetStateType() const { return VERTEX_COLOR; }

template <class Fields>
void VertexColorState::StreamFields(Fields& fields) {
  // This order is the stream layout: Load reads in the same sequence Save writes, so adding or
  // moving a field changes the stored format.
  StreamFlag(fields, Enabled);
  fields.Value(Source);
  fields.Value(Face);
}

void VertexColorState::Load(SceneStream& stream, LinkRecord& record) {
  // The base part is read first, matching Save, which writes the base before these fields.
  RenderState::Load(stream, record);
  FieldReader fields(stream, record);
  StreamFields(fields);
}

void VertexColorState::Save(SceneStream& stream) {
  RenderState::Save(stream);
  FieldWriter fields(stream);
  StreamFields(fields);
}

int32_t VertexColorState::GetDiskSize() const {
  // FieldSizer goes through the same StreamFields list, so the size follows any change to the
  // fields.
  return RenderState::GetDiskSize() + FieldSizer::Of(*this);
}

int32_t VertexColorState::GetMemorySize() const {
  // The fields live inside the object, so only the name's storage is added to sizeof.
  return static_cast<int32_t>(sizeof(VertexColorState)) + NameMemorySize();
}

std::unique_ptr<TextTree> VertexColorState::BuildTextTree(bool expanded) {
  // A collapsed tree keeps this object and a builder for the expanded form, so the full line list
  // is only made when asked for.
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<VertexColorState>, TYPE);
  std::vector<OwnedText> lines;
  lines.push_back(FormatBool(Enabled != 0, "enabled ="));
  lines.push_back(FormatEnum(Source, kSourceNames, kSourceNamesCount, "mode ="));
  lines.push_back(FormatEnum(Face, kFaceNames, kFaceNamesCount, "face ="));
  return BuildStateTree(TYPE, std::move(lines), 0);
}

}  // namespace zel
