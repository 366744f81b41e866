/*
 * Skins a geometry's vertices to bones on the CPU. Load reads bone ids and per-bone influence
 * records, Link resolves the ids to spatial objects, and Save writes the same layout: bone count,
 * ids, per-bone counts, then every record. m_bones and m_influences are parallel, one entry per
 * bone. On the first active update the rest positions are copied and influenced vertices marked;
 * each update then rebuilds influenced vertices as weighted sums of offsets projected through
 * their bones' world matrices, the rest through the geometry's render transform, and recomputes
 * normals and bound.
 */
#include "engine/animation/skin_controller.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/link_record.h"
#include "engine/foundation/matrix4f.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/geometry.h"
#include "engine/scene/spatial.h"

namespace zel {

namespace {

// Stored bytes of one influence: vertex index, weight and the three offset floats, 4 bytes each.
constexpr int32_t kRecordDiskSize = 20;

// The point (x, y, z, 1) through the matrix, projected back; the origin when w is 0.
Vector3f ProjectPoint(const Matrix4f& matrix, const Vector3f& point) {
  const float in[4] = {point.X, point.Y, point.Z, 1.0f};
  float out[4];
  Matrix4f::Transform4(matrix, in, out);
  // A zero w would divide by zero, so the origin is returned instead.
  if (out[3] == 0.0f) return Vector3f::ZERO;
  return Vector3f(out[0] / out[3], out[1] / out[3], out[2] / out[3]);
}

// Vertices that can be written: the stored quantity, but never past the container.
int32_t WritableVertexCount(const Geometry& geometry) {
  const SmartVector3fDataContainer* vertices = geometry.GetVertexContainer();
  if (!vertices) return 0;
  // Example: 100 stored vertices in an 80-entry container give 80; a negative quantity gives 0.
  return std::max(0, std::min(geometry.GetVertexQuantity(), vertices->GetQuantity()));
}

}  // namespace

const TypeRecord SkinController::TYPE("SkinController", &Controller::TYPE);

bool SkinController::RegisterStreamFactory() {
  FactoryMap::Register("ZelSkinController",
                       FactoryEntry{&CreateFromStreamOf<SkinController>, &CreateNothing});
  return false;
}

SkinController::SkinController() { m_mode = POSTPROCESS; }

SkinController::~SkinController() = default;

const TypeRecord& SkinController::GetTypeRecord() const { return TYPE; }

Spatial* SkinController::GetBone(int32_t index) const {
  if (index < 0 || index >= GetBoneQuantity()) return nullptr;
  return m_bones[static_cast<size_t>(index)];
}

const std::vector<SkinInfluence>& SkinController::GetInfluences(int32_t index) const {
  // An index outside the bones answers a shared empty list, so callers can loop over the result
  // without a null check.
  static const std::vector<SkinInfluence> kNone;
  if (index < 0 || index >= GetBoneQuantity()) return kNone;
  return m_influences[static_cast<size_t>(index)];
}

void SkinController::AddBone(Spatial* bone, std::vector<SkinInfluence> influences) {
  // Bones and influence lists are pushed together, keeping the two vectors parallel; a null bone
  // is accepted.
  m_bones.push_back(bone);
  m_influences.push_back(std::move(influences));
}

int32_t SkinController::GetRecordQuantity() const {
  size_t total = 0;
  for (const std::vector<SkinInfluence>& records : m_influences) total += records.size();
  return static_cast<int32_t>(total);
}

void SkinController::Load(SceneStream& stream, LinkRecord& record) {
  Controller::Load(stream, record);
  // Cleared first, so a bone count that fails the check leaves the controller with no bones.
  m_bones.clear();
  m_influences.clear();
  const int32_t quantity = stream.ReadInt32();
  // Each bone has at least its id and its count.
  if (!stream.CheckCount(quantity, 8)) return;
  // Ids go to the link record in bone order; Link takes one back per bone slot with NextId, so
  // both loops must keep this order.
  for (int32_t i = 0; i < quantity; ++i) record.AddId(stream.ReadInt32());
  std::vector<int32_t> counts(static_cast<size_t>(quantity));
  // Save writes every bone's count before any record, so the counts are read as one block.
  stream.ReadInt32s(counts.data(), quantity);
  // Bones stay null until Link resolves them.
  m_bones.assign(static_cast<size_t>(quantity), nullptr);
  m_influences.resize(static_cast<size_t>(quantity));
  for (int32_t i = 0; i < quantity; ++i) {
    const int32_t count = counts[static_cast<size_t>(i)];
    // An oversized count stops here: earlier bones keep their records, this and later bones keep
    // empty lists, and m_bones still has every slot, so Link still consumes every id.
    if (!stream.CheckCount(count, kRecordDiskSize)) return;
    std::vector<SkinInfluence>& records = m_influences[static_cast<size_t>(i)];
    records.resize(static_cast<size_t>(count));
    for (SkinInfluence& r : records) {
      r.Vertex = stream.ReadInt32();
      r.Weight = stream.ReadFloat();
      r.Offset.X = stream.ReadFloat();
      r.Offset.Y = stream.ReadFloat();
      r.Offset.Z = stream.ReadFloat();
    }
  }
}

void SkinController::Link(SceneStream& stream, LinkRecord& record) {
  Controller::Link(stream, record);
  // A bone id that names no spatial object leaves the bone empty; its records are not applied.
  for (Spatial*& bone : m_bones) {
    Object* linked = stream.ResolveId(static_cast<uint32_t>(record.NextId()));
    bone = static_cast<Spatial*>(CastTo(linked, Spatial::TYPE));
  }
}

bool SkinController::Register(SceneStream& stream) {
  // Each linked bone is registered after the controller itself; empty slots are skipped.
  if (!Controller::Register(stream)) return false;
  for (Spatial* bone : m_bones) {
    if (bone) bone->Register(stream);
  }
  return true;
}

void SkinController::Save(SceneStream& stream) {
  Controller::Save(stream);
  stream.WriteInt32(GetBoneQuantity());
  // Bone ids in slot order, matching the id loop in Load.
  for (Spatial* bone : m_bones) stream.WriteUInt32(stream.GetStoredId(bone));
  for (const std::vector<SkinInfluence>& records : m_influences) {
    stream.WriteInt32(static_cast<int32_t>(records.size()));
  }
  for (const std::vector<SkinInfluence>& records : m_influences) {
    for (const SkinInfluence& r : records) {
      stream.WriteInt32(r.Vertex);
      stream.WriteFloat(r.Weight);
      stream.WriteFloat(r.Offset.X);
      stream.WriteFloat(r.Offset.Y);
      stream.WriteFloat(r.Offset.Z);
    }
  }
}

std::unique_ptr<TextTree> SkinController::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<SkinController>, TYPE);
  auto tree = std::make_unique<TextTree>(2, 0, 2, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetString(1, FormatInt(GetBoneQuantity(), "bone quantity = "));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Controller>,
                                            Controller::TYPE));
  auto bones = std::make_unique<TextTree>(1 + GetBoneQuantity(), 0, 0, 0);
  bones->SetString(0, CopyText("bones"));
  for (int32_t i = 0; i < GetBoneQuantity(); ++i) {
    const Spatial* bone = m_bones[static_cast<size_t>(i)];
    const int32_t count = static_cast<int32_t>(m_influences[static_cast<size_t>(i)].size());
    // A bone that is unlinked or unnamed is shown by its address.
    if (bone && bone->GetName()) {
      bones->SetString(1 + i,
                       FormatPrintf("<%s> (vertices influenced = %d)", bone->GetName(), count));
    } else {
      bones->SetString(1 + i, FormatPrintf("%p (vertices influenced = %d)",
                                           static_cast<const void*>(bone), count));
    }
  }
  tree->SetChild(1, std::move(bones));
  return tree;
}

int32_t SkinController::GetMemorySize() const {
  // Example: 2 bones, 10 records and the name "skin" give 156 + 16 + 200 + 5 = 377.
  return 156 + 8 * GetBoneQuantity() + kRecordDiskSize * GetRecordQuantity() +
         (GetName() ? static_cast<int32_t>(strlen(GetName())) + 1 : 0);
}

int32_t SkinController::GetDiskSize() const {
  // The 8 per bone matches Save's id and count for each bone, and each record adds its 20 stored
  // bytes.
  return Object::GetDiskSize() + 36 + 8 * GetBoneQuantity() +
         kRecordDiskSize * GetRecordQuantity();
}

// The budget covers one rest position per vertex plus one flag bit per vertex rounded up to bytes:
// 10 vertices need 10 positions and (10 + 7) / 8 = 2 bytes.
bool SkinController::TakeRestState(Geometry& geometry, int32_t vertex_count) {
  // A rest position and a flag a vertex; many controllers may copy one shared vertex array.
  if (!m_memory.Take(static_cast<int64_t>(vertex_count) * static_cast<int64_t>(sizeof(Vector3f)) +
                     (static_cast<int64_t>(vertex_count) + 7) / 8)) {
    return false;
  }
  const Vector3f* vertices = geometry.GetVertices();
  // Rest positions are the vertex positions as they stand at the first active update that has
  // vertices.
  m_rest_positions.assign(vertices, vertices + vertex_count);
  m_influenced.assign(static_cast<size_t>(vertex_count), false);
  for (const std::vector<SkinInfluence>& records : m_influences) {
    for (const SkinInfluence& r : records) {
      // Records whose vertex lies outside the array are skipped here and in Update.
      if (r.Vertex >= 0 && r.Vertex < vertex_count) m_influenced[static_cast<size_t>(r.Vertex)] = true;
    }
  }
  // Marks the state as taken, so Update does not call this again.
  m_ready = true;
  return true;
}

bool SkinController::Update(float) {
  Geometry* geometry = static_cast<Geometry*>(CastTo(GetObject(), Geometry::TYPE));
  // An object that is not a geometry is left alone.
  if (!geometry) return true;
  const int32_t vertex_count = WritableVertexCount(*geometry);
  // Without room for the rest state the geometry stays as stored, under its own matrix.
  if (IsActive() && vertex_count > 0 && !m_ready && !TakeRestState(*geometry, vertex_count)) {
    return true;
  }
  // Set on every update that gets past the rest-state step, including inactive ones and empty
  // geometry, which then return without touching the vertices.
  geometry->SetWorldSpaceData(true);
  if (!IsActive() || vertex_count == 0) return true;

  Vector3f* vertices = geometry->GetVertices();
  // Influenced vertices are accumulated, so all are cleared first. Example: weights 0.5 and 0.5
  // with projected offsets (2, 0, 0) and (0, 2, 0) give (1, 1, 0).
  std::fill(vertices, vertices + vertex_count, Vector3f::ZERO);
  for (size_t b = 0; b < m_bones.size(); ++b) {
    const Spatial* bone = m_bones[b];
    // An unlinked bone adds nothing; a vertex influenced only by such bones still counts as
    // influenced and stays at the origin.
    if (!bone) continue;
    const Matrix4f& world = bone->GetWorldTransform();
    for (const SkinInfluence& r : m_influences[b]) {
      if (r.Vertex < 0 || r.Vertex >= vertex_count) continue;
      const Vector3f q = ProjectPoint(world, r.Offset);
      Vector3f& v = vertices[r.Vertex];
      v = Vector3f::Add(v, Vector3f::Scale(q, r.Weight));
    }
  }
  // The rest state is never retaken, so a vertex array that has since shrunk bounds it.
  const int32_t rest_count = std::min(vertex_count, static_cast<int32_t>(m_rest_positions.size()));
  const Matrix4f& drawing = geometry->GetRenderTransform();
  for (int32_t v = 0; v < rest_count; ++v) {
    if (!m_influenced[static_cast<size_t>(v)]) {
      // The zero fill erased vertices no bone drives, so they are rebuilt from their rest
      // positions through the geometry's render transform.
      vertices[v] = ProjectPoint(drawing, m_rest_positions[static_cast<size_t>(v)]);
    }
  }
  // Normals and the model bound follow the new positions.
  geometry->ComputeNormals();
  geometry->FitModelBound();
  return true;
}

}  // namespace zel
