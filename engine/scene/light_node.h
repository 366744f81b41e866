#pragma once

#include "engine/foundation/pointer.h"
#include "engine/scene/light.h"
#include "engine/scene/node.h"

namespace zel {

// A node that places its light and runs the light's controllers: every world update hands the
// node's render transform to the light.
class LightNode : public Node {
 public:
  static const TypeRecord TYPE;

  LightNode();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Link(SceneStream& stream, LinkRecord& record) override;
  bool Register(SceneStream& stream) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~LightNode() override;

 public:
  Object* FindByName(const char* name) override;
  void FindAllByName(const char* name, std::vector<Object*>& found) override;
  void UpdateWorldState(float time) override;

  Light* GetLight() const { return m_light.Get(); }
  void SetLight(Light* light) { m_light = light; }

  template <class Fields>
  void StreamFields(Fields& fields);

  static bool RegisterStreamFactory();

 private:
  Pointer<Light> m_light;
};

namespace {
[[maybe_unused]] const bool g_light_node_registered = LightNode::RegisterStreamFactory();
}  // namespace

}  // namespace zel
