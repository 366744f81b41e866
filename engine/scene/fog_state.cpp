/*
 * Implements the fog render state: a default object made at start-up and entered as the FOG
 * default, keyed values for the track controllers, one field list for loading, saving and sizing,
 * and a text tree. StreamFields drives FieldReader and FieldWriter alike, so its order is the
 * stored layout.
 */
#include "engine/scene/fog_state.h"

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

// Names indexed by the FogDensityFunction value, passed with their count so the formatter knows
// the table's length.
const char* const kDensityFunctionNames[] = {"LINEAR", "EXP", "EXPSQR"};
constexpr int32_t kDensityFunctionNamesCount = 3;
const char* const kApplyFunctionNames[] = {"VERTEX", "PIXEL"};
constexpr int32_t kApplyFunctionNamesCount = 2;

}  // namespace

const TypeRecord FogState::TYPE("FogState", &RenderState::TYPE);

// Defined before the default object below, so within this unit it is initialised before
// CreateDefault assigns it.
Pointer<FogState> FogState::s_default;

namespace {
// The default object is made here and dropped by an exit step that runs before the holder
// itself is destroyed.
[[maybe_unused]] const int32_t g_default_type = FogState::CreateDefault();
}  // namespace

bool FogState::RegisterStreamFactory() {
  FactoryMap::Register("ZelFogState", FactoryEntry{&CreateFromStreamOf<FogState>, &CreateNothing});
  return false;
}

int32_t FogState::CreateDefault() {
  s_default = new FogState();
  const int32_t type = s_default->GetStateType();
  // The slot index is the state type, FOG for this class, which is the slot the exit step clears.
  DefaultRenderStates[type] = s_default.Get();
  std::atexit([] {
    DefaultRenderStates[FOG] = nullptr;
    s_default = nullptr;
  });
  return type;
}

FogState::FogState() {
  // Each key ties a public field to the track controllers; keys and fields stay paired as the
  // header lists them.
  AddKeyedValue(1374, &Enabled);
  AddKeyedValue(1375, &Start);
  AddKeyedValue(1376, &End);
  AddKeyedValue(1377, &Density);
  AddKeyedValue(1378, &Color);
  AddKeyedValue(1379, &DensityFunction);
  AddKeyedValue(1380, &ApplyFunction);
}

FogState::~FogState() = default;

const TypeRecord& FogState::GetTypeRecord() const { return TYPE; }

int32_t FogState::GetStateType() const { return FOG; }

template <class Fields>
void FogState::StreamFields(Fields& fields) {
  // Enabled is a byte, so it goes through StreamFlag instead of Value.
  StreamFlag(fields, Enabled);
  fields.Value(Start);
  fields.Value(End);
  fields.Value(Density);
  fields.Value(Color);
  fields.Value(DensityFunction);
  fields.Value(ApplyFunction);
}

void FogState::Load(SceneStream& stream, LinkRecord& record) {
  RenderState::Load(stream, record);
  FieldReader fields(stream, record);
  StreamFields(fields);
}

void FogState::Save(SceneStream& stream) {
  RenderState::Save(stream);
  FieldWriter fields(stream);
  StreamFields(fields);
}

int32_t FogState::GetDiskSize() const { return RenderState::GetDiskSize() + FieldSizer::Of(*this); }

int32_t FogState::GetMemorySize() const {
  return static_cast<int32_t>(sizeof(FogState)) + NameMemorySize();
}

std::unique_ptr<TextTree> FogState::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<FogState>, TYPE);
  std::vector<OwnedText> lines;
  lines.push_back(FormatBool(Enabled != 0, "enabled ="));
  lines.push_back(FormatFloat("start =", Start));
  lines.push_back(FormatFloat("end =", End));
  lines.push_back(FormatFloat("density =", Density));
  lines.push_back(FormatColor(Color, "color ="));
  lines.push_back(FormatEnum(DensityFunction, kDensityFunctionNames, kDensityFunctionNamesCount,
                             "density func ="));
  lines.push_back(
      FormatEnum(ApplyFunction, kApplyFunctionNames, kApplyFunctionNamesCount, "apply func ="));
  // The collapsed form above hands InitCollapsed a builder for this expanded form.
  return BuildStateTree(TYPE, std::move(lines), 0);
}

}  // namespace zel
