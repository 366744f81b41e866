#pragma once

#include <cstdint>
#include <memory>

#include "engine/foundation/matrix4f.h"
#include "engine/foundation/object.h"
#include "engine/foundation/plane.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/vector3f.h"

namespace zel {

// One view into a scene: a world-space frame (location and three axes), a view frustum, a
// viewport as fractions of the render target, the projection settings the scene plug-in turns
// into OpenGL projection and depth range, a target mode and the world-space culling planes
// derived from frame and frustum.
class Camera : public Object {
 public:
  static const TypeRecord TYPE;

  enum CameraType : int32_t { FREE = 0, TARGET = 1 };
  // Plane indices of the frustum.
  enum : int32_t {
    LEFT_PLANE = 0, RIGHT_PLANE = 1, BOTTOM_PLANE = 2, TOP_PLANE = 3, FAR_PLANE = 4,
    NEAR_PLANE = 5, FRUSTUM_PLANES = 6
  };
  static constexpr int32_t MAX_PLANES = 32;

  // Keys under which the constructor exposes the projection settings.
  static constexpr int32_t KEY_FOV = 1224;
  static constexpr int32_t KEY_TARGET_DISTANCE = 1225;
  static constexpr int32_t KEY_FAR = 1226;
  static constexpr int32_t KEY_NEAR = 1227;
  static constexpr int32_t KEY_ORTOGRAPHICS = 1228;
  static constexpr int32_t KEY_ROLL = 1229;
  static constexpr int32_t KEY_CLIP_FAR = 1230;
  static constexpr int32_t KEY_CLIP_NEAR = 1231;

  Camera();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~Camera() override;

 public:
  // Own virtual operations, after Object's, in this order.
  // Every controller of the list (whatever its mode), then frustum, viewport and frame.
  virtual void Update(float time);
  // Called by the renderer when its viewport size changes; nothing here.
  virtual void SetViewSize(int32_t width, int32_t height);
  // Recomputes the side-plane coefficients from near and the frustum extents.
  virtual void ApplyFrustum();
  // Nothing here.
  virtual void ApplyViewport();
  // Recomputes the six frustum planes in world space.
  virtual void ApplyFrame();

  // Takes location (and, for a FREE camera, the axes) from a carrying node's render transform.
  void SetFrameFromWorld(const Matrix4f& world);
  // Takes the target from an aiming node's world transform.
  void SetTargetFromWorld(const Matrix4f& world);
  void UpdateTargetDistance();
  // True when every vertex lies strictly outside one of the planes in use (the near plane
  // skipped on request). The plane mask is not consulted.
  bool IsPolygonCulled(int32_t count, const Vector3f* vertices, bool skip_near) const;
  // Squared cosine of the angle between the view direction and the farthest near-window corner.
  float GetCornerCosSquared() const;
  // Culls against the view a frame is drawn with (world to clip coordinates, acting on column
  // vectors), which need not be the stored frustum's, so that culling keeps what the picture
  // shows: from then on, its six planes stand in for planes 0 to 5 wherever the camera
  // culls, but for a plane SetPlane has set, until the plane quantity drops to that plane or
  // below (as a portal pops the planes it pushed). They are kept apart from the stored planes,
  // which ApplyFrame, SetPlane, Load and Save go on reading and writing: nothing of the frame
  // stays in them. A matrix with a degenerate or non-finite plane changes nothing and returns
  // false. A frame sets it through a DrawnViewScope, which ends it with the frame.
  bool SetDrawnView(const Matrix4f& world_to_clip);
  bool HasDrawnView() const { return m_drawn_view; }
  // Plane i (0 to 31) as culling sees it: the drawn view's while it stands in for it, else the
  // stored one; the zero plane outside.
  Plane GetCullingPlane(int32_t index) const;

  // Sets a drawn view for its own lifetime, a layer's frame, and then puts back the drawn view
  // the camera had before (none, as a rule). Holds the camera meanwhile.
  class DrawnViewScope {
   public:
    DrawnViewScope(Camera& camera, const Matrix4f& world_to_clip);
    ~DrawnViewScope();
    DrawnViewScope(const DrawnViewScope&) = delete;
    DrawnViewScope& operator=(const DrawnViewScope&) = delete;
    // False when the matrix was refused: the camera culls as before.
    bool IsSet() const { return m_set; }

   private:
    Pointer<Camera> m_camera;
    bool m_set = false;
    bool m_had = false;
    uint8_t m_had_standing = 0;
    Plane m_had_planes[FRUSTUM_PLANES];
  };

  void SetFrustum(float near, float far, float left, float right, float top, float bottom);
  float GetFrustumLeft() const { return m_frustum_left; }
  float GetFrustumRight() const { return m_frustum_right; }
  float GetFrustumTop() const { return m_frustum_top; }
  float GetFrustumBottom() const { return m_frustum_bottom; }
  void SetViewport(float left, float right, float top, float bottom);
  float GetViewportLeft() const { return m_viewport_left; }
  float GetViewportRight() const { return m_viewport_right; }
  float GetViewportTop() const { return m_viewport_top; }
  float GetViewportBottom() const { return m_viewport_bottom; }
  // Sets the four vectors as given (not normalised).
  void SetFrame(const Vector3f& location, const Vector3f& left, const Vector3f& up,
                const Vector3f& direction);
  const Vector3f& GetLocation() const { return m_location; }
  const Vector3f& GetLeft() const { return m_left; }
  const Vector3f& GetUp() const { return m_up; }
  const Vector3f& GetDirection() const { return m_direction; }
  // Weight of the left (or up) vector and of the direction in side plane i (0 to 3).
  float GetSidePlaneAxisWeight(int32_t side) const { return m_side_axis[side & 3]; }
  float GetSidePlaneDirectionWeight(int32_t side) const { return m_side_direction[side & 3]; }
  int8_t GetViewAxis() const { return static_cast<int8_t>(m_view_axis); }
  void SetViewAxis(int8_t axis) { m_view_axis = static_cast<uint8_t>(axis); }
  bool GetViewFlip() const { return m_view_flip != 0; }
  void SetViewFlip(bool flip) { m_view_flip = flip ? 1 : 0; }
  bool GetInheritTargetUp() const { return m_inherit_target_up != 0; }
  void SetInheritTargetUp(bool inherit) { m_inherit_target_up = inherit ? 1 : 0; }
  int32_t GetPlaneMask() const { return m_plane_mask; }
  void SetPlaneMask(int32_t mask) { m_plane_mask = mask; }
  int32_t GetPlaneQuantity() const { return m_plane_quantity; }
  // Planes in use; quantities outside 0 to 32 are refused. Drawn planes at and past the
  // quantity stand in again.
  bool SetPlaneQuantity(int32_t quantity);
  // Stored plane i (0 to 31); the zero plane outside.
  Plane GetPlane(int32_t index) const;
  // Sets plane i (0 to 31); false outside.
  bool SetPlane(int32_t index, const Plane& plane);
  int32_t GetType() const { return m_type; }
  void SetType(int32_t type) { m_type = type; }
  const Vector3f& GetTargetPosition() const { return m_target_position; }
  float GetNear() const { return m_near; }
  float GetFar() const { return m_far; }
  float GetFOV() const { return m_fov; }
  void SetFOV(float fov) { m_fov = fov; }
  float GetTargetDistance() const { return m_target_distance; }
  void SetTargetDistance(float distance) { m_target_distance = distance; }
  bool IsOrtographics() const { return m_ortographics != 0; }
  void SetOrtographics(bool ortho) { m_ortographics = ortho ? 1 : 0; }
  float GetRoll() const { return m_roll; }
  void SetRoll(float roll) { m_roll = roll; }
  float GetClipNear() const { return m_clip_near; }
  float GetClipFar() const { return m_clip_far; }
  void SetClip(float clip_near, float clip_far);

  template <class Fields>
  void StreamFields(Fields& fields);

  static bool RegisterStreamFactory();

 private:
  // Camera's own bodies, used by the constructor without virtual dispatch.
  void ComputeSidePlanes();
  void ComputeFramePlanes();

  float m_frustum_left = -0.5f;
  float m_frustum_right = 0.5f;
  float m_frustum_top = 0.5f;
  float m_frustum_bottom = -0.5f;
  float m_viewport_left = 0.0f;
  float m_viewport_right = 1.0f;
  float m_viewport_top = 1.0f;
  float m_viewport_bottom = 0.0f;
  Vector3f m_location;
  Vector3f m_left{1.0f, 0.0f, 0.0f};
  Vector3f m_up{0.0f, 1.0f, 0.0f};
  Vector3f m_direction{0.0f, 0.0f, 1.0f};
  float m_side_axis[4] = {};
  float m_side_direction[4] = {};
  uint8_t m_view_axis = 2;  // a signed byte on disk
  uint8_t m_view_flip = 0;
  uint8_t m_inherit_target_up = 0;
  int32_t m_plane_mask = -1;
  int32_t m_plane_quantity = FRUSTUM_PLANES;
  Plane m_planes[MAX_PLANES];
  int32_t m_type = FREE;
  Vector3f m_target_position;  // zero until a target node sets it
  float m_near = 1.0f;
  float m_far = 2.0f;
  float m_fov = 3.1415927f;
  float m_target_distance = 10.0f;
  uint8_t m_ortographics = 0;
  float m_roll = 0.0f;
  float m_clip_near = 1.0f;
  float m_clip_far = 2.0f;
  // The drawn view: never streamed, never written over the stored planes.
  bool m_drawn_view = false;
  uint8_t m_drawn_standing = 0;  // bit i: drawn plane i stands in for plane i
  Plane m_drawn_planes[FRUSTUM_PLANES];
};

namespace {
[[maybe_unused]] const bool g_camera_registered = Camera::RegisterStreamFactory();
}  // namespace

}  // namespace zel
