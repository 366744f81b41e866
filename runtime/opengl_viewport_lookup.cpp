/*
 * Finds the OpenGL device of a device context and asks it for its viewport interface; both outputs
 * are cleared first, so every false return leaves them null.
 */
#include "runtime/opengl_viewport_lookup.h"

#include "runtime/class_id.h"
#include "runtime/device_context.h"
#include "runtime/device_interface.h"
#include "runtime/viewport.h"

bool find_opengl_viewport(DeviceContextC* device_context, DeviceInterfaceC*& device,
                          ViewportC*& viewport) {
  device = nullptr;
  viewport = nullptr;
  if (device_context == nullptr) return false;
  DeviceInterfaceC* opengl = device_context->get_device(CLASS_OPENGL_DEVICE);
  if (opengl == nullptr) return false;
  DeviceInterfaceC* view = opengl->query_interface(SUPERCLASS_VIEWPORT);
  // Only an interface of the viewport family has the viewport's operations.
  if (view == nullptr || view->get_super_class_id() != SUPERCLASS_VIEWPORT) return false;
  device = opengl;
  // The family check above is what this downcast rests on.
  viewport = static_cast<ViewportC*>(view);
  return true;
}
