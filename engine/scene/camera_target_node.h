#pragma once

#include "engine/foundation/pointer.h"
#include "engine/scene/camera.h"
#include "engine/scene/node.h"

namespace zel {

// A node that aims a camera: every world update hands the node's world transform (without the
// offset placement) to the camera as its target.
class CameraTargetNode : public Node {
 public:
  static const TypeRecord TYPE;

  CameraTargetNode();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Link(SceneStream& stream, LinkRecord& record) override;
  bool Register(SceneStream& stream) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~CameraTargetNode() override;

 public:
  Object* FindByName(const char* name) override;
  void FindAllByName(const char* name, std::vector<Object*>& found) override;
  void UpdateWorldState(float time) override;

  Camera* GetCamera() const { return m_camera.Get(); }
  void SetCamera(Camera* camera) { m_camera = camera; }

  template <class Fields>
  void StreamFields(Fields& fields);

  static bool RegisterStreamFactory();

 private:
  Pointer<Camera> m_camera;
};

namespace {
[[maybe_unused]] const bool g_camera_target_node_registered =
    CameraTargetNode::RegisterStreamFactory();
}  // namespace

}  // namespace zel
