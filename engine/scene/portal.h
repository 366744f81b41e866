#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/matrix3f.h"
#include "engine/foundation/object.h"
#include "engine/foundation/vector3f.h"

namespace zel {

class ConvexRegion;
class Renderer;

// A planar polygon in a convex region that leads into a neighbouring region. Its region draws
// it: an open portal the camera sees narrows the camera's culling planes to the cone from the
// eye through the polygon and draws the neighbour under them. The neighbour is not held (the
// regions and their portals form cycles).
class Portal : public Object {
 public:
  static const TypeRecord TYPE;

  Portal();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Link(SceneStream& stream, LinkRecord& record) override;
  bool Register(SceneStream& stream) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~Portal() override;

 public:
  // World vertex i = scale * (rotate * model vertex i) + translate. Nothing is computed again
  // for the triple of the last update: a region's world update runs once a frame over every
  // portal it lists, and a list may hold one portal of many vertices many times.
  void UpdateWorldData(const Matrix3f& rotate, const Vector3f& translate, float scale);
  // Nothing when closed, without a neighbour, or when the polygon lies wholly outside one of
  // the camera's planes (the near plane aside). Otherwise pushes one plane an edge (as many as
  // the camera has room for), draws the neighbour and takes exactly the pushed planes off.
  void Draw(Renderer& renderer);
  // The steps of the frame a draw takes: one, and one a vertex when it tests the polygon.
  int64_t GetDrawSteps() const {
    return m_open && m_adjacent_region ? 1 + int64_t{GetVertexCount()} : 1;
  }

  int32_t GetVertexCount() const { return static_cast<int32_t>(m_model_vertices.size()); }
  const std::vector<Vector3f>& GetModelVertices() const { return m_model_vertices; }
  const std::vector<Vector3f>& GetWorldVertices() const { return m_world_vertices; }
  // Sets the polygon in the region's model space; the world vertices wait for the next update.
  void SetModelVertices(const std::vector<Vector3f>& vertices);
  bool IsOpen() const { return m_open != 0; }
  void SetOpen(bool open) { m_open = open ? 1 : 0; }
  ConvexRegion* GetAdjacentRegion() const { return m_adjacent_region; }
  void SetAdjacentRegion(ConvexRegion* region) { m_adjacent_region = region; }

  template <class Fields>
  void StreamFields(Fields& fields);

  static bool RegisterStreamFactory();

 private:
  std::vector<Vector3f> m_model_vertices;
  std::vector<Vector3f> m_world_vertices;  // as many as the model vertices
  // The triple the world vertices were computed from, when they were since the model vertices
  // were last set.
  bool m_world_current = false;
  Matrix3f m_world_rotate;
  Vector3f m_world_translate;
  float m_world_scale = 0.0f;
  ConvexRegion* m_adjacent_region = nullptr;  // not held
  uint8_t m_open = 0;
};

namespace {
[[maybe_unused]] const bool g_portal_registered = Portal::RegisterStreamFactory();
}  // namespace

}  // namespace zel
