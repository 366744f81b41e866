/*
 * Implements the scene-hierarchy base. One field list drives loading, linking, registration,
 * saving and the disk size. The world update runs controllers, then composes the world triple,
 * world transform and render transform from the parent's current values. Render states reach a
 * subtree through a stack pushed root first and popped afterwards. Effect states form a linked
 * chain held through its head.
 */
#include "engine/scene/spatial.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/link_record.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/camera.h"
#include "engine/scene/controller.h"
#include "engine/scene/node.h"
#include "engine/scene/pick_hit.h"
#include "engine/scene/render_state.h"
#include "engine/scene/render_state_stack.h"
#include "engine/scene/renderer.h"

namespace zel {

namespace {

// Runs the controllers of `head`'s list whose mode is `mode`, in list order.
void UpdateControllersOfMode(Object* head, int32_t mode, float time) {
  // A head that does not cast to Controller yields null, so no controller runs; GetNext gives each
  // next one to test.
  for (Controller* c = static_cast<Controller*>(Object::CastTo(head, Controller::TYPE)); c;
       c = c->GetNext()) {
    if (c->GetMode() == mode) c->Update(time);
  }
}

// The translation goes into the last column, so (x,y,z,1) maps to (x+t.X, y+t.Y, z+t.Z, 1); t =
// (1,2,3) sets m[0][3]=1, m[1][3]=2, m[2][3]=3.
Matrix4f TranslationMatrix(const Vector3f& t) {
  Matrix4f m = Matrix4f::IDENTITY;
  m.m[0][3] = t.X;
  m.m[1][3] = t.Y;
  m.m[2][3] = t.Z;
  return m;
}

Matrix4f RotationMatrix(const Quaternion& q) {
  return Matrix4f::FromMatrix3(Quaternion::ToRotationMatrix(q));
}

float LargestComponent(const Vector3f& v) { return std::max(v.X, std::max(v.Y, v.Z)); }

}  // namespace

const TypeRecord Spatial::TYPE("Spatial", &Object::TYPE);

bool Spatial::RegisterStreamFactory() {
  // The entry creates nothing from a stream, as Spatial is abstract; the false result only feeds
  // the registration constant.
  FactoryMap::Register("ZelSpatial", FactoryEntry{&CreateNothingFromStream, &CreateNothing});
  return false;
}

Spatial::Spatial() {
  AddKeyedValue(KEY_LOCAL_TRANSLATE, &m_local_translate);
  AddKeyedValue(KEY_LOCAL_ROTATE, &m_local_rotate);
  AddKeyedValue(KEY_LOCAL_SCALE, &m_local_scale);
  AddKeyedValue(KEY_LOCAL_SCALE_ROTATE, &m_local_scale_rotate);
  AddKeyedValue(KEY_VISIBLE, &m_visible);
}

Spatial::~Spatial() {
  m_effects = nullptr;
  RemoveAllRenderStates(this);
}

const TypeRecord& Spatial::GetTypeRecord() const { return TYPE; }

// Field order is stream order, shared by reading, linking, registration, writing and FieldSizer;
// reordering or inserting a field changes the stored layout for all of them.
template <class Fields>
void Spatial::StreamFields(Fields& f) {
  f.Value(m_local_rotate);
  f.Value(m_local_translate);
  f.Value(m_local_scale);
  f.Value(m_local_scale_rotate);
  f.Value(m_visible);
  f.Value(m_offset_rotate);
  f.Value(m_offset_translate);
  f.Value(m_offset_scale);
  f.Value(m_offset_scale_rotate);
  f.Link(m_effects);
  f.LinkList(m_render_states);
}

void Spatial::Load(SceneStream& stream, LinkRecord& record) {
  Object::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
}

void Spatial::Link(SceneStream& stream, LinkRecord& record) {
  Object::Link(stream, record);
  FieldLinker f(stream, record);
  StreamFields(f);
}

bool Spatial::Register(SceneStream& stream) {
  if (!Object::Register(stream)) return false;
  FieldRegistrar f(stream);
  StreamFields(f);
  return true;
}

void Spatial::Save(SceneStream& stream) {
  Object::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

int32_t Spatial::GetDiskSize() const { return Object::GetDiskSize() + FieldSizer::Of(*this); }

// A fixed 476 plus 8 per render-state entry, null ones included, plus the name and its terminator:
// name "arm" with two entries gives 476 + 16 + 4 = 496.
int32_t Spatial::GetMemorySize() const {
  return 476 + 8 * static_cast<int32_t>(m_render_states.size()) +
         (GetName() ? static_cast<int32_t>(strlen(GetName())) + 1 : 0);
}

std::unique_ptr<TextTree> Spatial::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Spatial>, TYPE);
  int32_t effect_count = 0;
  for (EffectState* e = m_effects.Get(); e; e = e->GetNext()) ++effect_count;
  // Only non-null states become group children, but the group appears whenever the list is
  // non-empty: {A, null} gives one child, {null} none.
  int32_t state_count = 0;
  for (const Pointer<RenderState>& s : m_render_states) state_count += s ? 1 : 0;
  const int32_t children =
      1 + (effect_count > 0 ? 1 : 0) + (m_render_states.empty() ? 0 : 1);
  auto tree = std::make_unique<TextTree>(12, 0, children, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetString(1, FormatVector3(m_local_translate, "local translate ="));
  tree->SetString(2, FormatQuaternion(m_local_rotate, "local rotate ="));
  tree->SetString(3, FormatVector3(m_local_scale, "local scale ="));
  tree->SetString(4, FormatQuaternion(m_local_scale_rotate, "local scale rotation ="));
  tree->SetString(5, FormatVector3(m_offset_translate, "offset translate ="));
  tree->SetString(6, FormatQuaternion(m_offset_rotate, "offset rotate ="));
  tree->SetString(7, FormatVector3(m_offset_scale, "offset scale ="));
  tree->SetString(8, FormatQuaternion(m_offset_scale_rotate, "offset scale rotation ="));
  tree->SetString(9, FormatSphere(m_world_bound, "node bound ="));
  tree->SetString(10, FormatBool(m_force_cull != 0, "force cull ="));
  tree->SetString(11, FormatBool(m_visible != 0, "visible ="));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Object>, Object::TYPE));
  int32_t child = 1;
  if (effect_count > 0) {
    auto group = std::make_unique<TextTree>(1, 0, effect_count, 0);
    group->SetString(0, CopyText("Effect States"));
    int32_t index = 0;
    for (EffectState* e = m_effects.Get(); e; e = e->GetNext()) {
      group->SetChild(index++, e->BuildTextTree(false));
    }
    tree->SetChild(child++, std::move(group));
  }
  if (!m_render_states.empty()) {
    auto group = std::make_unique<TextTree>(1, 0, state_count, 0);
    group->SetString(0, CopyText("Render States"));
    int32_t index = 0;
    for (const Pointer<RenderState>& s : m_render_states) {
      if (s) group->SetChild(index++, s->BuildTextTree(false));
    }
    tree->SetChild(child++, std::move(group));
  }
  return tree;
}

int32_t Spatial::SaveToHost(ChunkWriterC&) { return 0; }

int32_t Spatial::LoadFromHost(ChunkReaderC&) { return 0; }

int32_t Spatial::ResolveHostFiles(HostContext*) { return 0; }

void Spatial::CollectHostFiles(std::vector<FileHandleC*>&) {}

int32_t Spatial::BindHostParameters(HostContext*) {
  for (EffectState* e = m_effects.Get(); e; e = e->GetNext()) e->Initialize();
  return 0;
}

Object* Spatial::FindByName(const char* name) {
  if (Object* found = Object::FindByName(name)) return found;
  for (const Pointer<RenderState>& s : m_render_states) {
    if (!s) continue;
    if (Object* found = s->FindByName(name)) return found;
  }
  return nullptr;
}

void Spatial::FindAllByName(const char* name, std::vector<Object*>& found) {
  Object::FindAllByName(name, found);
  for (const Pointer<RenderState>& s : m_render_states) {
    if (s) s->FindAllByName(name, found);
  }
}

void Spatial::UpdatePreprocessControllers(float time) {
  UpdateControllersOfMode(GetControllers(), Controller::PREPROCESS, time);
}

void Spatial::UpdatePostprocessControllers(float time) {
  UpdateControllersOfMode(GetControllers(), Controller::POSTPROCESS, time);
}

void Spatial::Pick(const Vector3f&, const Vector3f&, std::vector<std::unique_ptr<PickHit>>&) {}

void Spatial::DrawEffectStates(Renderer&) {
  for (EffectState* e = m_effects.Get(); e; e = e->GetNext()) e->Draw();
}

void Spatial::UpdateWorldState(float time) { UpdateOwnWorldState(time); }

void Spatial::UpdateOwnWorldState(float time) {
  // The time is stored first; controllers and effects run before composition, so the transforms
  // use the placement the controllers just wrote.
  m_time = time;
  for (const Pointer<RenderState>& s : m_render_states) {
    if (s) s->UpdateControllers(time);
  }
  for (EffectState* e = m_effects.Get(); e; e = e->GetNext()) e->Update(time);
  UpdateControllersOfMode(GetControllers(), Controller::TRANSFORM, time);
  ComposeTransforms();
}

void Spatial::ComposeTransforms() {
  // The triple is composed first; the local frame is translation times rotation, and the scale is
  // applied after the parent's world transform, which must already be current, is multiplied in.
  const Matrix3f local_rotate = ComposeWorldTriple();
  const Matrix4f local = Matrix4f::Multiply(TranslationMatrix(m_local_translate),
                                            Matrix4f::FromMatrix3(local_rotate));
  m_world_transform =
      m_parent ? Matrix4f::Multiply(m_parent->GetWorldTransform(), local) : local;
  Matrix4f::ApplyRotatedScale(m_world_transform, m_local_scale_rotate, m_local_scale);
  ComposeRenderTransform();
}

Matrix3f Spatial::ComposeWorldTriple() {
  const Matrix3f local_rotate = Quaternion::ToRotationMatrix(m_local_rotate);
  const float local_scale = LargestComponent(m_local_scale);
  if (!m_parent) {
    m_world_rotate = local_rotate;
    m_world_translate = m_local_translate;
    m_world_scale = local_scale;
    return local_rotate;
  }
  // The parent's (Rp, Tp, sp) give Rp*Rl, Tp + sp*(Rp*Tl), sp*sl: a parent at the origin with
  // scale 2 and a child at (1,0,0) with scale (1,3,1) give (2,0,0) and scale 6.
  const Matrix3f& parent_rotate = m_parent->GetWorldRotate();
  const float parent_scale = m_parent->GetWorldScale();
  m_world_rotate = Matrix3f::Multiply(parent_rotate, local_rotate);
  m_world_translate = Vector3f::Add(
      m_parent->GetWorldTranslate(),
      Vector3f::Scale(Matrix3f::Transform(parent_rotate, m_local_translate), parent_scale));
  m_world_scale = parent_scale * local_scale;
  return local_rotate;
}

UniformPlacement Spatial::GetRenderPlacement() const {
  UniformPlacement placement;
  if (m_world_space_data) return placement;
  placement.Rotate =
      Matrix3f::Multiply(m_world_rotate, Quaternion::ToRotationMatrix(m_offset_rotate));
  placement.Translate = Vector3f::Add(
      m_world_translate,
      Vector3f::Scale(Matrix3f::Transform(m_world_rotate, m_offset_translate), m_world_scale));
  // The offset translate is turned and scaled by the world triple before it is added: world scale
  // 2 and offset (0,1,0) under identity move the drawing by (0,2,0).
  placement.Scale = m_world_scale * LargestComponent(m_offset_scale);
  return placement;
}

bool Spatial::GetModelRay(const Vector3f& origin, const Vector3f& direction,
                          Vector3f& model_origin, Vector3f& model_direction) const {
  if (m_world_space_data) {
    model_origin = origin;
    model_direction = direction;
    return true;
  }
  // No tolerance on the determinant, so a small uniform scale keeps its model frame; a
  // singular transform gives non-finite entries.
  const Matrix4f to_model = InvertMatrix4(m_render_transform);
  // Every one of the 16 entries is checked, and the outputs are written only after all pass.
  for (const float* e = to_model.Data(); e != to_model.Data() + 16; ++e) {
    if (!std::isfinite(*e)) return false;
  }
  model_origin = Matrix4f::TransformPoint(to_model, origin);
  model_direction = Matrix4f::TransformDirection(to_model, direction);
  return true;
}

void Spatial::ComposeRenderTransform() {
  // Offset translation times offset rotation follows the world transform; the offset scale is then
  // applied as the local scale is in ComposeTransforms.
  const Matrix4f offset = Matrix4f::Multiply(TranslationMatrix(m_offset_translate),
                                             RotationMatrix(m_offset_rotate));
  m_render_transform = Matrix4f::Multiply(m_world_transform, offset);
  Matrix4f::ApplyRotatedScale(m_render_transform, m_offset_scale_rotate, m_offset_scale);
}

Pointer<RenderState> Spatial::GetRenderState(int32_t type) const {
  for (const Pointer<RenderState>& s : m_render_states) {
    // Null entries are skipped; of two states of one type, the earlier in the list wins.
    if (s && s->GetStateType() == type) return s;
  }
  return nullptr;
}

void Spatial::UpdateRenderStates(Spatial* node, RenderStateStack* stack) {
  if (!node) return;
  // PushStatesFromRoot also pushes this node's own states, so they are on the stack once;
  // PopStatesToRoot removes them with the ancestors'.
  if (!stack) {
    // The one allocation of the walk; the whole subtree reuses it.
    auto own = std::make_unique<RenderStateStack>();
    RenderState::InitializeStack(*own);
    PushStatesFromRoot(node, *own);
    node->UpdateRenderState(*own);
    PopStatesToRoot(node, *own);
    return;
  }
  // With a caller's stack the ancestors' states are already on it; only this node's own states go
  // on around the update.
  for (const Pointer<RenderState>& s : node->m_render_states) {
    if (s) RenderState::PushOnStack(s.Get(), *stack);
  }
  node->UpdateRenderState(*stack);
  for (const Pointer<RenderState>& s : node->m_render_states) {
    if (s) RenderState::PopFromStack(s.Get(), *stack);
  }
}

void Spatial::PushStatesFromRoot(Spatial* node, RenderStateStack& stack) {
  if (!node) return;
  // Parent chains hold no loop: a node refuses a child that is one of its ancestors.
  PushStatesFromRoot(node->m_parent, stack);
  // The recursion reaches the root before any push, so the root's states go on first and this
  // node's last.
  for (const Pointer<RenderState>& s : node->m_render_states) {
    if (s) RenderState::PushOnStack(s.Get(), stack);
  }
}

void Spatial::PopStatesToRoot(Spatial* node, RenderStateStack& stack) {
  // From the node up to the root, each node's states are popped in list order; null entries were
  // never pushed and are skipped.
  for (Spatial* n = node; n; n = n->m_parent) {
    for (const Pointer<RenderState>& s : n->m_render_states) {
      if (s) RenderState::PopFromStack(s.Get(), stack);
    }
  }
}

void Spatial::UpdateAncestorBounds(Spatial* node) {
  if (!node) return;
  // The node's own bound is untouched; ancestors are refreshed nearest first, so each sees its
  // updated child.
  for (Spatial* p = node->m_parent; p; p = p->m_parent) p->UpdateWorldBound();
}

void Spatial::UpdateWorldStateFromRoot(Spatial* node, float time) {
  if (!node) return;
  // Recursing first makes every ancestor update root first, so each parent's transform is current
  // when its child composes; only this node's bound is recomputed.
  if (node->m_parent) UpdateWorldStateFromRoot(node->m_parent, time);
  node->UpdateWorldState(time);
  node->UpdateWorldBound();
}

void Spatial::DrawIfVisible(Spatial* node, Renderer& renderer) {
  if (!node || node->m_force_cull) return;
  Pointer<Camera> camera = renderer.GetCamera();
  if (!camera) return;
  // The mask is read before drawing and written back after, also for a hidden node; a force-culled
  // node returns before the camera is asked for.
  const int32_t plane_mask = camera->GetPlaneMask();
  if (node->m_visible) node->Draw(renderer);
  camera->SetPlaneMask(plane_mask);
}

void Spatial::RemoveAllRenderStates(Spatial* node) {
  if (node) node->m_render_states.clear();
}

bool Spatial::AttachEffectState(EffectState* effect) {
  if (!effect || effect->GetTarget()) return false;
  // Only a new head is checked for a loop here; when appending, SetNext on the last effect decides
  // and may refuse.
  if (!m_effects) {
    // A chain that leads back to the effect would never end.
    for (EffectState* e = effect->GetNext(); e; e = e->GetNext()) {
      if (e == effect) return false;
    }
    m_effects = effect;
  } else {
    EffectState* last = m_effects.Get();
    while (last->GetNext()) last = last->GetNext();
    if (!last->SetNext(effect)) return false;
  }
  effect->SetTarget(this);
  return true;
}

bool Spatial::DetachEffectState(EffectState* effect) {
  if (!effect) return false;
  // Held here so that unlinking cannot free it before its own links are cut.
  Pointer<EffectState> keep(effect);
  if (m_effects.Get() == effect) {
    m_effects = effect->GetNext();
  } else {
    // An empty chain or an effect not in it runs previous to null, returning false with nothing
    // changed.
    EffectState* previous = m_effects.Get();
    while (previous && previous->GetNext() != effect) previous = previous->GetNext();
    if (!previous) return false;
    previous->SetNext(effect->GetNext());
  }
  // The effect's own next link is cut after its neighbours are rejoined, so it no longer carries
  // the rest of the chain.
  effect->SetNext(nullptr);
  effect->SetTarget(nullptr);
  return true;
}

}  // namespace zel
