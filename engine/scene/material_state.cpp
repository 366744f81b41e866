/*
 * Holds a material's emissive, ambient, diffuse and specular colours with shininess and alpha,
 * each with a default value. The constructor registers every field's address under a numeric key,
 * so the six values can be reached by key as well as by name. Load and Save stream the base fields
 * and then the six values in one fixed order, and the text tree prints them in that same order. At
 * static start-up a default material is made and entered in DefaultRenderStates under MATERIAL,
 * and an exit handler clears that entry and the holder.
 */
#include "engine/scene/material_state.h"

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

const TypeRecord MaterialState::TYPE("MaterialState", &RenderState::TYPE);

Pointer<MaterialState> MaterialState::s_default;

namespace {
// The default object is made here and dropped by an exit step that runs before the holder
// itself is destroyed.
[[maybe_unused]] const int32_t g_default_type = MaterialState::CreateDefault();
}  // namespace

bool MaterialState::RegisterStreamFactory() {
  FactoryMap::Register("ZelMaterialState",
                       FactoryEntry{&CreateFromStreamOf<MaterialState>, &CreateNothing});
  return false;
}

int32_t MaterialState::CreateDefault() {
  s_default = new MaterialState();
  const int32_t type = s_default->GetStateType();
  // DefaultRenderStates is indexed by state type, which GetStateType gives as MATERIAL.
  DefaultRenderStates[type] = s_default.Get();
  std::atexit([] {
    // The entry is cleared before the holder drops its reference, so the table never points at a
    // released state.
    DefaultRenderStates[MATERIAL] = nullptr;
    s_default = nullptr;
  });
  return type;
}

MaterialState::MaterialState() {
  // Each key is tied to the field's address, so a keyed change writes straight into that member.
  AddKeyedValue(1077, &Emissive);
  AddKeyedValue(1075, &Ambient);
  AddKeyedValue(1074, &Diffuse);
  AddKeyedValue(1076, &Specular);
  AddKeyedValue(1078, &Shininess);
  AddKeyedValue(1079, &Alpha);
}

MaterialState::~MaterialState() = default;

const TypeRecord& MaterialState::GetTypeRecord() const { return TYPE; }

int32_t MaterialState::GetStateType() const { return MATERIAL; }

template <class Fields>
void MaterialState::StreamFields(Fields& fields) {
  // Reading and writing share this order; reordering it changes the stream layout, and older
  // streams would then load into the wrong fields.
  fields.Value(Emissive);
  fields.Value(Ambient);
  fields.Value(Diffuse);
  fields.Value(Specular);
  fields.Value(Shininess);
  fields.Value(Alpha);
}

void MaterialState::Load(SceneStream& stream, LinkRecord& record) {
  RenderState::Load(stream, record);
  FieldReader fields(stream, record);
  StreamFields(fields);
}

void MaterialState::Save(SceneStream& stream) {
  RenderState::Save(stream);
  FieldWriter fields(stream);
  StreamFields(fields);
}

int32_t MaterialState::GetDiskSize() const {
  return RenderState::GetDiskSize() + FieldSizer::Of(*this);
}

int32_t MaterialState::GetMemorySize() const {
  // Only the object itself and its name are counted.
  return static_cast<int32_t>(sizeof(MaterialState)) + NameMemorySize();
}

std::unique_ptr<TextTree> MaterialState::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<MaterialState>, TYPE);
  std::vector<OwnedText> lines;
  // Colour lines take the value first, then the label; float lines below take the label first.
  lines.push_back(FormatColor(Emissive, "emissive ="));
  lines.push_back(FormatColor(Ambient, "ambient ="));
  lines.push_back(FormatColor(Diffuse, "diffuse ="));
  lines.push_back(FormatColor(Specular, "specular ="));
  lines.push_back(FormatFloat("shininess =", Shininess));
  lines.push_back(FormatFloat("alpha =", Alpha));
  return BuildStateTree(TYPE, std::move(lines), 0);
}

}  // namespace zel
