/*
 * Builds a mesh whose level of detail shrinks one edge collapse at a time. The constructor either
 * takes given ClodLevelRecords or runs ClodMeshBuilder, which reorders the vertex and index
 * containers in place and produces the records; record 0 is full detail. Load and Save carry the
 * current record, the target and every record's positions. At each Draw, SelectLevelOfDetail walks
 * from the current record to the target. Moving up writes a record's kept vertex into its index
 * positions, and moving down writes the removed vertex back. The vertex and triangle quantities
 * are then set, clamped to what the containers hold.
 */
#include "engine/surfaces/clod_mesh.h"

#include <algorithm>
#include <utility>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/link_record.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/smart_typed_data_container.h"
#include "engine/surfaces/clod_mesh_builder.h"

namespace zel {

namespace {

// Current record, target record and record count.
constexpr int32_t kOwnDiskSize = 12;
constexpr int32_t kOwnMemorySize = 16;
// A record's five stored ints, and in memory its six 4-byte fields.
constexpr int32_t kRecordDiskSize = 20;
constexpr int32_t kRecordMemorySize = 24;

// The builder's in-place access to a container's elements, taken without counting a change:
// the constructor marks each container the builder rewrote once it is done.
template <class Element>
Element* ArrayOf(SmartTypedDataContainer<Element>* container, int32_t needed) {
  // A null result stands for a missing or too short container or a non-positive need; with zero
  // triangles the index pointer is null even when the container exists.
  return container != nullptr && container->GetQuantity() >= needed && needed > 0
             ? static_cast<Element*>(container->GetData())
             : nullptr;
}

}  // namespace

const TypeRecord ClodMesh::TYPE("ClodMesh", &TriMesh::TYPE);

bool ClodMesh::RegisterStreamFactory() {
  FactoryMap::Register("ZelClodMesh", FactoryEntry{&CreateFromStreamOf<ClodMesh>, &CreateNothing});
  return false;
}

ClodMesh::ClodMesh() = default;

ClodMesh::ClodMesh(int32_t vertex_quantity, SmartVector3fDataContainer* vertices,
                   SmartVector3fDataContainer* normals, SmartColorRGBDataContainer* colors,
                   SmartVector2fDataContainer* texture0, int32_t triangle_quantity,
                   SmartIntDataContainer* indices, std::vector<ClodLevelRecord> records)
    : TriMesh(vertex_quantity, vertices, normals, colors, texture0, triangle_quantity, indices,
              new SmartVector2fDataContainer(), new SmartVector2fDataContainer(),
              new SmartVector2fDataContainer(), new SmartVector2fDataContainer(), nullptr,
              nullptr, new SmartIntDataContainer()) {
  // Given records are trusted to match the containers' current order; the builder runs only when
  // none are given.
  if (!records.empty()) {
    m_records = std::move(records);
  } else {
    Vector3f* positions = ArrayOf(vertices, vertex_quantity);
    int32_t* index_array = ArrayOf(indices, 3 * triangle_quantity);
    // Positions are required; an index array may be absent only when there are no triangles.
    if (positions != nullptr && (index_array != nullptr || triangle_quantity <= 0)) {
      Vector3f* normal_array = ArrayOf(normals, vertex_quantity);
      ColorRGB* color_array = ArrayOf(colors, vertex_quantity);
      Vector2f* texture_array = ArrayOf(texture0, vertex_quantity);
      // The builder clears m_records and fills it, at least with record 0.
      ClodMeshBuilder builder(vertex_quantity, positions, normal_array, color_array,
                              texture_array, triangle_quantity, index_array, m_records);
      // The builder reordered these arrays through their element pointers: a buffer object
      // made from them before holds the old order until it is filled again.
      vertices->MarkChanged();
      // Only containers whose arrays the builder received are marked; a null array was not
      // touched.
      if (normal_array != nullptr) normals->MarkChanged();
      if (color_array != nullptr) colors->MarkChanged();
      if (texture_array != nullptr) texture0->MarkChanged();
      if (index_array != nullptr) indices->MarkChanged();
    } else {
      // Containers too short for the quantities cannot be simplified: full detail only.
      m_records.resize(1);
      // Record 0 alone, with no kept or removed vertex, leaves the mesh fixed at its given
      // quantities.
      m_records[0].vertex_quantity = vertex_quantity;
      m_records[0].triangle_quantity = triangle_quantity;
    }
  }
  // Fitted after the builder has run, so it sees the reordered positions.
  FitModelBound();
}

ClodMesh::~ClodMesh() = default;

const TypeRecord& ClodMesh::GetTypeRecord() const { return TYPE; }

void ClodMesh::Load(SceneStream& stream, LinkRecord& record) {
  TriMesh::Load(stream, record);
  m_current_record = stream.ReadInt32();
  m_target_record = stream.ReadInt32();
  const int32_t count = stream.ReadInt32();
  m_records.clear();
  // When the stream refuses the count against 20 bytes per record, the records stay empty and only
  // the current and target checks below run.
  if (!stream.CheckCount(count, kRecordDiskSize)) return;
  m_records.resize(static_cast<size_t>(count));
  for (ClodLevelRecord& r : m_records) {
    r.kept_vertex = stream.ReadInt32();
    r.removed_vertex = stream.ReadInt32();
    r.vertex_quantity = stream.ReadInt32();
    r.triangle_quantity = stream.ReadInt32();
    const int32_t positions = stream.ReadInt32();
    // A zero or negative position count leaves that record's positions empty.
    if (positions <= 0) continue;
    // A refused position count stops reading; the remaining records keep their defaults.
    if (!stream.CheckCount(positions, 4)) break;
    r.positions.resize(static_cast<size_t>(positions));
    stream.ReadInt32s(r.positions.data(), positions);
  }
  // With no records last is 0, so only current and target 0 pass.
  const int32_t last = std::max(count - 1, 0);
  if (m_current_record < 0 || m_current_record > last || m_target_record < 0 ||
      m_target_record > last) {
    stream.Fail();
  }
}

void ClodMesh::Save(SceneStream& stream) {
  TriMesh::Save(stream);
  stream.WriteInt32(m_current_record);
  stream.WriteInt32(m_target_record);
  // The write order matches Load: the three header ints, then five ints and the positions per
  // record.
  stream.WriteInt32(GetRecordCount());
  for (const ClodLevelRecord& r : m_records) {
    stream.WriteInt32(r.kept_vertex);
    stream.WriteInt32(r.removed_vertex);
    stream.WriteInt32(r.vertex_quantity);
    stream.WriteInt32(r.triangle_quantity);
    stream.WriteInt32(static_cast<int32_t>(r.positions.size()));
    for (int32_t p : r.positions) stream.WriteInt32(p);
  }
}

int32_t ClodMesh::GetDiskSize() const {
  int32_t size = TriMesh::GetDiskSize() + kOwnDiskSize;
  for (const ClodLevelRecord& r : m_records) {
    // Example: records with 0 and 3 positions add 20 + (20 + 12) = 52 bytes to the base size plus
    // 12.
    size += kRecordDiskSize + 4 * static_cast<int32_t>(r.positions.size());
  }
  return size;
}

int32_t ClodMesh::GetMemorySize() const {
  int32_t size = TriMesh::GetMemorySize() + kOwnMemorySize;
  for (const ClodLevelRecord& r : m_records) {
    size += kRecordMemorySize + 4 * static_cast<int32_t>(r.positions.size());
  }
  return size;
}

std::unique_ptr<TextTree> ClodMesh::BuildTextTree(bool expanded) {
  // Collapsed: a tree built later on demand; expanded: a header line with the triangle mesh part
  // as one collapsed child.
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<ClodMesh>, TYPE);
  auto tree = std::make_unique<TextTree>(1, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<TriMesh>, TriMesh::TYPE));
  return tree;
}

int32_t ClodMesh::GetTargetRecord() { return m_target_record; }

void ClodMesh::WriteRecordPositions(const ClodLevelRecord& record, int32_t value) {
  SmartIntDataContainer* indices = GetIndexContainer();
  if (indices == nullptr) return;
  // Each recorded entry gets the same value: the kept vertex to apply the collapse, or the removed
  // vertex to undo it.
  for (int32_t position : record.positions) indices->Set(position, value);
}

void ClodMesh::SetQuantitiesFrom(const ClodLevelRecord& record) {
  const SmartVector3fDataContainer* vertices = GetVertexContainer();
  const SmartIntDataContainer* indices = GetIndexContainer();
  const int32_t vertex_room = vertices ? vertices->GetQuantity() : 0;
  // Room is counted in whole triangles: 240 ints give 80, so a record asking for 100 sets 80.
  const int32_t triangle_room = indices ? indices->GetQuantity() / 3 : 0;
  SetVertexQuantity(std::clamp(record.vertex_quantity, 0, vertex_room));
  SetTriangleQuantity(std::clamp(record.triangle_quantity, 0, triangle_room));
}

void ClodMesh::SelectLevelOfDetail() {
  const int32_t last = GetRecordCount() - 1;
  if (last < 0) return;
  // Example: with 5 records a target of 9 becomes 4 and a target of -1 becomes 0.
  const int32_t target = std::clamp(GetTargetRecord(), 0, last);
  m_current_record = std::clamp(m_current_record, 0, last);
  const int32_t start = m_current_record;
  // Record n holds the step from n - 1 to n, so moving up applies the record after the increment;
  // from 2 to 4 records 3 and 4 are applied.
  while (m_current_record < target) {
    const ClodLevelRecord& r = m_records[static_cast<size_t>(++m_current_record)];
    WriteRecordPositions(r, r.kept_vertex);
  }
  // Moving down undoes the record at the current level before the decrement; from 4 to 2 records 4
  // and 3 are undone, and record 0 is never written.
  while (m_current_record > target) {
    const ClodLevelRecord& r = m_records[static_cast<size_t>(m_current_record--)];
    WriteRecordPositions(r, r.removed_vertex);
  }
  // Quantities change only when the level moved, and then come from the record reached.
  if (m_current_record != start) SetQuantitiesFrom(m_records[static_cast<size_t>(m_current_record)]);
}

void ClodMesh::Draw(Renderer& renderer) {
  // The level is selected before drawing, so a changed target takes effect on the next draw.
  SelectLevelOfDetail();
  TriMesh::Draw(renderer);
}

}  // namespace zel
