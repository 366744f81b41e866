#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/vector3f.h"
#include "engine/scene/controller.h"

namespace zel {

class Geometry;

// Moves a point set: the whole geometry translates along one axis and turns about another at
// given speeds, and every point moves along its own axis while its normal turns about its own.
// The speeds are scaled by the controller time of each update and accumulate into the geometry.
// The point arrays hold one entry per vertex of the controlled geometry.
class PointController : public Controller {
 public:
  static const TypeRecord TYPE;

  PointController();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~PointController() override;

 public:
  // Sets the object, then sizes and resets the arrays to its vertex quantity.
  void SetObject(Object* object) override;
  // Moves the geometry when active; always false.
  bool Update(float time) override;

  // Own virtual operations, after Controller's, in this order.
  // System values back to their defaults; n point entries at theirs (none for n < 1).
  virtual void ResizePointArrays(int32_t n);
  virtual void UpdateSystemMotion(float time);
  virtual void UpdatePointMotion(float time);

  float GetSystemLinearSpeed() const { return m_system_linear_speed; }
  void SetSystemLinearSpeed(float speed) { m_system_linear_speed = speed; }
  float GetSystemAngularSpeed() const { return m_system_angular_speed; }
  void SetSystemAngularSpeed(float speed) { m_system_angular_speed = speed; }
  const Vector3f& GetSystemLinearAxis() const { return m_system_linear_axis; }
  void SetSystemLinearAxis(const Vector3f& axis) { m_system_linear_axis = axis; }
  const Vector3f& GetSystemAngularAxis() const { return m_system_angular_axis; }
  void SetSystemAngularAxis(const Vector3f& axis) { m_system_angular_axis = axis; }

  int32_t GetPointQuantity() const { return static_cast<int32_t>(m_point_linear_speeds.size()); }
  // Ignored outside the arrays.
  void SetPointLinearMotion(int32_t i, float speed, const Vector3f& axis);
  void SetPointAngularMotion(int32_t i, float speed, const Vector3f& axis);

  // Enters "ZelPointController" in the factory map; always false.
  static bool RegisterStreamFactory();

 protected:
  // The controlled object when it is the geometry this class moves, else null.
  virtual Geometry* GetControlledGeometry() const;
  // Points in use (at most the vertex quantity).
  virtual int32_t GetActiveQuantity() const;
  // Vertex quantity of the controlled geometry; 0 without one.
  int32_t GetVertexQuantity() const;
  // Points that every array can serve: the active quantity, bounded by all point arrays and
  // the vertex container.
  int32_t GetMovablePointCount() const;

 private:
  float m_system_linear_speed = 0.0f;
  float m_system_angular_speed = 0.0f;
  Vector3f m_system_linear_axis{0.0f, 0.0f, 1.0f};
  Vector3f m_system_angular_axis{0.0f, 0.0f, 1.0f};
  std::vector<float> m_point_linear_speeds;
  std::vector<float> m_point_angular_speeds;
  std::vector<Vector3f> m_point_linear_axes;
  std::vector<Vector3f> m_point_angular_axes;
};

namespace {
[[maybe_unused]] const bool g_point_controller_registered = PointController::RegisterStreamFactory();
}  // namespace

}  // namespace zel
