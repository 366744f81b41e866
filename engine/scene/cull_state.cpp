/*
 * Defines the face-culling render state. It registers a stream factory, creates a default object
 * during static initialisation and enters it in DefaultRenderStates, and streams three fields
 * after the RenderState base fields. The constructor exposes each field under a numeric key so
 * controllers can write it. Load, Save and GetDiskSize all go through the one StreamFields
 * template, so the field order is defined in a single place. The text tree shows the two
 * enumerations by name, using the tables below.
 */
#include "engine/scene/cull_state.h"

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

// Indexed by the FrontFaceMode value; the count goes to FormatEnum with the table, so it knows the
// table's bounds for a stored value outside 0..1.
const char* const kFrontFaceNames[] = {"CCW", "CW"};
constexpr int32_t kFrontFaceNamesCount = 2;
const char* const kCullFaceNames[] = {"FRONT", "BACK"};
constexpr int32_t kCullFaceNamesCount = 2;

}  // namespace

const TypeRecord CullState::TYPE("CullState", &RenderState::TYPE);

Pointer<CullState> CullState::s_default;

namespace {
// The default object is made here and dropped by an exit step that runs before the holder
// itself is destroyed.
[[maybe_unused]] const int32_t g_default_type = CullState::CreateDefault();
}  // namespace

bool CullState::RegisterStreamFactory() {
  FactoryMap::Register("ZelCullState",
                       FactoryEntry{&CreateFromStreamOf<CullState>, &CreateNothing});
  return false;
}

int32_t CullState::CreateDefault() {
  s_default = new CullState();
  const int32_t type = s_default->GetStateType();
  // The table holds the same object without a count; s_default is what keeps it alive.
  DefaultRenderStates[type] = s_default.Get();
  // The table slot is cleared before the default is released, so nothing at exit finds a pointer
  // to a freed object.
  std::atexit([] {
    DefaultRenderStates[CULL] = nullptr;
    s_default = nullptr;
  });
  return type;
}

CullState::CullState() {
  // Each key is bound to the member's address, so a write through the key changes the field
  // directly and the member must stay where it is.
  AddKeyedValue(1274, &Enabled);
  AddKeyedValue(1275, &FrontFace);
  AddKeyedValue(1276, &CullFace);
}

CullState::~CullState() = default;

const TypeRecord& CullState::GetTypeRecord() const { return TYPE; }

int32_t CullState::GetStateType() const { return CULL; }

template <class Fields>
void CullState::StreamFields(Fields& fields) {
  // This order is the disk order; Load, Save and the size count all follow it, so reordering
  // breaks stored scenes. The two enumerations are streamed as plain int32 values.
  StreamFlag(fields, Enabled);
  fields.Value(FrontFace);
  fields.Value(CullFace);
}

void CullState::Load(SceneStream& stream, LinkRecord& record) {
  RenderState::Load(stream, record);
  FieldReader fields(stream, record);
  StreamFields(fields);
}

void CullState::Save(SceneStream& stream) {
  RenderState::Save(stream);
  FieldWriter fields(stream);
  StreamFields(fields);
}

int32_t CullState::GetDiskSize() const {
  return RenderState::GetDiskSize() + FieldSizer::Of(*this);
}

int32_t CullState::GetMemorySize() const {
  // The object's own size plus the storage of its name.
  return static_cast<int32_t>(sizeof(CullState)) + NameMemorySize();
}

std::unique_ptr<TextTree> CullState::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<CullState>, TYPE);
  std::vector<OwnedText> lines;
  lines.push_back(FormatBool(Enabled != 0, "enabled ="));
  lines.push_back(FormatEnum(FrontFace, kFrontFaceNames, kFrontFaceNamesCount, "front face ="));
  lines.push_back(FormatEnum(CullFace, kCullFaceNames, kCullFaceNamesCount, "cull face ="));
  return BuildStateTree(TYPE, std::move(lines), 0);
}

}  // namespace zel
