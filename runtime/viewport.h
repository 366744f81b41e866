#pragma once

#include "runtime/device_interface.h"

class Box2C;
class Vector2C;

// Maps layout coordinates (the composition's units, y up) onto the pixels of a device window
// or off-screen buffer, and sets projections for an effect's layout box. The operation order
// is part of the plug-in interface.
class ViewportC : public DeviceInterfaceC {
 public:
  ~ViewportC() override = default;

  virtual void set_perspective(const Box2C& box, float fov_degrees, float aspect, float near_plane,
                               float far_plane) = 0;
  virtual void set_ortho(const Box2C& box, float left, float right, float top, float bottom,
                         float near_plane, float far_plane) = 0;
  virtual void set_ortho_pixel(const Box2C& box, float near_plane, float far_plane) = 0;
  virtual Vector2C client_to_layout(const Vector2C& point) = 0;
  virtual Vector2C layout_to_client(const Vector2C& point) = 0;
  virtual Vector2C client_to_layout_delta(const Vector2C& delta) = 0;
  virtual Vector2C layout_to_client_delta(const Vector2C& delta) = 0;
  virtual const Box2C& get_layout() = 0;
  virtual const Box2C& get_frame() = 0;
  virtual int get_width() = 0;
  virtual int get_height() = 0;
  virtual float get_pixel_aspect() = 0;
  virtual void set_pixel_aspect(float aspect) = 0;
  virtual void set_dimension(int x, int y, int width, int height) = 0;
  virtual void set_layout(const Box2C& layout) = 0;
  virtual void set_frame(const Box2C& frame) = 0;
  // Reloads the projection and scissor of the last set operation; the GL viewport itself is
  // the owner's business.
  virtual int activate() = 0;
};
