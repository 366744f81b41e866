/*
 * Defines a portal: a polygon in its region's model space, an open flag and a non-owning link to
 * the neighbouring region. UpdateWorldData moves the polygon into world space, skipping the work
 * when the transform has not changed since the last update. Draw then builds one culling plane per
 * edge from the eye, draws the neighbour under them and restores the camera's plane count.
 * Streaming writes the vertices, the flag and the link; after a load, the world vertices stay zero
 * until the next update.
 */
#include "engine/scene/portal.h"

#include "engine/foundation/factory_map.h"
#include "engine/foundation/plane.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/camera.h"
#include "engine/scene/convex_region.h"
#include "engine/scene/reference_walk.h"
#include "engine/scene/renderer.h"

namespace zel {

const TypeRecord Portal::TYPE("Portal", &Object::TYPE);

bool Portal::RegisterStreamFactory() {
  FactoryMap::Register("ZelPortal", FactoryEntry{&CreateFromStreamOf<Portal>, &CreateNothing});
  return false;
}

Portal::Portal() = default;

Portal::~Portal() = default;

const TypeRecord& Portal::GetTypeRecord() const { return TYPE; }

template <class Fields>
void Portal::StreamFields(Fields& f) {
  f.Array(m_model_vertices);
  f.Value(m_open);
  f.Link(m_adjacent_region);
}

void Portal::Load(SceneStream& stream, LinkRecord& record) {
  Object::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
  // Any non-zero stored byte becomes 1, so a later save writes 0 or 1.
  m_open = m_open ? 1 : 0;
  m_world_vertices.assign(m_model_vertices.size(), Vector3f());
}

void Portal::Link(SceneStream& stream, LinkRecord& record) {
  Object::Link(stream, record);
  FieldLinker f(stream, record);
  StreamFields(f);
}

bool Portal::Register(SceneStream& stream) {
  // When the base registration returns false, the fields are not walked.
  if (!Object::Register(stream)) return false;
  // Regions behind portals chain as far as a stream likes.
  ReferenceWalk::Registrar f(stream);
  StreamFields(f);
  return true;
}

void Portal::Save(SceneStream& stream) {
  Object::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

int32_t Portal::GetDiskSize() const { return Object::GetDiskSize() + FieldSizer::Of(*this); }

int32_t Portal::GetMemorySize() const {
  return Object::GetMemorySize() + 20 + 24 * GetVertexCount();
}

std::unique_ptr<TextTree> Portal::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Portal>, TYPE);
  auto tree = std::make_unique<TextTree>(1, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Object>, Object::TYPE));
  return tree;
}

void Portal::SetModelVertices(const std::vector<Vector3f>& vertices) {
  m_model_vertices = vertices;
  // Clearing m_world_current forces the next update to recompute even for the same transform.
  m_world_vertices.assign(vertices.size(), Vector3f());
  m_world_current = false;
}

void Portal::UpdateWorldData(const Matrix3f& rotate, const Vector3f& translate, float scale) {
  // A repeated call with an equal rotation, translation and scale returns at once; any change
  // recomputes every vertex.
  if (m_world_current && rotate == m_world_rotate && translate == m_world_translate &&
      scale == m_world_scale) {
    return;
  }
  m_world_current = true;
  m_world_rotate = rotate;
  m_world_translate = translate;
  m_world_scale = scale;
  for (size_t i = 0; i < m_model_vertices.size(); ++i) {
    m_world_vertices[i] = Vector3f::Add(
        Vector3f::Scale(Matrix3f::Transform(rotate, m_model_vertices[i]), scale), translate);
  }
}

void Portal::Draw(Renderer& renderer) {
  // Without an open flag and a neighbour there is nothing to see through.
  if (!m_open || !m_adjacent_region) return;
  Pointer<Camera> camera = renderer.GetCamera();
  if (!camera) return;
  const int32_t count = GetVertexCount();
  if (camera->IsPolygonCulled(count, m_world_vertices.data(), true)) return;

  const Vector3f& eye = camera->GetLocation();
  const int32_t planes_before = camera->GetPlaneQuantity();
  // Edge (previous, i) and the eye fix each side plane: with 4 vertices the edges are (3,0),
  // (0,1), (1,2), (2,3); the vertex winding decides which side of each plane is inside.
  for (int32_t i = 0; i < count; ++i) {
    const int32_t quantity = camera->GetPlaneQuantity();
    // When the camera runs out of room, the cone keeps only the first planes and culls less
    // tightly.
    if (quantity >= Camera::MAX_PLANES) break;
    const Vector3f& previous = m_world_vertices[static_cast<size_t>(i == 0 ? count - 1 : i - 1)];
    camera->SetPlane(quantity, Plane::FromPoints(eye, m_world_vertices[static_cast<size_t>(i)],
                                                 previous));
    camera->SetPlaneQuantity(quantity + 1);
  }
  m_adjacent_region->Draw(renderer);
  // Only the planes this portal stored come off: popping one per vertex would also take planes
  // of the portals that lead here once the camera ran out of room.
  camera->SetPlaneQuantity(planes_before);
}

}  // namespace zel
