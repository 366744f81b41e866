/*
 * Defines a render state for polygon depth offset with three enable flags and a scale and bias. A
 * default object is made at start-up, entered under its state type in the shared default-state
 * table and released at exit. The constructor ties every field to a key so track controllers can
 * write it, while one field template fixes the stream layout shared by Load, Save and the disk
 * size.
 */
#include "engine/scene/polygon_offset_state.h"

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

const TypeRecord PolygonOffsetState::TYPE("PolygonOffsetState", &RenderState::TYPE);

// Keeps the default object alive while the table holds only a raw pointer to it.
Pointer<PolygonOffsetState> PolygonOffsetState::s_default;

namespace {
// The default object is made here and dropped by an exit step that runs before the holder
// itself is destroyed.
[[maybe_unused]] const int32_t g_default_type = PolygonOffsetState::CreateDefault();
}  // namespace

bool PolygonOffsetState::RegisterStreamFactory() {
  FactoryMap::Register("ZelPolygonOffsetState",
                       FactoryEntry{&CreateFromStreamOf<PolygonOffsetState>, &CreateNothing});
  return false;
}

// s_default must be set before the table entry, since the table slot does not hold the object.
int32_t PolygonOffsetState::CreateDefault() {
  s_default = new PolygonOffsetState();
  const int32_t type = s_default->GetStateType();
  DefaultRenderStates[type] = s_default.Get();
  std::atexit([] {
    // The slot is cleared before the holder lets go, so the table never points at a released
    // object.
    DefaultRenderStates[POLYGON_OFFSET] = nullptr;
    s_default = nullptr;
  });
  return type;
}

PolygonOffsetState::PolygonOffsetState() {
  // Each field's address is entered under its key, so the object must stay at this address once
  // built.
  AddKeyedValue(1424, &FillEnabled);
  AddKeyedValue(1425, &LineEnabled);
  AddKeyedValue(1426, &PointEnabled);
  AddKeyedValue(1427, &Scale);
  AddKeyedValue(1428, &Bias);
}

PolygonOffsetState::~PolygonOffsetState() = default;

const TypeRecord& PolygonOffsetState::GetTypeRecord() const { return TYPE; }

int32_t PolygonOffsetState::GetStateType() const { return POLYGON_OFFSET; }

// Flags go through StreamFlag, floats as plain values; this order is the record layout.
template <class Fields>
void PolygonOffsetState::StreamFields(Fields& fields) {
  StreamFlag(fields, FillEnabled);
  StreamFlag(fields, LineEnabled);
  StreamFlag(fields, PointEnabled);
  fields.Value(Scale);
  fields.Value(Bias);
}

void PolygonOffsetState::Load(SceneStream& stream, LinkRecord& record) {
  RenderState::Load(stream, record);
  FieldReader fields(stream, record);
  StreamFields(fields);
}

void PolygonOffsetState::Save(SceneStream& stream) {
  RenderState::Save(stream);
  FieldWriter fields(stream);
  StreamFields(fields);
}

int32_t PolygonOffsetState::GetDiskSize() const {
  return RenderState::GetDiskSize() + FieldSizer::Of(*this);
}

int32_t PolygonOffsetState::GetMemorySize() const {
  // The object's own size plus its name's storage.
  return static_cast<int32_t>(sizeof(PolygonOffsetState)) + NameMemorySize();
}

std::unique_ptr<TextTree> PolygonOffsetState::BuildTextTree(bool expanded) {
  if (!expanded)
    return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<PolygonOffsetState>, TYPE);
  std::vector<OwnedText> lines;
  // A flag of any non-zero byte shows as enabled.
  lines.push_back(FormatBool(FillEnabled != 0, "fill enabled ="));
  lines.push_back(FormatBool(LineEnabled != 0, "line enabled ="));
  lines.push_back(FormatBool(PointEnabled != 0, "point enabled ="));
  lines.push_back(FormatFloat("scale =", Scale));
  lines.push_back(FormatFloat("bias =", Bias));
  return BuildStateTree(TYPE, std::move(lines), 0);
}

}  // namespace zel
