#include "tools/show_builder/puppet_scene.h"

#include "engine/scene/camera.h"
#include "engine/scene/camera_node.h"
#include "engine/scene/node.h"
#include "plugins/image/simple_image_effect.h"
#include "plugins/scene/ulk_player_effect.h"
#include "tools/show_builder/show_document.h"
#include "tools/show_builder/show_layers.h"
#include "tools/show_builder/show_media.h"

namespace puppet_scene {

using namespace show_layers;

zel::Node* make(const Media&) {
  auto* root = new zel::Node();
  root->SetName("puppet");
  auto* camera = new zel::Camera();
  camera->SetFOV(90.0f);
  camera->SetFrustum(1.0f, 40.0f, -0.5f, 0.5f, 0.5f, -0.5f);
  camera->SetClip(1.0f, 40.0f);
  auto* camera_node = new zel::CameraNode();
  camera_node->SetName("Cam");
  camera_node->SetCamera(camera);
  camera_node->SetLocalTranslate(zel::Vector3f(0.0f, 0.0f, 6.0f));
  root->SetChild(0, camera_node);
  return root;
}

void add_layers(ShowDocumentC& doc, const Media& m, FileHandleC* scene) {
  const int from = ticks(kFromBeat), to = ticks(kToBeat);
  doc.add_layer("Puppet backdrop", simple(m.backgrounds[1], 400, 300, 3.3f, 2.5f), from, to);
  doc.add_layer("Puppet", scene_player(scene), from, to);
}

}  // namespace puppet_scene
