#include "tools/frame_render/document_window.h"

#include "player/builtin_classes.h"
#include "runtime/box2.h"
#include "runtime/device_context.h"
#include "runtime/graphics_device.h"
#include "runtime/player.h"
#include "runtime/plugin_dll.h"
#include "runtime/scene.h"
#include "runtime/viewport.h"

namespace {

// Any control id will do: the window is the only one.
constexpr int WINDOW_ID = 123;

}  // namespace

GraphicsDeviceC* open_document_window(PlayerC& player, PluginDllC& blur, const char* blur_path,
                                      const uint8_t* document, std::size_t size,
                                      const char*& error) {
  player.init(nullptr, false);
  register_builtin_classes(player);
  if (!blur.load(blur_path)) {
    error = "the blur module did not load";
    return nullptr;
  }
  for (int i = 0; i < blur.get_classdesc_count(); ++i) player.register_class(blur.get_classdesc(i));
  if (size == 0 || player.load_document_from_memory(document, size) != 0) {
    error = "the document did not load";
    return nullptr;
  }
  SceneC* scene = player.get_scene();
  DocumentLinkC& link = player.get_document_link();
  link.set_scene(scene);
  link.set_file_list(player.get_file_list());
  link.set_device_context(player.get_device_context());
  auto* device = static_cast<GraphicsDeviceC*>(
      player.get_device_context()->get_device_by_super_class(SUPERCLASS_GRAPHICS_DEVICE));
  if (device == nullptr) {
    error = "the document holds no graphics device";
    return nullptr;
  }
  const int width = scene->get_width();
  const int height = scene->get_height();
  const Box2C box(Vector2C(0, 0), Vector2C(static_cast<float>(width), static_cast<float>(height)));
  if (auto* viewport = static_cast<ViewportC*>(device->query_interface(SUPERCLASS_VIEWPORT))) {
    viewport->set_layout(box);
    viewport->set_frame(box);
  }
  if (!device->create_window(nullptr, nullptr, WINDOW_ID, GraphicsDeviceC::MODE_FRAMED, width,
                             height, 32, &link)) {
    error = "no OpenGL window (no X server?)";
    return nullptr;
  }
  player.initialize_document(1);
  return device;
}
