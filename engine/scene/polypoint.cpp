/*
 * Defines point-set geometry that streams only its active quantity after the Geometry fields.
 * Loading rebuilds identity indices for every vertex and clamps the active quantity into the
 * vertex range; drawing applies shaders and states, then hands the object to the renderer. Normals
 * are never computed for points.
 */
#include "engine/scene/polypoint.h"

#include <algorithm>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/link_record.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/renderer.h"
#include "engine/scene/stored_vertex_quantity.h"

namespace zel {

namespace {

// Active quantity and the index array.
constexpr int32_t kOwnMemorySize = 8;

}  // namespace

const TypeRecord Polypoint::TYPE("Polypoint", &Geometry::TYPE);

bool Polypoint::RegisterStreamFactory() {
  FactoryMap::Register("ZelPolypoint",
                       FactoryEntry{&CreateFromStreamOf<Polypoint>, &CreateNothing});
  return false;
}

Polypoint::Polypoint() = default;

Polypoint::~Polypoint() = default;

const TypeRecord& Polypoint::GetTypeRecord() const { return TYPE; }

template <class Fields>
void Polypoint::StreamFields(Fields& f) {
  f.Value(m_active_quantity);
}

// Geometry::Load must come first: the vertex quantity it loads sizes the indices and bounds the
// active quantity.
void Polypoint::Load(SceneStream& stream, LinkRecord& record) {
  Geometry::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
  const int32_t quantity = CheckStoredVertexQuantity(stream, GetVertexQuantity());
  m_indices.resize(static_cast<size_t>(quantity));
  // With 5 vertices the indices become 0..4, and a stored active quantity of 7 is cut to 5 below.
  for (int32_t i = 0; i < quantity; ++i) m_indices[static_cast<size_t>(i)] = i;
  // Drawing takes the active quantity as a count of points: never more than there are.
  SetActiveQuantity(m_active_quantity);
}

void Polypoint::Save(SceneStream& stream) {
  Geometry::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

int32_t Polypoint::GetDiskSize() const { return Geometry::GetDiskSize() + FieldSizer::Of(*this); }

int32_t Polypoint::GetMemorySize() const {
  // Counts Spatial's size, its own fields and 4 bytes an index per vertex; a negative vertex
  // quantity counts as 0.
  return Spatial::GetMemorySize() + kOwnMemorySize + 4 * std::max(GetVertexQuantity(), 0);
}

std::unique_ptr<TextTree> Polypoint::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Polypoint>, TYPE);
  auto tree = std::make_unique<TextTree>(2, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetString(1, FormatInt(m_active_quantity, "active = "));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Geometry>, Geometry::TYPE));
  return tree;
}

void Polypoint::Draw(Renderer& renderer) {
  ApplyShadersAndStates(renderer);
  renderer.DrawPolypoint(*this);
}

void Polypoint::ComputeNormals() {}

void Polypoint::SetActiveQuantity(int32_t quantity) {
  // A quantity of -3 becomes 0; with a negative vertex quantity the upper bound is also 0.
  m_active_quantity = std::clamp(quantity, 0, std::max(GetVertexQuantity(), 0));
}

}  // namespace zel
