/*
 * Moves a point set frame by frame. Update converts the host time to controller time;
 * UpdateSystemMotion then shifts and turns the whole geometry's local transform, and
 * UpdatePointMotion moves each vertex along its own axis and turns its normal about its own. Both
 * steps go through the virtual GetControlledGeometry, so a subclass that accepts a different
 * geometry changes every path at once. The four point arrays always share one size, set by
 * ResizePointArrays from SetObject or Load, while Save writes them at the geometry's current
 * vertex quantity.
 */
#include "engine/animation/point_controller.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/math_constants.h"
#include "engine/foundation/matrix3f.h"
#include "engine/foundation/quaternion.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/geometry.h"
#include "engine/scene/polypoint.h"

namespace zel {

namespace {

// Also the member defaults, and the padding for axes that Save writes past the end of a short
// array.
constexpr Vector3f kDefaultAxis{0.0f, 0.0f, 1.0f};

// Components in X, Y, Z order, the same order WriteVector uses.
void ReadVector(SceneStream& stream, Vector3f& v) {
  v.X = stream.ReadFloat();
  v.Y = stream.ReadFloat();
  v.Z = stream.ReadFloat();
}

void WriteVector(SceneStream& stream, const Vector3f& v) {
  stream.WriteFloat(v.X);
  stream.WriteFloat(v.Y);
  stream.WriteFloat(v.Z);
}

// Entry i, or the default for an entry the array does not have.
template <class T>
T EntryOr(const std::vector<T>& values, int32_t i, const T& fallback) {
  return i < static_cast<int32_t>(values.size()) ? values[static_cast<size_t>(i)] : fallback;
}

}  // namespace

const TypeRecord PointController::TYPE("PointController", &Controller::TYPE);

bool PointController::RegisterStreamFactory() {
  FactoryMap::Register("ZelPointController",
                       FactoryEntry{&CreateFromStreamOf<PointController>, &CreateNothing});
  return false;
}

PointController::PointController() = default;

PointController::~PointController() = default;

const TypeRecord& PointController::GetTypeRecord() const { return TYPE; }

Geometry* PointController::GetControlledGeometry() const {
  return static_cast<Geometry*>(CastTo(GetObject(), Polypoint::TYPE));
}

int32_t PointController::GetActiveQuantity() const {
  const Polypoint* points = static_cast<Polypoint*>(CastTo(GetObject(), Polypoint::TYPE));
  return points ? points->GetActiveQuantity() : 0;
}

int32_t PointController::GetVertexQuantity() const {
  const Geometry* geometry = GetControlledGeometry();
  return geometry ? std::max(0, geometry->GetVertexQuantity()) : 0;
}

// Example: 10 active points, a vertex container of 8 and arrays of 12 give 8; a missing container
// gives 0.
int32_t PointController::GetMovablePointCount() const {
  const Geometry* geometry = GetControlledGeometry();
  if (!geometry) return 0;
  const SmartVector3fDataContainer* vertices = geometry->GetVertexContainer();
  int32_t n = std::min(GetActiveQuantity(), vertices ? vertices->GetQuantity() : 0);
  n = std::min(n, GetPointQuantity());
  return std::max(0, n);
}

// The object must be set first, since the vertex quantity is read from it; every change of object
// clears all motion values.
void PointController::SetObject(Object* object) {
  Controller::SetObject(object);
  ResizePointArrays(GetVertexQuantity());
}

void PointController::ResizePointArrays(int32_t n) {
  m_system_linear_speed = 0.0f;
  m_system_angular_speed = 0.0f;
  m_system_linear_axis = kDefaultAxis;
  m_system_angular_axis = kDefaultAxis;
  const size_t count = n >= 1 ? static_cast<size_t>(n) : 0;
  m_point_linear_speeds.assign(count, 0.0f);
  m_point_angular_speeds.assign(count, 0.0f);
  m_point_linear_axes.assign(count, kDefaultAxis);
  m_point_angular_axes.assign(count, kDefaultAxis);
}

// GetPointQuantity is the size of all four arrays, so one check covers both writes.
void PointController::SetPointLinearMotion(int32_t i, float speed, const Vector3f& axis) {
  if (i < 0 || i >= GetPointQuantity()) return;
  m_point_linear_speeds[static_cast<size_t>(i)] = speed;
  m_point_linear_axes[static_cast<size_t>(i)] = axis;
}

void PointController::SetPointAngularMotion(int32_t i, float speed, const Vector3f& axis) {
  if (i < 0 || i >= GetPointQuantity()) return;
  m_point_angular_speeds[static_cast<size_t>(i)] = speed;
  m_point_angular_axes[static_cast<size_t>(i)] = axis;
}

bool PointController::Update(float time) {
  if (!IsActive() || !GetControlledGeometry()) return false;
  const float t = ToControllerTime(time);
  UpdateSystemMotion(t);
  UpdatePointMotion(t);
  return false;
}

void PointController::UpdateSystemMotion(float time) {
  Geometry* geometry = GetControlledGeometry();
  if (!geometry) return;
  // Translation accumulates: speed 2 and time 0.5 on axis (0,0,1) move the geometry by (0,0,1);
  // the axis is used as given, so its length scales the step.
  geometry->SetLocalTranslate(
      Vector3f::Add(geometry->GetLocalTranslate(),
                    Vector3f::Scale(m_system_linear_axis, time * m_system_linear_speed)));
  const Matrix3f turn =
      Matrix3f::FromAxisAngle(m_system_angular_axis, time * m_system_angular_speed);
  // The turn multiplies the current rotation on the left, and the product goes back into a
  // quaternion.
  geometry->SetLocalRotate(Quaternion::FromRotationMatrix(
      Matrix3f::Multiply(turn, Quaternion::ToRotationMatrix(geometry->GetLocalRotate()))));
}

void PointController::UpdatePointMotion(float time) {
  Geometry* geometry = GetControlledGeometry();
  if (!geometry) return;
  const int32_t n = GetMovablePointCount();
  Vector3f* vertices = geometry->GetVertices();
  for (int32_t i = 0; i < n; ++i) {
    const size_t k = static_cast<size_t>(i);
    vertices[i] = Vector3f::Add(
        vertices[i], Vector3f::Scale(m_point_linear_axes[k], time * m_point_linear_speeds[k]));
  }
  const SmartVector3fDataContainer* normal_container = geometry->GetNormalContainer();
  Vector3f* normals = geometry->GetNormals();
  if (!normals) return;
  // Only normals that both the normal container and the movable points reach are turned.
  const int32_t normal_count = std::min(n, normal_container->GetQuantity());
  for (int32_t i = 0; i < normal_count; ++i) {
    const size_t k = static_cast<size_t>(i);
    const Matrix3f turn =
        Matrix3f::FromAxisAngle(m_point_angular_axes[k], time * m_point_angular_speeds[k]);
    Vector3f normal = Matrix3f::Transform(turn, normals[i]);
    const float length = Vector3f::Length(normal);
    // Each turned normal is scaled back to unit length; one shorter than EPSILON becomes zero
    // instead of being divided by its length.
    normals[i] = length > EPSILON ? Vector3f::Scale(normal, 1.0f / length) : Vector3f::ZERO;
  }
}

void PointController::Load(SceneStream& stream, LinkRecord& record) {
  Controller::Load(stream, record);
  // System values go to locals first because ResizePointArrays resets them to defaults.
  const float linear_speed = stream.ReadFloat();
  const float angular_speed = stream.ReadFloat();
  Vector3f linear_axis;
  Vector3f angular_axis;
  ReadVector(stream, linear_axis);
  ReadVector(stream, angular_axis);
  const int32_t n = stream.ReadInt32();
  // 32 bytes per point: two floats and two three-float axes. A count the stream rejects gives
  // empty arrays, and then no point data is read.
  ResizePointArrays(stream.CheckCount(n, 32) ? n : 0);
  m_system_linear_speed = linear_speed;
  m_system_angular_speed = angular_speed;
  m_system_linear_axis = linear_axis;
  m_system_angular_axis = angular_axis;
  const int32_t count = GetPointQuantity();
  // Blocks in the order Save writes them: all linear speeds, all angular speeds, then all linear
  // axes and all angular axes.
  stream.ReadFloats(m_point_linear_speeds.data(), count);
  stream.ReadFloats(m_point_angular_speeds.data(), count);
  for (Vector3f& axis : m_point_linear_axes) ReadVector(stream, axis);
  for (Vector3f& axis : m_point_angular_axes) ReadVector(stream, axis);
}

void PointController::Save(SceneStream& stream) {
  Controller::Save(stream);
  // The count comes from the geometry, not the arrays, so Load sizes the arrays to the geometry as
  // it was when saved.
  const int32_t n = GetVertexQuantity();
  stream.WriteFloat(m_system_linear_speed);
  stream.WriteFloat(m_system_angular_speed);
  WriteVector(stream, m_system_linear_axis);
  WriteVector(stream, m_system_angular_axis);
  stream.WriteInt32(n);
  // Arrays that no longer match the geometry are written at its size, short ones padded.
  for (int32_t i = 0; i < n; ++i) stream.WriteFloat(EntryOr(m_point_linear_speeds, i, 0.0f));
  for (int32_t i = 0; i < n; ++i) stream.WriteFloat(EntryOr(m_point_angular_speeds, i, 0.0f));
  for (int32_t i = 0; i < n; ++i) WriteVector(stream, EntryOr(m_point_linear_axes, i, kDefaultAxis));
  for (int32_t i = 0; i < n; ++i) {
    WriteVector(stream, EntryOr(m_point_angular_axes, i, kDefaultAxis));
  }
}

// A collapsed tree defers expansion to BuildExpandedTreeOf; the expanded one is a header line with
// the Controller part as a collapsed child.
std::unique_ptr<TextTree> PointController::BuildTextTree(bool expanded) {
  if (!expanded) {
    return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<PointController>, TYPE);
  }
  auto tree = std::make_unique<TextTree>(1, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Controller>,
                                            Controller::TYPE));
  return tree;
}

int32_t PointController::GetMemorySize() const {
  return 148 + 32 * GetVertexQuantity() +
         (GetName() ? static_cast<int32_t>(strlen(GetName())) + 1 : 0);
}

int32_t PointController::GetDiskSize() const {
  // Example: 10 vertices add 320 bytes, 32 per point as Load reads them.
  return Object::GetDiskSize() + 68 + 32 * GetVertexQuantity();
}

}  // namespace zel
