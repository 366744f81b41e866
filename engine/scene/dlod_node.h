#pragma once

#include <cstdint>
#include <vector>

#include "engine/foundation/vector3f.h"
#include "engine/scene/switch_node.h"

namespace zel {

// Distance level of detail: a switch node that chooses, at drawing time, the child whose
// distance band holds the camera's distance to the node's centre. Its world update is deferred
// from the update pass to the draw, where the camera is known.
class DlodNode : public SwitchNode {
 public:
  static const TypeRecord TYPE;

  DlodNode();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~DlodNode() override;

 public:
  // Updates the subtree at the stored time, selects the level, draws it.
  void Draw(Renderer& renderer) override;
  // Stores the time and recomputes the bound only.
  void UpdateWorldState(float time) override;

  // Picks the active child from the camera location; -1 when no band holds it.
  void SelectLevel(const Vector3f& camera_location);

  const Vector3f& GetModelCenter() const { return m_model_center; }
  void SetModelCenter(const Vector3f& center) { m_model_center = center; }
  const Vector3f& GetWorldCenter() const { return m_world_center; }
  // Band i, [min, max), belongs to child slot i.
  void SetModelDistances(const std::vector<float>& minimum, const std::vector<float>& maximum);
  const std::vector<float>& GetModelMinDistances() const { return m_model_min; }
  const std::vector<float>& GetModelMaxDistances() const { return m_model_max; }
  const std::vector<float>& GetWorldMinSquared() const { return m_world_min_squared; }
  const std::vector<float>& GetWorldMaxSquared() const { return m_world_max_squared; }

  template <class Fields>
  void StreamFields(Fields& fields);

  static bool RegisterStreamFactory();

 private:
  float m_dlod_time = -3.4028235e38f;
  Vector3f m_model_center;
  Vector3f m_world_center;
  std::vector<float> m_model_min{0.0f};
  std::vector<float> m_model_max{0.0f};
  std::vector<float> m_world_min_squared{0.0f};
  std::vector<float> m_world_max_squared{0.0f};
};

namespace {
[[maybe_unused]] const bool g_dlod_node_registered = DlodNode::RegisterStreamFactory();
}  // namespace

}  // namespace zel
