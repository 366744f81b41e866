#pragma once

#include "runtime/box2.h"
#include "runtime/vector2.h"
#include "runtime/viewport.h"

// The viewport of an OpenGL device window or off-screen buffer. The layout box is shown across
// the whole viewport; drawing is clipped to the frame box (the composition's rectangle).
class OpenGLViewportC : public ViewportC {
 public:
  // Which projection activate() reloads.
  enum ProjectionKind { PROJECTION_ORTHO = 0, PROJECTION_PERSPECTIVE = 1, PROJECTION_ORTHO_PIXEL = 2 };

  OpenGLViewportC();
  ~OpenGLViewportC() override;

  CoreObjectC* create() override;

  SuperClassIdC get_super_class_id() override;
  ClassIdC get_class_id() override;
  const char* get_name() override;
  DeviceInterfaceC* query_interface(SuperClassIdC super_class) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;

  void set_perspective(const Box2C& box, float fov_degrees, float aspect, float near_plane,
                       float far_plane) override;
  void set_ortho(const Box2C& box, float left, float right, float top, float bottom,
                 float near_plane, float far_plane) override;
  void set_ortho_pixel(const Box2C& box, float near_plane, float far_plane) override;
  Vector2C client_to_layout(const Vector2C& point) override;
  Vector2C layout_to_client(const Vector2C& point) override;
  Vector2C client_to_layout_delta(const Vector2C& delta) override;
  Vector2C layout_to_client_delta(const Vector2C& delta) override;
  const Box2C& get_layout() override;
  const Box2C& get_frame() override;
  int get_width() override;
  int get_height() override;
  float get_pixel_aspect() override;
  void set_pixel_aspect(float aspect) override;
  void set_dimension(int x, int y, int width, int height) override;
  void set_layout(const Box2C& layout) override;
  void set_frame(const Box2C& frame) override;
  int activate() override;

  // What the last set operation stored, for callers that restore or inspect it.
  int get_projection_kind() const { return m_projection_kind; }
  void get_scissor(int out[4]) const;
  void get_projection(double out[6]) const;

 private:
  void update_scales();
  // Clips the box to the frame, turns it into a pixel rectangle and enables scissoring.
  void set_scissor(const Box2C& box);

  Box2C m_layout;
  Box2C m_frame;
  int m_width = 0;
  int m_height = 0;
  int m_x = 0;
  int m_y = 0;
  // Layout units per pixel and pixels per layout unit; all 0 while layout or size is
  // degenerate, so mapping never divides by zero.
  double m_layout_per_pixel_x = 0.0;
  double m_layout_per_pixel_y = 0.0;
  double m_pixel_per_layout_x = 0.0;
  double m_pixel_per_layout_y = 0.0;
  float m_pixel_aspect = 1.0f;
  int m_projection_kind = PROJECTION_ORTHO;
  int m_scissor[4] = {0, 0, 1, 1};
  // left, right, bottom, top, near, far
  double m_projection[6] = {-1.0, 1.0, -1.0, 1.0, -1.0, 1.0};
};
