#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/bounding_sphere.h"
#include "engine/foundation/matrix3f.h"
#include "engine/foundation/matrix4f.h"
#include "engine/foundation/object.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/quaternion.h"
#include "engine/foundation/vector3f.h"
#include "engine/scene/effect_state.h"

namespace zel {

class Node;
class PickHit;
class RenderState;
class RenderStateStack;
class Renderer;

// A placement in the rotation-translation-uniform-scale form: x -> Translate + Scale (Rotate x).
struct UniformPlacement {
  Matrix3f Rotate = Matrix3f::IDENTITY;
  Vector3f Translate;
  float Scale = 1.0f;
};

// Abstract base of everything that has a place in the scene hierarchy: interior nodes and
// drawable leaves. Holds the local placement, an offset placement that moves only the node's
// own drawing, the world transform composed down the hierarchy, the world bound, the visible and
// force-cull flags, the attached render states and the chain of effect states drawn with it.
// The parent is not held (the parent holds its children).
class Spatial : public Object {
 public:
  static const TypeRecord TYPE;

  // Keys under which the constructor exposes the local placement and the visible flag.
  static constexpr int32_t KEY_LOCAL_TRANSLATE = 1025;
  static constexpr int32_t KEY_LOCAL_ROTATE = 1026;
  static constexpr int32_t KEY_LOCAL_SCALE = 1027;
  static constexpr int32_t KEY_LOCAL_SCALE_ROTATE = 1028;
  static constexpr int32_t KEY_VISIBLE = 1029;

  Spatial();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Link(SceneStream& stream, LinkRecord& record) override;
  bool Register(SceneStream& stream) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;
  int32_t SaveToHost(ChunkWriterC& writer) override;
  int32_t LoadFromHost(ChunkReaderC& reader) override;
  int32_t ResolveHostFiles(HostContext* context) override;
  void CollectHostFiles(std::vector<FileHandleC*>& handles) override;
  // Initialises every effect of the chain, first to last; 0.
  int32_t BindHostParameters(HostContext* context) override;

 protected:
  ~Spatial() override;

 public:
  // This object, else the first hit among the attached render states; the effects are not
  // searched.
  Object* FindByName(const char* name) override;
  void FindAllByName(const char* name, std::vector<Object*>& found) override;

  // Own virtual operations, after Object's, in this order.
  // Runs the PREPROCESS controllers of this object's list.
  virtual void UpdatePreprocessControllers(float time);
  // Runs the POSTPROCESS controllers of this object's list.
  virtual void UpdatePostprocessControllers(float time);
  // Appends a record for every hit of the world-space ray; the caller owns the records.
  virtual void Pick(const Vector3f& origin, const Vector3f& direction,
                    std::vector<std::unique_ptr<PickHit>>& hits);
  virtual void Draw(Renderer& renderer) = 0;
  // Draws every effect of the chain, first to last (the renderer's mesh drawing calls it).
  virtual void DrawEffectStates(Renderer& renderer);
  // Render-state and effect controllers, TRANSFORM controllers, then world and render
  // transforms. The world bound is left to UpdateWorldBound.
  virtual void UpdateWorldState(float time);
  virtual void UpdateWorldBound() = 0;
  virtual void UpdateRenderState(RenderStateStack& stack) = 0;

  // The first attached state of the type, or null.
  Pointer<RenderState> GetRenderState(int32_t type) const;
  // Render-state propagation into the subtree. Without a stack (a walk that starts here) the
  // ancestors' states are pushed first, root first, on a stack made for the walk.
  static void UpdateRenderStates(Spatial* node, RenderStateStack* stack);
  static void PushStatesFromRoot(Spatial* node, RenderStateStack& stack);
  static void PopStatesToRoot(Spatial* node, RenderStateStack& stack);
  // UpdateWorldBound on the parent, its parent and so on to the root.
  static void UpdateAncestorBounds(Spatial* node);
  // The ancestors' world updates root first, then the node's world update and bound.
  static void UpdateWorldStateFromRoot(Spatial* node, float time);
  // The draw entry of a subtree: nothing while force-culled or without a camera; the camera's
  // plane mask is the same afterwards.
  static void DrawIfVisible(Spatial* node, Renderer& renderer);
  static void RemoveAllRenderStates(Spatial* node);

  // For scenes built in code. Appends an effect that has no target to the end of the chain and
  // makes this object its target; false (nothing changed) for null, an effect with a target or
  // one that would close the chain into a loop.
  bool AttachEffectState(EffectState* effect);
  // Takes the effect out of the chain and clears its target; false when it is not in the chain.
  bool DetachEffectState(EffectState* effect);

  Node* GetParent() const { return m_parent; }
  // Kept by the parent node only.
  void SetParent(Node* parent) { m_parent = parent; }

  const Quaternion& GetLocalRotate() const { return m_local_rotate; }
  void SetLocalRotate(const Quaternion& q) { m_local_rotate = q; }
  const Vector3f& GetLocalTranslate() const { return m_local_translate; }
  void SetLocalTranslate(const Vector3f& v) { m_local_translate = v; }
  const Vector3f& GetLocalScale() const { return m_local_scale; }
  void SetLocalScale(const Vector3f& v) { m_local_scale = v; }
  const Quaternion& GetLocalScaleRotate() const { return m_local_scale_rotate; }
  void SetLocalScaleRotate(const Quaternion& q) { m_local_scale_rotate = q; }
  bool IsVisible() const { return m_visible != 0; }
  void SetVisible(bool visible) { m_visible = visible ? 1 : 0; }
  const Quaternion& GetOffsetRotate() const { return m_offset_rotate; }
  void SetOffsetRotate(const Quaternion& q) { m_offset_rotate = q; }
  const Vector3f& GetOffsetTranslate() const { return m_offset_translate; }
  void SetOffsetTranslate(const Vector3f& v) { m_offset_translate = v; }
  const Vector3f& GetOffsetScale() const { return m_offset_scale; }
  void SetOffsetScale(const Vector3f& v) { m_offset_scale = v; }
  const Quaternion& GetOffsetScaleRotate() const { return m_offset_scale_rotate; }
  void SetOffsetScaleRotate(const Quaternion& q) { m_offset_scale_rotate = q; }

  // The rotation-translation-uniform-scale form of the world placement, composed by the world
  // update from the parent's and the local placement (the scale is the largest local
  // component); billboards turn it and inverse kinematics rewrites it while it poses a chain.
  const Matrix3f& GetWorldRotate() const { return m_world_rotate; }
  void SetWorldRotate(const Matrix3f& m) { m_world_rotate = m; }
  const Vector3f& GetWorldTranslate() const { return m_world_translate; }
  void SetWorldTranslate(const Vector3f& v) { m_world_translate = v; }
  float GetWorldScale() const { return m_world_scale; }
  void SetWorldScale(float s) { m_world_scale = s; }

  // This node's frame in world space; children compose theirs from it.
  const Matrix4f& GetWorldTransform() const { return m_world_transform; }
  // The world transform followed by the offset placement: what the node's own drawing uses.
  const Matrix4f& GetRenderTransform() const { return m_render_transform; }
  // The render transform in the uniform form, for readers that place the node's own drawing as
  // a whole: the world triple followed by the offset placement (largest offset scale
  // component), or the identity for world-space data, which is drawn under the identity.
  UniformPlacement GetRenderPlacement() const;
  // Takes a world point and a world direction into the model frame of the node's own geometry,
  // through the inverse of the transform it is drawn under (the render transform, which may
  // scale unevenly, or the identity for world-space data); a ray keeps its parameter. False,
  // the outputs untouched, when that transform is singular.
  bool GetModelRay(const Vector3f& origin, const Vector3f& direction, Vector3f& model_origin,
                   Vector3f& model_direction) const;
  const Sphere& GetWorldBound() const { return m_world_bound; }
  void SetWorldBound(const Sphere& bound) { m_world_bound = bound; }
  bool IsForceCulled() const { return m_force_cull != 0; }
  void SetForceCull(bool cull) { m_force_cull = cull ? 1 : 0; }
  // Set on geometry whose vertices are written in world space (drawn under the identity).
  bool HasWorldSpaceData() const { return m_world_space_data != 0; }
  void SetWorldSpaceData(bool world) { m_world_space_data = world ? 1 : 0; }
  float GetTime() const { return m_time; }

  // Attached states in stream order; empty entries are states that did not resolve.
  const std::vector<Pointer<RenderState>>& GetRenderStates() const { return m_render_states; }
  EffectState* GetEffectStates() const { return m_effects.Get(); }

  template <class Fields>
  void StreamFields(Fields& fields);

  // Enters "ZelSpatial" (abstract) in the factory map; always false.
  static bool RegisterStreamFactory();

 protected:
  // Spatial's own world update (steps of UpdateWorldState), for subclasses that must run it
  // without dispatching to their own override.
  void UpdateOwnWorldState(float time);
  // World transform and world triple from the parent's and the local placement; render
  // transform from them.
  void ComposeTransforms();
  // The world triple alone, from the parent's triple and the local placement; answers the
  // local rotation matrix it used, for the caller's 4x4 frame.
  Matrix3f ComposeWorldTriple();
  // The render transform from the current world transform and the offset placement.
  void ComposeRenderTransform();
  void SetWorldTransform(const Matrix4f& m) { m_world_transform = m; }
  // The attached list itself, for classes that build their states in code.
  std::vector<Pointer<RenderState>>& RenderStateEntries() { return m_render_states; }
  void SetTime(float time) { m_time = time; }

 private:
  Node* m_parent = nullptr;  // not held
  Quaternion m_local_rotate;
  Vector3f m_local_translate;
  Vector3f m_local_scale{1.0f, 1.0f, 1.0f};
  Quaternion m_local_scale_rotate;
  uint8_t m_visible = 1;
  Quaternion m_offset_rotate;
  Vector3f m_offset_translate;
  Vector3f m_offset_scale{1.0f, 1.0f, 1.0f};
  Quaternion m_offset_scale_rotate;
  Matrix3f m_world_rotate = Matrix3f::IDENTITY;
  Vector3f m_world_translate;
  float m_world_scale = 1.0f;
  // Identity until the first update, so nothing reads an unset frame.
  Matrix4f m_world_transform = Matrix4f::IDENTITY;
  Matrix4f m_render_transform = Matrix4f::IDENTITY;
  Sphere m_world_bound;
  uint8_t m_force_cull = 0;
  uint8_t m_world_space_data = 0;
  std::vector<Pointer<RenderState>> m_render_states;
  Pointer<EffectState> m_effects;
  float m_time = 3.4028235e38f;
};

namespace {
// Every unit that includes this header registers the class; the factory map keeps one entry.
[[maybe_unused]] const bool g_spatial_registered = Spatial::RegisterStreamFactory();
}  // namespace

}  // namespace zel
