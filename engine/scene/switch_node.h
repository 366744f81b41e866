#pragma once

#include <cstdint>

#include "engine/scene/node.h"

namespace zel {

// A node that draws and picks only its active child (all children are still updated).
class SwitchNode : public Node {
 public:
  static const TypeRecord TYPE;
  static constexpr int32_t SN_INVALID_CHILD = -1;

  SwitchNode();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~SwitchNode() override;

 public:
  void Pick(const Vector3f& origin, const Vector3f& direction,
            std::vector<std::unique_ptr<PickHit>>& hits) override;
  // The active child through DrawIfVisible; nothing for -1, an empty slot or an index outside
  // the array.
  void Draw(Renderer& renderer) override;

  int32_t GetActiveChild() const { return m_active_child; }
  void SetActiveChild(int32_t index) { m_active_child = index; }

  template <class Fields>
  void StreamFields(Fields& fields);

  static bool RegisterStreamFactory();

 protected:
  void DrawActiveChild(Renderer& renderer);

 private:
  int32_t m_active_child = SN_INVALID_CHILD;
};

namespace {
[[maybe_unused]] const bool g_switch_node_registered = SwitchNode::RegisterStreamFactory();
}  // namespace

}  // namespace zel
