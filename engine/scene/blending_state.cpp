/*
 * Defines the blending render state: an enable flag, an equation, separate colour and alpha source
 * and destination factors, and a constant colour and alpha. As in AlphaState, a default object is
 * created at static start-up and entered in DefaultRenderStates. One templated field list drives
 * Load, Save and the disk size, so they all use the same order.
 */
#include "engine/scene/blending_state.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/default_render_states.h"
#include "runtime/blend_factor_names.h"

namespace zel {

namespace {

// Indexed by the Equation value, matching the BlendEquation enumerators 0 to 4; the count must
// equal the table's length.
const char* const kEquationNames[] = {"ADD", "SUBTRACT", "REVERSE SUBTRACT", "MIN", "MAX"};
constexpr int32_t kEquationNamesCount = 5;

}  // namespace

const TypeRecord BlendingState::TYPE("BlendingState", &RenderState::TYPE);

// Defined ahead of g_default_type so this unit constructs the holder before CreateDefault assigns
// to it.
Pointer<BlendingState> BlendingState::s_default;

namespace {
// The default object is made here and dropped by an exit step that runs before the holder
// itself is destroyed.
[[maybe_unused]] const int32_t g_default_type = BlendingState::CreateDefault();
}  // namespace

bool BlendingState::RegisterStreamFactory() {
  FactoryMap::Register("ZelBlendingState",
                       FactoryEntry{&CreateFromStreamOf<BlendingState>, &CreateNothing});
  return false;
}

int32_t BlendingState::CreateDefault() {
  s_default = new BlendingState();
  const int32_t type = s_default->GetStateType();
  DefaultRenderStates[type] = s_default.Get();
  // Clears the table slot before releasing the holder, so the table never keeps the default's
  // address after the release.
  std::atexit([] {
    DefaultRenderStates[BLENDING] = nullptr;
    s_default = nullptr;
  });
  return type;
}

BlendingState::BlendingState() {
  // Keys pair with fields, not by ascending number: 1827 is the equation and 1825 the source
  // factor.
  AddKeyedValue(1824, &Enabled);
  AddKeyedValue(1827, &Equation);
  AddKeyedValue(1825, &SourceFactor);
  AddKeyedValue(1826, &DestinationFactor);
  AddKeyedValue(1829, &SourceAlphaFactor);
  AddKeyedValue(1830, &DestinationAlphaFactor);
  AddKeyedValue(1828, &ConstantColor);
  AddKeyedValue(1831, &ConstantAlpha);
}

BlendingState::~BlendingState() = default;

const TypeRecord& BlendingState::GetTypeRecord() const { return TYPE; }

int32_t BlendingState::GetStateType() const { return BLENDING; }

template <class Fields>
void BlendingState::StreamFields(Fields& fields) {
  // Stream order is fixed here and shared by reader and writer, so changing it changes the stored
  // format.
  StreamFlag(fields, Enabled);
  fields.Value(Equation);
  fields.Value(SourceFactor);
  fields.Value(DestinationFactor);
  fields.Value(SourceAlphaFactor);
  fields.Value(DestinationAlphaFactor);
  fields.Value(ConstantColor);
  fields.Value(ConstantAlpha);
}

void BlendingState::Load(SceneStream& stream, LinkRecord& record) {
  RenderState::Load(stream, record);
  FieldReader fields(stream, record);
  StreamFields(fields);
}

void BlendingState::Save(SceneStream& stream) {
  RenderState::Save(stream);
  FieldWriter fields(stream);
  StreamFields(fields);
}

int32_t BlendingState::GetDiskSize() const {
  return RenderState::GetDiskSize() + FieldSizer::Of(*this);
}

int32_t BlendingState::GetMemorySize() const {
  return static_cast<int32_t>(sizeof(BlendingState)) + NameMemorySize();
}

std::unique_ptr<TextTree> BlendingState::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<BlendingState>, TYPE);
  std::vector<OwnedText> lines;
  lines.push_back(FormatBool(Enabled != 0, "enabled ="));
  lines.push_back(FormatEnum(Equation, kEquationNames, kEquationNamesCount, "equation ="));
  // The display order (source, source alpha, destination, destination alpha) differs from the
  // stream order and affects only the printout.
  lines.push_back(FormatEnum(SourceFactor, BLEND_FACTOR_NAMES, BLEND_FACTOR_COUNT, "src func ="));
  lines.push_back(FormatEnum(SourceAlphaFactor, BLEND_FACTOR_NAMES, BLEND_FACTOR_COUNT,
                             "src alpha func ="));
  // SRC_ALPHA_SATURATE is a source factor only: a destination holding it prints no line.
  lines.push_back(FormatEnum(DestinationFactor, BLEND_FACTOR_NAMES, DESTINATION_BLEND_FACTOR_COUNT,
                             "dst func ="));
  lines.push_back(FormatEnum(DestinationAlphaFactor, BLEND_FACTOR_NAMES,
                             DESTINATION_BLEND_FACTOR_COUNT, "dst alpha func ="));
  lines.push_back(FormatColor(ConstantColor, "color ="));
  lines.push_back(FormatFloat("alpha =", ConstantAlpha));
  return BuildStateTree(TYPE, std::move(lines), 0);
}

}  // namespace zel
