/*
 * Implements the camera: one field list streams frustum, viewport, frame, stored planes and
 * projection settings. ComputeSidePlanes turns near and the frustum extents into side-plane
 * weights, and ComputeFramePlanes combines those with the frame into six world-space planes, so
 * the frustum step must run before the frame step, as Update does. IsPolygonCulled reads each
 * plane through GetCullingPlane, where a drawn view taken from a world-to-clip matrix can stand in
 * for planes 0 to 5 one by one. A bit mask tracks this: SetPlane clears bits, and SetPlaneQuantity
 * and SetDrawnView set them. DrawnViewScope saves and restores that state around a frame.
 */
#include "engine/scene/camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/controller.h"

namespace zel {

namespace {

// Indexed by m_type: FREE is 0 and TARGET is 1.
const char* const kTypeNames[] = {"FREE", "TARGET"};

// The stored plane quantity sizes a read into the fixed plane array: one above the array (or
// below zero) is a broken stream, not something to clamp and go on with. Only the reader
// checks; the camera's own quantity is always within the array.
void CheckPlaneQuantity(FieldReader& f, int32_t& quantity) {
  if (quantity < 0 || quantity > Camera::MAX_PLANES) {
    f.Stream().Fail();
    quantity = 0;
  }
}

// Writer, linker and sizer leave the quantity as it is; a FieldReader picks the non-template
// overload above.
template <class Fields>
void CheckPlaneQuantity(Fields&, int32_t&) {}

// Rows 0 to 2 of column c; SetFrameFromWorld takes the axes from columns 0 to 2 and the location
// from column 3.
Vector3f Column(const Matrix4f& m, int c) { return Vector3f(m.m[0][c], m.m[1][c], m.m[2][c]); }

}  // namespace

const TypeRecord Camera::TYPE("Camera", &Object::TYPE);

bool Camera::RegisterStreamFactory() {
  FactoryMap::Register("ZelCamera", FactoryEntry{&CreateFromStreamOf<Camera>, &CreateNothing});
  return false;
}

Camera::Camera() {
  AddKeyedValue(KEY_FOV, &m_fov);
  AddKeyedValue(KEY_TARGET_DISTANCE, &m_target_distance);
  AddKeyedValue(KEY_FAR, &m_far);
  AddKeyedValue(KEY_NEAR, &m_near);
  AddKeyedValue(KEY_ORTOGRAPHICS, &m_ortographics);
  AddKeyedValue(KEY_ROLL, &m_roll);
  AddKeyedValue(KEY_CLIP_FAR, &m_clip_far);
  AddKeyedValue(KEY_CLIP_NEAR, &m_clip_near);
  ComputeSidePlanes();
  ComputeFramePlanes();
}

Camera::~Camera() = default;

const TypeRecord& Camera::GetTypeRecord() const { return TYPE; }

template <class Fields>
void Camera::StreamFields(Fields& f) {
  f.Value(m_near);
  f.Value(m_far);
  f.Value(m_frustum_left);
  f.Value(m_frustum_right);
  f.Value(m_frustum_top);
  f.Value(m_frustum_bottom);
  f.Value(m_viewport_left);
  f.Value(m_viewport_right);
  f.Value(m_viewport_top);
  f.Value(m_viewport_bottom);
  f.Value(m_location);
  f.Value(m_left);
  f.Value(m_up);
  f.Value(m_direction);
  f.Value(m_plane_quantity);
  // The quantity is checked before it sizes the plane read, so exactly that many planes are
  // streamed, not all 32.
  CheckPlaneQuantity(f, m_plane_quantity);
  f.Values(m_planes, m_plane_quantity);
  f.Value(m_type);
  f.Value(m_fov);
  f.Value(m_target_distance);
  f.Value(m_ortographics);
  f.Value(m_view_axis);
  f.Value(m_view_flip);
  f.Value(m_inherit_target_up);
  f.Value(m_clip_near);
  f.Value(m_clip_far);
}

void Camera::Load(SceneStream& stream, LinkRecord& record) {
  Object::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
}

void Camera::Save(SceneStream& stream) {
  Object::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

int32_t Camera::GetDiskSize() const { return Object::GetDiskSize() + FieldSizer::Of(*this); }

int32_t Camera::GetMemorySize() const {
  // A fixed size plus the name's bytes and terminator when the camera has a name.
  return 748 + (GetName() ? static_cast<int32_t>(strlen(GetName())) + 1 : 0);
}

std::unique_ptr<TextTree> Camera::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Camera>, TYPE);
  // A TARGET camera shows the three target settings after the 13 common strings; any other type
  // shows 13.
  const bool target = m_type == TARGET;
  auto tree = std::make_unique<TextTree>(target ? 16 : 13, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetString(1, FormatIndexedString(m_type, kTypeNames, 2, "type ="));
  tree->SetString(2, FormatPrintf("frustum = n: %f, f:%f, l:%f, r:%f, t:%f, b:%f",
                                  static_cast<double>(m_near), static_cast<double>(m_far),
                                  static_cast<double>(m_frustum_left),
                                  static_cast<double>(m_frustum_right),
                                  static_cast<double>(m_frustum_top),
                                  static_cast<double>(m_frustum_bottom)));
  tree->SetString(3, FormatPrintf("viewport = l: %f, r:%f, t:%f, b:%f",
                                  static_cast<double>(m_viewport_left),
                                  static_cast<double>(m_viewport_right),
                                  static_cast<double>(m_viewport_top),
                                  static_cast<double>(m_viewport_bottom)));
  tree->SetString(4, FormatVector3(m_location, "location ="));
  tree->SetString(5, FormatVector3(m_left, "left vec ="));
  tree->SetString(6, FormatVector3(m_up, "up vec ="));
  tree->SetString(7, FormatVector3(m_direction, "direction vec ="));
  tree->SetString(8, FormatFloat("FOV =", m_fov));
  tree->SetString(9, FormatFloat("target distance =", m_target_distance));
  tree->SetString(10, FormatBool(m_ortographics != 0, "ortographics ="));
  tree->SetString(11, FormatFloat("clip near =", m_clip_near));
  tree->SetString(12, FormatFloat("clip far =", m_clip_far));
  if (target) {
    tree->SetString(13, FormatInt(GetViewAxis(), "view axis ="));
    tree->SetString(14, FormatBool(m_view_flip != 0, "view flip ="));
    tree->SetString(15, FormatBool(m_inherit_target_up != 0, "inherit target's up vector="));
  }
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Object>, Object::TYPE));
  return tree;
}

void Camera::Update(float time) {
  Controller::UpdateAll(GetControllers(), time);
  ApplyFrustum();
  ApplyViewport();
  ApplyFrame();
}

void Camera::SetViewSize(int32_t, int32_t) {}

void Camera::ApplyFrustum() { ComputeSidePlanes(); }

void Camera::ApplyViewport() {}

void Camera::ApplyFrame() { ComputeFramePlanes(); }

// Each side normal is (sign n, -sign e) in axis and direction terms, scaled to unit length, which
// is perpendicular to the edge (e, n) from the eye; e.g. near 1 and left -0.5 give 1 / sqrt(1.25)
// = 0.894, axis weight 0.894 and direction weight 0.447.
void Camera::ComputeSidePlanes() {
  const float n = m_near;
  const float n2 = n * n;
  const float extents[4] = {m_frustum_left, m_frustum_right, m_frustum_bottom, m_frustum_top};
  // Left and bottom planes face +axis, right and top -axis.
  const float signs[4] = {1.0f, -1.0f, 1.0f, -1.0f};
  for (int i = 0; i < 4; ++i) {
    const float e = extents[i];
    const float inverse_length = 1.0f / std::sqrt(n2 + e * e);
    m_side_axis[i] = signs[i] * n * inverse_length;
    m_side_direction[i] = -signs[i] * e * inverse_length;
  }
}

// Side planes 0 and 1 use left and planes 2 and 3 use up; all pass through the location, so each
// constant is normal . location. With the location at the origin, unit direction d, near 1 and far
// 2, the near plane is (d, 1) and the far plane is (-d, -2), keeping 1 <= d . p <= 2.
void Camera::ComputeFramePlanes() {
  const Vector3f axes[4] = {m_left, m_left, m_up, m_up};
  for (int i = 0; i < 4; ++i) {
    Vector3f normal = Vector3f::Add(Vector3f::Scale(axes[i], m_side_axis[i]),
                                    Vector3f::Scale(m_direction, m_side_direction[i]));
    m_planes[i] = Plane(normal, Vector3f::Dot(normal, m_location));
  }
  const float d_dot_e = Vector3f::Dot(m_direction, m_location);
  m_planes[FAR_PLANE] = Plane(Vector3f::Scale(m_direction, -1.0f), -(d_dot_e + m_far));
  m_planes[NEAR_PLANE] = Plane(m_direction, d_dot_e + m_near);
}

void Camera::SetFrameFromWorld(const Matrix4f& world) {
  m_location = Column(world, 3);
  // Only a FREE camera takes its axes from the matrix, the view direction being the negated third
  // column; any other type aims from the new location at the stored target and keeps its left and
  // up.
  if (m_type != FREE) {
    m_direction = Vector3f::Subtract(m_target_position, m_location);
  } else {
    m_left = Column(world, 0);
    m_up = Column(world, 1);
    m_direction = Vector3f::Scale(Column(world, 2), -1.0f);
  }
  ApplyFrame();
}

void Camera::SetTargetFromWorld(const Matrix4f& world) {
  m_target_position = Column(world, 3);
  // Up and left are reset for every type, even for a FREE camera that returns below; up is the
  // target's third column only with inherit set, else +Z. Only a TARGET camera then re-aims,
  // measures its distance and recomputes the planes.
  m_up = m_inherit_target_up ? Column(world, 2) : Vector3f(0.0f, 0.0f, 1.0f);
  m_left = Vector3f(-1.0f, 0.0f, 0.0f);
  if (m_type != TARGET) return;
  m_direction = Vector3f::Subtract(m_target_position, m_location);
  UpdateTargetDistance();
  ApplyFrame();
}

void Camera::UpdateTargetDistance() {
  m_target_distance = Vector3f::Length(Vector3f::Subtract(m_target_position, m_location));
}

bool Camera::IsPolygonCulled(int32_t count, const Vector3f* vertices, bool skip_near) const {
  if (count <= 0 || !vertices) return false;
  // Planes are tried from the last one in use down to 0; apart from a skipped near plane, the
  // first plane with every vertex outside decides.
  for (int32_t p = m_plane_quantity - 1; p >= 0; --p) {
    if (skip_near && p == NEAR_PLANE) continue;
    const Plane plane = GetCullingPlane(p);
    bool all_outside = true;
    for (int32_t v = 0; v < count; ++v) {
      // A vertex on the plane, or one with a NaN distance, does not count as outside; an empty or
      // null polygon is never culled.
      if (!(Vector3f::Dot(plane.Normal, vertices[v]) - plane.Constant < 0.0f)) {
        all_outside = false;
        break;
      }
    }
    if (all_outside) return true;
  }
  return false;
}

float Camera::GetCornerCosSquared() const {
  const float n2 = m_near * m_near;
  // The larger magnitude of each pair is used, the farthest corner of an off-centre window; e.g.
  // near 1 and extents 0.5 give 1 / (1 + 0.25 + 0.25) = 0.667.
  const float horizontal = std::max(std::fabs(m_frustum_left), std::fabs(m_frustum_right));
  const float vertical = std::max(std::fabs(m_frustum_top), std::fabs(m_frustum_bottom));
  return n2 / (n2 + horizontal * horizontal + vertical * vertical);
}

bool Camera::SetDrawnView(const Matrix4f& world_to_clip) {
  // A point is drawn when -w <= x, y, z <= w in clip coordinates: each bound is the plane
  // (row 3 +- row k) . (p, 1) >= 0, in the order left, right, bottom, top, far, near.
  static constexpr int32_t kRow[FRUSTUM_PLANES] = {0, 0, 1, 1, 2, 2};
  static constexpr float kSign[FRUSTUM_PLANES] = {1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f};
  const auto& m = world_to_clip.m;
  Plane planes[FRUSTUM_PLANES];
  for (int32_t i = 0; i < FRUSTUM_PLANES; ++i) {
    const float* row = m[kRow[i]];
    const Vector3f normal(m[3][0] + kSign[i] * row[0], m[3][1] + kSign[i] * row[1],
                          m[3][2] + kSign[i] * row[2]);
    const float offset = m[3][3] + kSign[i] * row[3];
    const float length = Vector3f::Length(normal);
    // Every plane is checked before any is stored, so a refused matrix leaves the earlier drawn
    // view, mask and flag as they were.
    if (!(length > 0.0f) || !std::isfinite(length) || !std::isfinite(offset)) return false;
    // E.g. row 3 = (0, 0, 0, 1) and row 0 = (1, 0, 0, 0) give left normal (1, 0, 0), offset 1 and
    // constant -1, the plane x >= -1.
    planes[i] = Plane(Vector3f::Scale(normal, 1.0f / length), -offset / length);
  }
  for (int32_t i = 0; i < FRUSTUM_PLANES; ++i) m_drawn_planes[i] = planes[i];
  // All six stand in, undoing what earlier SetPlane calls on planes 0 to 5 had taken over.
  m_drawn_standing = (1u << FRUSTUM_PLANES) - 1u;
  m_drawn_view = true;
  return true;
}

Plane Camera::GetCullingPlane(int32_t index) const {
  // A portal of a camera storing fewer than six planes pushes its own over one of the frustum's.
  if (m_drawn_view && index >= 0 && index < FRUSTUM_PLANES &&
      (m_drawn_standing & (1u << index)) != 0) {
    return m_drawn_planes[index];
  }
  return GetPlane(index);
}

Camera::DrawnViewScope::DrawnViewScope(Camera& camera, const Matrix4f& world_to_clip)
    : m_camera(&camera), m_had(camera.m_drawn_view), m_had_standing(camera.m_drawn_standing) {
  // The earlier state is copied before setting, so the destructor restores it whether or not
  // SetDrawnView accepted the matrix, and whatever the mask became meanwhile.
  std::copy(camera.m_drawn_planes, camera.m_drawn_planes + FRUSTUM_PLANES, m_had_planes);
  m_set = camera.SetDrawnView(world_to_clip);
}

Camera::DrawnViewScope::~DrawnViewScope() {
  std::copy(m_had_planes, m_had_planes + FRUSTUM_PLANES, m_camera->m_drawn_planes);
  m_camera->m_drawn_standing = m_had_standing;
  m_camera->m_drawn_view = m_had;
}

void Camera::SetFrustum(float near, float far, float left, float right, float top,
                        float bottom) {
  // Only stores; the side and frame planes follow at the next ApplyFrustum and ApplyFrame, as in
  // Update.
  m_near = near;
  m_far = far;
  m_frustum_left = left;
  m_frustum_right = right;
  m_frustum_top = top;
  m_frustum_bottom = bottom;
}

void Camera::SetViewport(float left, float right, float top, float bottom) {
  m_viewport_left = left;
  m_viewport_right = right;
  m_viewport_top = top;
  m_viewport_bottom = bottom;
}

void Camera::SetFrame(const Vector3f& location, const Vector3f& left, const Vector3f& up,
                      const Vector3f& direction) {
  m_location = location;
  m_left = left;
  m_up = up;
  m_direction = direction;
}

bool Camera::SetPlaneQuantity(int32_t quantity) {
  if (quantity < 0 || quantity > MAX_PLANES) return false;
  // A portal pops its planes by lowering the quantity: the drawn planes they took over stand in
  // again, or what is drawn later in the frame would be culled against a portal left behind.
  for (int32_t i = quantity; i < FRUSTUM_PLANES; ++i) {
    m_drawn_standing |= static_cast<uint8_t>(1u << i);
  }
  m_plane_quantity = quantity;
  return true;
}

Plane Camera::GetPlane(int32_t index) const {
  if (index < 0 || index >= MAX_PLANES) return Plane();
  return m_planes[index];
}

bool Camera::SetPlane(int32_t index, const Plane& plane) {
  if (index < 0 || index >= MAX_PLANES) return false;
  m_planes[index] = plane;
  // A frustum plane set here is the one culling uses until SetDrawnView, or a plane quantity at or
  // below its index, sets its bit again; planes 6 and up have no drawn counterpart.
  if (index < FRUSTUM_PLANES) m_drawn_standing &= static_cast<uint8_t>(~(1u << index));
  return true;
}

void Camera::SetClip(float clip_near, float clip_far) {
  m_clip_near = clip_near;
  m_clip_far = clip_far;
}

}  // namespace zel
