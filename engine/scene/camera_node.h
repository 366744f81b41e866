#pragma once

#include "engine/foundation/pointer.h"
#include "engine/scene/camera.h"
#include "engine/scene/node.h"

namespace zel {

// A node that places its camera: every world update hands the node's render transform to the
// camera, which takes its location (and, when FREE, its axes) from it.
class CameraNode : public Node {
 public:
  static const TypeRecord TYPE;

  CameraNode();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Link(SceneStream& stream, LinkRecord& record) override;
  bool Register(SceneStream& stream) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~CameraNode() override;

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
[[maybe_unused]] const bool g_camera_node_registered = CameraNode::RegisterStreamFactory();
}  // namespace

}  // namespace zel
