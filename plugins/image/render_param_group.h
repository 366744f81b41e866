#pragma once

#include <cstdint>

#include "runtime/fixed_param_group.h"

// The "Render" group of the Extended Image effect: the OpenGL settings and buffer clears the
// effect applies before it draws its image. Many settings offer -1 ("N/A"): leave that
// setting as it is. Evaluate() reads the 48 parameters into a cache of OpenGL values;
// ClearBuffers() and ApplyStates() issue them.
class RenderParamGroup : public FixedParamGroup {
 public:
  static constexpr int PARAM_COUNT = 48;

  // The parameters by index (which is also their id).
  enum ParamId : int {
    AMBIENT_COLOR, LIGHTING, FLAT_MODEL, BLENDING, SRC_BLEND, DST_BLEND, CLEAR_COLOR,
    COLOR_VALUE, RED_MASK, GREEN_MASK, BLUE_MASK, ALPHA_MASK, CLEAR_DEPTH, DEPTH_VALUE,
    DEPTH_MASK, DEPTH_TEST, DEPTH_FUNCTION, CLEAR_STENCIL, STENCIL_VALUE, STENCIL_TEST,
    STENCIL_FUNCTION, STENCIL_REF, STENCIL_MASK, STENCIL_SFAIL, STENCIL_DPFAIL, STENCIL_DPPASS,
    ALPHA_TEST, ALPHA_FUNCTION, ALPHA_COEF, LOGIC_OP, LOGIC_OP_MODE, SCISSOR_TEST,
    POLYGON_SMOOTH, OFFSET_FILL, OFFSET_LINE, OFFSET_POINT, OFFSET_FACTOR, OFFSET_UNITS,
    LINE_SMOOTH, LINE_WIDTH, LINE_STIPPLE, LS_FACTOR, LS_PATTERN, POINT_SMOOTH, POINT_SIZE,
    CULL_FACE, CULLING, NORMALIZE,
  };

  RenderParamGroup();
  explicit RenderParamGroup(RenderParamGroup* source);
  ~RenderParamGroup() override = default;

  // A new group with its 48 parameters, named "Render"; owned by the caller.
  static RenderParamGroup* create(EffectC* parent);

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;

  virtual void Evaluate(int time);
  // Clears the buffers the cache selects (glClear also with an empty mask), when the clear's
  // pixels fit in the frame's budget.
  virtual void ClearBuffers();
  virtual void ApplyStates();

 private:
  void create_parameters();

  // Flags: the low byte of the parameter, so -1 ("leave") is 255.
  ColorC m_ambient{0.0f, 0.0f, 0.0f, 1.0f};
  uint8_t m_lighting = 0;
  uint8_t m_flat_model = 0;
  uint8_t m_polygon_smooth = 0;
  uint8_t m_blending = 0;
  uint8_t m_alpha_test = 0;
  uint8_t m_depth_test = 0;
  uint8_t m_scissor_test = 0;
  uint8_t m_stencil_test = 0;
  uint8_t m_logic_op = 0;
  uint8_t m_cull_face = 0;
  uint8_t m_culling = 0;
  uint8_t m_clear_color = 0;
  uint8_t m_normalize = 0;
  uint8_t m_clear_depth = 0;
  uint8_t m_clear_stencil = 0;
  uint8_t m_offset_fill = 0;
  uint8_t m_offset_line = 0;
  uint8_t m_offset_point = 0;
  uint8_t m_line_smooth = 0;
  uint8_t m_point_smooth = 0;
  uint8_t m_line_stipple = 0;
  int m_src_blend = -1;
  int m_dst_blend = -1;
  int m_alpha_function = -1;
  int m_depth_function = -1;
  int m_stencil_function = -1;
  int m_stencil_ref = 0;
  int m_stencil_mask = -1;
  int m_stencil_ops[3] = {-1, -1, -1};
  int m_logic_mode = -1;
  int m_color_masks[4] = {-1, -1, -1, -1};
  int m_depth_mask = -1;
  int m_stencil_clear = 0;
  int m_stipple_factor = 1;
  float m_alpha_ref = 0.0f;
  float m_line_width = 1.0f;
  float m_offset_factor = 1.0f;
  float m_offset_units = 1.0f;
  float m_clear_depth_value = 1.0f;
  float m_point_size = 1.0f;
  ColorC m_clear_color_value{0.0f, 0.0f, 0.0f, 1.0f};
  uint16_t m_stipple_pattern = 0;
};
