/*
 * A geometry whose control points (the base vertex, colour and texture containers) feed a list of
 * patches. SetLevel checks the summed counts, remakes the inner TriMesh at that size and lets each
 * patch tessellate into it in list order. Drawing, render state, the world bound and picking all
 * go through that inner mesh, which takes this object's transforms in UpdateWorldState. Streams
 * carry the patch ids and the inner mesh id; Load collects them and Link resolves them in the same
 * order, so Link must follow Load.
 */
#include "engine/surfaces/bezier_mesh.h"

#include <algorithm>
#include <limits>

#include "engine/foundation/bounding_sphere.h"
#include "engine/foundation/factory_map.h"
#include "engine/foundation/link_record.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/surfaces/bezier_mesh_pick_hit.h"

namespace zel {

namespace {

// Streams of version 1.01 and older carry three unused values after the patch quantity.
constexpr int32_t kLastVersionWithUnusedValues = 101;
// Memory of the mesh's own fields, besides 4 bytes a patch.
constexpr int32_t kOwnMemorySize = 16;

// A null container and an empty one both count as absent.
template <class Container>
bool HasElements(const Container* container) {
  return container && !container->IsEmpty();
}

}  // namespace

const TypeRecord BezierMesh::TYPE("BezierMesh", &Geometry::TYPE);

bool BezierMesh::RegisterStreamFactory() {
  FactoryMap::Register("ZelBezierMesh", FactoryEntry{&CreateFromStreamOf<BezierMesh>, &CreateNothing});
  return false;
}

BezierMesh::BezierMesh() = default;

BezierMesh::BezierMesh(int32_t vertex_quantity, SmartVector3fDataContainer* positions,
                       bool normals, SmartColorRGBDataContainer* colors,
                       SmartVector2fDataContainer* texture_coordinates,
                       std::vector<Pointer<BezierPatch>> patches)
    : Geometry(vertex_quantity, positions, new SmartVector3fDataContainer(), colors,
               texture_coordinates, new SmartVector2fDataContainer(),
               new SmartVector2fDataContainer(), new SmartVector2fDataContainer(),
               new SmartVector2fDataContainer(), nullptr, nullptr, nullptr, nullptr),
      m_patches(std::move(patches)) {
  // Sized for level 0 here; SetLevel sizes the containers it tessellates into.
  auto* mesh_normals = new SmartVector3fDataContainer(normals ? 1 : 0);
  // An attribute is carried only when it is given non-empty. The size 1 rather than 0 marks it as
  // present, because SetLevel remakes only the inner containers that HasElements finds filled.
  auto* mesh_colors = new SmartColorRGBDataContainer(HasElements(colors) ? 1 : 0);
  auto* mesh_texture = new SmartVector2fDataContainer(HasElements(texture_coordinates) ? 1 : 0);
  m_mesh = new TriMesh(0, new SmartVector3fDataContainer(), mesh_normals, mesh_colors,
                       mesh_texture, 0, new SmartIntDataContainer(),
                       new SmartVector2fDataContainer(), new SmartVector2fDataContainer(),
                       new SmartVector2fDataContainer(), new SmartVector2fDataContainer(),
                       nullptr, nullptr, new SmartIntDataContainer());
  // Fills the inner mesh once the flags above are in place.
  SetLevel(0);
}

BezierMesh::~BezierMesh() {
  for (Pointer<BezierPatch>& patch : m_patches) patch = nullptr;
  m_patches.clear();
  m_mesh = nullptr;
}

const TypeRecord& BezierMesh::GetTypeRecord() const { return TYPE; }

// Out-of-range indices answer null, and so does a slot Load sized but Link has not yet filled.
BezierPatch* BezierMesh::GetPatch(int32_t i) const {
  return i >= 0 && i < GetPatchQuantity() ? m_patches[static_cast<size_t>(i)].Get() : nullptr;
}

bool BezierMesh::SetLevel(int32_t level) {
  // Counts are summed in 64 bits across the patches, and null slots are skipped. A patch that
  // answers 0 vertices at this level refuses the whole level. Every check runs before m_level or
  // the inner mesh changes, so a refused level leaves both as they were. For example, two
  // cylinders at level 2 with cylinder level 1 give 30 vertices and 32 triangles.
  if (level < 0 || level > BezierPatch::MAX_LEVEL) return false;
  int64_t vertices = 0;
  int64_t triangles = 0;
  for (const Pointer<BezierPatch>& patch : m_patches) {
    if (!patch) continue;
    const int32_t v = patch->GetVertexQuantity(level);
    if (v == 0) return false;
    vertices += v;
    triangles += patch->GetTriangleQuantity(level);
  }
  if (!BezierPatch::CountsFit(vertices, triangles)) return false;
  m_level = level;
  TriMesh* mesh = m_mesh.Get();
  // Without an inner mesh only the level is stored.
  if (!mesh) return true;

  // Only the attributes the inner mesh carries are made again, at the new size.
  const int32_t v = static_cast<int32_t>(vertices);
  const int32_t t = static_cast<int32_t>(triangles);
  // Presence is read from the old containers before they are replaced. When the total is 0 the
  // remade containers are empty, and later calls then treat those attributes as absent.
  const bool has_normals = HasElements(mesh->GetNormalContainer());
  const bool has_colors = HasElements(mesh->GetColorContainer());
  const bool has_texture = HasElements(mesh->GetTextureContainer(0));
  mesh->SetVertexQuantity(v);
  mesh->SetVertexContainer(new SmartVector3fDataContainer(v));
  if (has_normals) mesh->SetNormalContainer(new SmartVector3fDataContainer(v));
  if (has_colors) mesh->SetColorContainer(new SmartColorRGBDataContainer(v));
  if (has_texture) mesh->SetTextureContainer(0, new SmartVector2fDataContainer(v));
  mesh->SetPrimitiveType(TriMesh::TRIANGLES);
  mesh->SetTriangleQuantity(t);
  // Three indices per triangle: 32 triangles need 96 entries.
  mesh->SetIndexContainer(new SmartIntDataContainer(3 * t));

  // Every given control array must hold the points the patches name.
  SmartVector3fDataContainer* control_positions = GetVertexContainer();
  SmartColorRGBDataContainer* control_colors = GetColorContainer();
  SmartVector2fDataContainer* control_texture = GetTextureContainer(0);
  const Vector3f* positions = HasElements(control_positions) ? control_positions->At(0) : nullptr;
  const ColorRGB* colors = HasElements(control_colors) ? control_colors->At(0) : nullptr;
  const Vector2f* texture = HasElements(control_texture) ? control_texture->At(0) : nullptr;
  // The count of control points that every given array holds: the smallest of the declared vertex
  // quantity and each present container's size, or 0 when there are no positions. For example, 10
  // vertices, 10 positions and 8 colours give 8.
  int32_t quantity = positions ? std::min(GetVertexQuantity(), control_positions->GetQuantity()) : 0;
  if (colors) quantity = std::min(quantity, control_colors->GetQuantity());
  if (texture) quantity = std::min(quantity, control_texture->GetQuantity());

  // Both offsets start at 0 and are handed to each patch in list order; this loop itself never
  // advances them.
  int32_t vertex_offset = 0;
  int32_t triangle_offset = 0;
  for (const Pointer<BezierPatch>& patch : m_patches) {
    if (patch) {
      patch->Tessellate(level, positions, colors, texture, quantity, *mesh, vertex_offset,
                        triangle_offset);
    }
  }
  // The model bound is fitted only after every patch has written its vertices.
  mesh->FitModelBound();
  return true;
}

void BezierMesh::Load(SceneStream& stream, LinkRecord& record) {
  Geometry::Load(stream, record);
  // The field order must match Save: the patch count, then the level, then the ids. Streams of
  // version 1.01 or older carry three ignored values in between.
  const int32_t count = stream.ReadInt32();
  if (stream.GetVersion().GetValue() <= kLastVersionWithUnusedValues) {
    for (int i = 0; i < 3; ++i) stream.ReadInt32();
  }
  // The level is stored as read, without tessellating; callers need SetLevel to refill the inner
  // mesh.
  m_level = stream.ReadInt32();
  m_patches.clear();
  // The ids follow; a count the stream cannot hold fails it and leaves no patches.
  if (!stream.CheckCount(count, 4)) return;
  // The slots stay null until Link resolves the ids in the order AddId recorded them: one per
  // patch, then the inner mesh.
  m_patches.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) record.AddId(stream.ReadInt32());
  record.AddId(stream.ReadInt32());
}

void BezierMesh::Link(SceneStream& stream, LinkRecord& record) {
  Geometry::Link(stream, record);
  for (Pointer<BezierPatch>& patch : m_patches) {
    // NextId consumes the ids in the order Load added them, so the patches come first and the mesh
    // last.
    Object* found = stream.ResolveId(static_cast<uint32_t>(record.NextId()));
    patch = static_cast<BezierPatch*>(Object::CastTo(found, BezierPatch::TYPE));
  }
  Object* mesh = stream.ResolveId(static_cast<uint32_t>(record.NextId()));
  m_mesh = static_cast<TriMesh*>(Object::CastTo(mesh, TriMesh::TYPE));
}

bool BezierMesh::Register(SceneStream& stream) {
  // The patches and the inner mesh are registered only when the base registration answers true.
  if (!Geometry::Register(stream)) return false;
  for (const Pointer<BezierPatch>& patch : m_patches) {
    if (patch) patch->Register(stream);
  }
  if (m_mesh) m_mesh->Register(stream);
  return true;
}

void BezierMesh::Save(SceneStream& stream) {
  Geometry::Save(stream);
  // No unused values are written, so Load skips them only for old stream versions.
  stream.WriteInt32(GetPatchQuantity());
  stream.WriteInt32(m_level);
  for (const Pointer<BezierPatch>& patch : m_patches) {
    stream.WriteUInt32(stream.GetStoredId(patch.Get()));
  }
  stream.WriteUInt32(stream.GetStoredId(m_mesh.Get()));
}

int32_t BezierMesh::GetDiskSize() const {
  // 12 bytes for the count, the level and the inner mesh id, plus 4 for each patch id; 5 patches
  // add 32.
  return Geometry::GetDiskSize() + 12 + 4 * GetPatchQuantity();
}

int32_t BezierMesh::GetMemorySize() const {
  return Geometry::GetMemorySize() + kOwnMemorySize + 4 * GetPatchQuantity();
}

std::unique_ptr<TextTree> BezierMesh::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<BezierMesh>, TYPE);
  // Three text lines and three children: the Geometry part, the collapsed inner mesh and a node
  // listing the patches. A null patch leaves its child slot unset.
  auto tree = std::make_unique<TextTree>(3, 0, 3, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetString(1, FormatInt(GetPatchQuantity(), "patch quantity ="));
  tree->SetString(2, FormatInt(m_level, "tessellation level ="));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Geometry>, Geometry::TYPE));
  if (m_mesh) tree->SetChild(1, m_mesh->BuildTextTree(false));
  auto patches = std::make_unique<TextTree>(1, 0, GetPatchQuantity(), 0);
  patches->SetString(0, CopyText("patches"));
  for (int32_t i = 0; i < GetPatchQuantity(); ++i) {
    if (BezierPatch* patch = GetPatch(i)) patches->SetChild(i, patch->BuildTextTree(false));
  }
  tree->SetChild(2, std::move(patches));
  return tree;
}

Object* BezierMesh::FindByName(const char* name) {
  // The search runs over the base first, then the patches in order, then the inner mesh; the first
  // match wins.
  if (Object* found = Spatial::FindByName(name)) return found;
  for (const Pointer<BezierPatch>& patch : m_patches) {
    if (!patch) continue;
    if (Object* found = patch->FindByName(name)) return found;
  }
  return m_mesh ? m_mesh->FindByName(name) : nullptr;
}

void BezierMesh::FindAllByName(const char* name, std::vector<Object*>& found) {
  Spatial::FindAllByName(name, found);
  for (const Pointer<BezierPatch>& patch : m_patches) {
    if (patch) patch->FindAllByName(name, found);
  }
  if (m_mesh) m_mesh->FindAllByName(name, found);
}

void BezierMesh::Pick(const Vector3f& origin, const Vector3f& direction,
                      std::vector<std::unique_ptr<PickHit>>& hits) {
  TriMesh* mesh = m_mesh.Get();
  // The cheap test against the world bounding sphere runs before any triangle is checked.
  if (!mesh || !TestRaySphere(GetWorldBound(), direction, origin)) return;
  SmartVector3fDataContainer* vertices = mesh->GetVertexContainer();
  SmartIntDataContainer* indices = mesh->GetIndexContainer();
  if (!HasElements(vertices) || !HasElements(indices)) return;
  // The triangles are where they are drawn: under the render transform, which may scale each
  // axis differently.
  Vector3f model_origin, model_direction;
  if (!GetModelRay(origin, direction, model_origin, model_direction)) return;
  // Indices are checked against the smaller of the declared vertex count and the container size.
  const int32_t vertex_count = std::min(mesh->GetVertexQuantity(), vertices->GetQuantity());
  const int32_t index_count = indices->GetQuantity();
  int32_t entry = 0;
  // The index data is walked in patch order, the same order SetLevel tessellates in, and null
  // patches are skipped there as here. So entry reaches the triangles of patch p right after those
  // of the patches before it. If m_level was loaded without SetLevel, the checks below end the
  // walk.
  for (int32_t p = 0; p < GetPatchQuantity(); ++p) {
    BezierPatch* patch = GetPatch(p);
    if (!patch) continue;
    const int32_t triangles = patch->GetTriangleQuantity(m_level);
    for (int32_t i = 0; i < triangles; ++i, entry += 3) {
      // Index data shorter than the patches say, or a corner outside the vertices, ends the
      // test; hits found so far stay.
      if (index_count - entry < 3) return;
      const int32_t* c = indices->At(entry);
      for (int k = 0; k < 3; ++k) {
        if (c[k] < 0 || c[k] >= vertex_count) return;
      }
      float t = 0.0f, b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
      if (TriMesh::TestRayTriangle(model_origin, model_direction, *vertices->At(c[0]),
                                   *vertices->At(c[1]), *vertices->At(c[2]), t, b0, b1, b2)) {
        // Each hit records the patch number, the triangle number within that patch, the ray
        // parameter and the barycentric weights.
        hits.push_back(std::make_unique<BezierMeshPickHit>(this, t, p, i, b0, b1, b2));
      }
    }
  }
}

void BezierMesh::Draw(Renderer& renderer) {
  if (m_mesh) m_mesh->Draw(renderer);
}

void BezierMesh::UpdateWorldState(float time) {
  Geometry::UpdateWorldState(time);
  TriMesh* mesh = m_mesh.Get();
  if (!mesh) return;
  // The offsets are copied before the render transform is composed below, so the composition sees
  // this object's placement.
  mesh->SetWorldRotate(GetWorldRotate());
  mesh->SetWorldTranslate(GetWorldTranslate());
  mesh->SetWorldScale(GetWorldScale());
  mesh->SetOffsetRotate(GetOffsetRotate());
  mesh->SetOffsetTranslate(GetOffsetTranslate());
  mesh->SetOffsetScale(GetOffsetScale());
  mesh->SetOffsetScaleRotate(GetOffsetScaleRotate());
  // The inner mesh is no node of the graph, so nothing composes its frame: it takes this
  // object's world transform and, with the same offset placement, the same render transform,
  // through the setters Spatial keeps for its subclasses.
  void (Spatial::*set_world)(const Matrix4f&) = &BezierMesh::SetWorldTransform;
  void (Spatial::*compose_render)() = &BezierMesh::ComposeRenderTransform;
  // Going through BezierMesh gives a member pointer that converts to a pointer to a Spatial
  // member. The protected setters can then be called on the inner mesh through a Spatial pointer,
  // which naming them directly on another object would not allow.
  Spatial* inner = mesh;
  (inner->*set_world)(GetWorldTransform());
  (inner->*compose_render)();
}

void BezierMesh::UpdateWorldBound() {
  // The inner mesh takes this object's bound as computed by the base, not one of its own.
  Geometry::UpdateWorldBound();
  if (m_mesh) m_mesh->SetWorldBound(GetWorldBound());
}

void BezierMesh::UpdateRenderState(RenderStateStack& stack) {
  if (m_mesh) m_mesh->UpdateRenderState(stack);
}

// Leaves everything as it is; any normals come from the patch tessellation in SetLevel.
void BezierMesh::ComputeNormals() {}

}  // namespace zel
