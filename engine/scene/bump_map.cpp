/*
 * Implements the bump-map node: one field list streams its flag and six references for every
 * stream pass, the linked object's force-cull is lifted only around the renderer's bump pass, and
 * ComputeLightVectors writes a mesh's tangent-space light directions as colours. That computation
 * brings the light into the mesh's model space, then builds a tangent frame at each vertex from
 * the first triangle that reaches it, and packs the light direction in that frame into a colour.
 */
#include "engine/scene/bump_map.h"

#include <cmath>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/directional_light.h"
#include "engine/scene/point_light.h"
#include "engine/scene/reference_walk.h"
#include "engine/scene/renderer.h"
#include "engine/scene/smart_vector2f_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "engine/scene/tri_mesh.h"

namespace zel {

namespace {

// Edge lengths, uv steps and determinants below this count as zero; the corner then gets
// kNoTangent rather than a division by a near-zero value.
constexpr float kDegenerate = 1e-5f;
// Not all zero, so IsUnset treats a corner given this as done and no later triangle recomputes it.
const ColorRGB kNoTangent{0.0f, 0.0f, 1.0f};

bool Covers(const SmartDataContainer* container, int32_t count) {
  return container != nullptr && container->GetElementCount() >= count;
}

bool IsUnset(const ColorRGB& c) { return c.R == 0.0f && c.G == 0.0f && c.B == 0.0f; }

}  // namespace

const TypeRecord BumpMap::TYPE("BumpMap", &Node::TYPE);

bool BumpMap::RegisterStreamFactory() {
  FactoryMap::Register("ZelBumpMap", FactoryEntry{&CreateFromStreamOf<BumpMap>, &CreateNothing});
  return false;
}

BumpMap::BumpMap() : Node(1, 1) {}

BumpMap::~BumpMap() {
  NormalMap = nullptr;
  FirstTextureState = nullptr;
  SecondTextureState = nullptr;
  LightSource = nullptr;
  Blending = nullptr;
}

const TypeRecord& BumpMap::GetTypeRecord() const { return TYPE; }

// The order here is the stream's order for every pass: flag, object, normal map, two texture
// states, light, blending.
template <class Fields>
void BumpMap::StreamFields(Fields& f) {
  f.Value(Modulated);
  f.Link(m_object.Slot());
  f.Link(NormalMap);
  f.Link(FirstTextureState);
  f.Link(SecondTextureState);
  f.Link(LightSource);
  f.Link(Blending);
}

void BumpMap::Load(SceneStream& stream, LinkRecord& record) {
  Node::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
}

void BumpMap::Link(SceneStream& stream, LinkRecord& record) {
  Node::Link(stream, record);
  FieldLinker f(stream, record);
  StreamFields(f);
  // Runs after the linker has filled the object's slot, so it acts on the linked object.
  m_object.Hold(*this);
}

bool BumpMap::Register(SceneStream& stream) {
  if (!Node::Register(stream)) return false;
  ReferenceWalk::Registrar f(stream);
  StreamFields(f);
  return true;
}

void BumpMap::Save(SceneStream& stream) {
  Node::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

int32_t BumpMap::GetDiskSize() const { return Node::GetDiskSize() + FieldSizer::Of(*this); }

int32_t BumpMap::GetMemorySize() const { return SpatialMemorySizePlus(52); }

std::unique_ptr<TextTree> BumpMap::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<BumpMap>, TYPE);
  Object* const references[] = {m_object.Get(),           NormalMap.Get(), FirstTextureState.Get(),
                                SecondTextureState.Get(), LightSource.Get(), Blending.Get()};
  // The count is the collapsed Node view plus one for each reference that is set, e.g. object,
  // normal map and light give 4; the children follow the reference order, object first.
  int32_t children = 1;
  for (Object* o : references) children += o ? 1 : 0;
  auto tree = std::make_unique<TextTree>(2, 0, children, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetString(1, FormatBool(Modulated != 0, "modulated ="));
  int32_t child = 0;
  tree->SetChild(child++, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Node>, Node::TYPE));
  for (Object* o : references) {
    if (o) tree->SetChild(child++, o->BuildTextTree(false));
  }
  return tree;
}

Object* BumpMap::FindByName(const char* name) {
  if (Object* found = Node::FindByName(name)) return found;
  Object* const references[] = {NormalMap.Get(), FirstTextureState.Get(),
                                SecondTextureState.Get(), LightSource.Get(), Blending.Get()};
  for (Object* o : references) {
    if (!o) continue;
    if (Object* found = o->FindByName(name)) return found;
  }
  return nullptr;
}

void BumpMap::FindAllByName(const char* name, std::vector<Object*>& found) {
  Node::FindAllByName(name, found);
  Object* const references[] = {NormalMap.Get(), FirstTextureState.Get(),
                                SecondTextureState.Get(), LightSource.Get(), Blending.Get()};
  for (Object* o : references) {
    if (o) o->FindAllByName(name, found);
  }
}

void BumpMap::ListLoopLinks(std::vector<Object*>& links) {
  Node::ListLoopLinks(links);
  if (m_object) links.push_back(m_object.Get());
}

void BumpMap::CutLoopLinks(const LoopTest& on_loop) {
  Node::CutLoopLinks(on_loop);
  if (m_object && on_loop(m_object.Get())) m_object.Reset();
}

void BumpMap::Draw(Renderer& renderer) {
  DrawGuard guard(m_drawing);
  if (!guard.Entered() || !m_object) return;
  // The object is lifted only for the bump pass and culled again after it, so it stays
  // force-culled everywhere else.
  m_object.Lift();
  renderer.DrawBumpMap(*this);
  m_object.Cull();
}

void BumpMap::UpdateWorldBound() {
  if (m_object) SetWorldBound(m_object.Get()->GetWorldBound());
}

bool BumpMap::ComputeLightVectors(const TriMesh& mesh, ColorRGB* colors, int32_t count) const {
  // Every false return comes before the zeroing below, so colors is untouched whenever the result
  // is false.
  if (colors == nullptr || count <= 0) return false;
  const SmartVector3fDataContainer* vertex_container = mesh.GetVertexContainer();
  const SmartVector3fDataContainer* normal_container = mesh.GetNormalContainer();
  const SmartVector2fDataContainer* uv_container = mesh.GetTextureContainer(0);
  if (!Covers(vertex_container, count) || !Covers(normal_container, count) ||
      !Covers(uv_container, count)) {
    return false;
  }
  const Vector3f* P = vertex_container->At(0);
  const Vector3f* N = normal_container->At(0);
  const Vector2f* U = uv_container->At(0);

  const Light* light = LightSource.Get();
  if (light == nullptr) return false;
  const Light::LightType kind = light->GetLightType();
  Vector3f p;
  // A directional light gives the negated light direction, and a point or spot light gives its
  // location; any other kind, or a failed cast, returns false.
  if (kind == Light::DIRECTIONAL) {
    const auto* directional = static_cast<const DirectionalLight*>(
        Object::CastTo(const_cast<Light*>(light), DirectionalLight::TYPE));
    if (!directional) return false;
    p = Vector3f::Scale(directional->GetDirection(), -1.0f);
  } else if (kind == Light::POINT || kind == Light::SPOT) {
    const auto* point = static_cast<const PointLight*>(
        Object::CastTo(const_cast<Light*>(light), PointLight::TYPE));
    if (!point) return false;
    p = point->GetLocation();
  } else {
    return false;
  }
  // The light in the mesh's model space, through the transform the mesh is drawn under (which
  // may scale each axis differently): a point light's place, a directional light's direction,
  // which is not moved.
  Vector3f model_place, model_direction;
  if (!mesh.GetModelRay(p, p, model_place, model_direction)) return false;
  const Vector3f q = kind == Light::DIRECTIONAL ? model_direction : model_place;

  for (int32_t v = 0; v < count; ++v) colors[v] = ColorRGB{0.0f, 0.0f, 0.0f};

  for (int32_t t = 0; t < mesh.GetTriangleQuantity(); ++t) {
    int32_t corner[3];
    // A triangle whose indices cannot be read, or that names a vertex outside 0 to count-1, is
    // skipped; a vertex that no valid triangle reaches stays (0, 0, 0).
    if (!mesh.GetTriangleIndices(t, corner[0], corner[1], corner[2])) continue;
    bool inside = true;
    for (int32_t i : corner) inside = inside && i >= 0 && i < count;
    if (!inside) continue;
    for (int32_t k = 0; k < 3; ++k) {
      const int32_t v = corner[k];
      // Each vertex keeps what the first triangle in index order gives it, a frame or kNoTangent;
      // later triangles pass it by.
      if (!IsUnset(colors[v])) continue;
      const int32_t next = corner[(k + 1) % 3];
      const int32_t previous = corner[(k + 2) % 3];
      const Vector3f e1 = Vector3f::Subtract(P[next], P[v]);
      const Vector3f e2 = Vector3f::Subtract(P[previous], P[v]);
      if (Vector3f::Length(e1) < kDegenerate || Vector3f::Length(e2) < kDegenerate) {
        colors[v] = kNoTangent;
        continue;
      }
      const float du1 = U[next].X - U[v].X;
      const float dv1 = U[next].Y - U[v].Y;
      Vector3f tangent;
      // With no v step along e1 the tangent is e1 over du1; e.g. e1 = (2, 0, 0) with du1 = 0.5
      // gives (4, 0, 0) before normalising.
      if (std::fabs(dv1) < kDegenerate) {
        if (std::fabs(du1) < kDegenerate) {
          colors[v] = kNoTangent;
          continue;
        }
        tangent = Vector3f::Divide(e1, du1);
      } else {
        const float du2 = U[previous].X - U[v].X;
        const float dv2 = U[previous].Y - U[v].Y;
        // Solving e1 = du1 T + dv1 B and e2 = du2 T + dv2 B for T gives (dv1 e2 - dv2 e1) / det;
        // e.g. du1 = 0, dv1 = 1, du2 = 1, dv2 = 0 give det = 1 and T = e2.
        const float det = du2 * dv1 - dv2 * du1;
        if (std::fabs(det) < kDegenerate) {
          colors[v] = kNoTangent;
          continue;
        }
        tangent = Vector3f::Divide(
            Vector3f::Subtract(Vector3f::Scale(e2, dv1), Vector3f::Scale(e1, dv2)), det);
      }
      const Vector3f& n = N[v];
      // Removing the normal's part keeps the tangent in the surface at v; with b = n x t, the
      // frame (t, b, n) is right-handed.
      tangent = Vector3f::Subtract(tangent, Vector3f::Scale(n, Vector3f::Dot(tangent, n)));
      Vector3f::Normalize(tangent);
      Vector3f b = Vector3f::Cross(n, tangent);
      Vector3f::Normalize(b);
      // A directional light has the same direction at every vertex; a point light's direction runs
      // from the vertex to its place.
      Vector3f l = kind == Light::DIRECTIONAL ? q : Vector3f::Subtract(q, P[v]);
      Vector3f::Normalize(l);
      const float cx = Vector3f::Dot(tangent, l);
      const float cy = -Vector3f::Dot(b, l);
      const float cz = Vector3f::Dot(n, l);
      // Each component maps from -1..1 to 0..1 by (c + 1) / 2; e.g. a light along the normal gives
      // (0.5, 0.5, 1).
      colors[v] = ColorRGB{(cx + 1.0f) * 0.5f, (cy + 1.0f) * 0.5f, (cz + 1.0f) * 0.5f};
    }
  }
  return true;
}

void BumpMap::UpdateWorldState(float time) {
  Node::UpdateWorldState(time);
  // Checked on every update after Node's, so an object that has since become this node or an
  // ancestor is dropped here.
  m_object.DropIfSelfOrAncestor(*this);
}

}  // namespace zel
