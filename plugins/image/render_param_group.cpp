/*
 * Builds the 48 parameters of the "Render" group, reads their values at a time into cached OpenGL
 * values, and issues those values. Evaluate must run first, because ClearBuffers and ApplyStates
 * read only the members it fills. A labelled value of -1 ("N/A") becomes LEAVE (255) in the byte
 * flags and -1 in the int members, and the matching GL call is skipped. Polygon offset, line
 * width, point size, stipple and ambient have no such value and are set on every ApplyStates.
 * SLOTS pairs each parameter id with the chunk id it is saved under.
 */
#include "plugins/image/render_param_group.h"

#include <GL/gl.h>

#include "runtime/color_param.h"
#include "runtime/float_param.h"
#include "runtime/int_param.h"
#include "runtime/fill_run.h"
#include "runtime/fill_weigher.h"

namespace {

using enum RenderParamGroup::ParamId;

// In the order the parameters are saved.
constexpr FixedParamGroup::ChunkSlot SLOTS[] = {
    {AMBIENT_COLOR, 0x3000},   {LIGHTING, 0x5000},       {FLAT_MODEL, 0x7000},
    {POLYGON_SMOOTH, 0x8000},  {BLENDING, 0x9000},       {SRC_BLEND, 0x9001},
    {DST_BLEND, 0x9002},       {ALPHA_TEST, 0x9003},     {ALPHA_FUNCTION, 0x9004},
    {ALPHA_COEF, 0x9005},      {DEPTH_TEST, 0x9006},     {DEPTH_FUNCTION, 0x9007},
    {SCISSOR_TEST, 0x9008},    {STENCIL_TEST, 0x9009},   {STENCIL_FUNCTION, 0x9010},
    {STENCIL_REF, 0x9011},     {STENCIL_MASK, 0x9012},   {STENCIL_SFAIL, 0x9013},
    {STENCIL_DPFAIL, 0x9014},  {STENCIL_DPPASS, 0x9015}, {LOGIC_OP, 0x9016},
    {LOGIC_OP_MODE, 0x9017},   {CULL_FACE, 0x9018},      {CULLING, 0x9043},
    {LINE_WIDTH, 0x9019},      {OFFSET_FILL, 0x9020},    {OFFSET_FACTOR, 0x9021},
    {OFFSET_UNITS, 0x9022},    {NORMALIZE, 0x9023},      {CLEAR_COLOR, 0x9024},
    {COLOR_VALUE, 0x9025},     {RED_MASK, 0x9026},       {GREEN_MASK, 0x9027},
    {BLUE_MASK, 0x9028},       {ALPHA_MASK, 0x9029},     {CLEAR_DEPTH, 0x9030},
    {DEPTH_VALUE, 0x9031},     {DEPTH_MASK, 0x9032},     {CLEAR_STENCIL, 0x9033},
    {STENCIL_VALUE, 0x9034},   {OFFSET_LINE, 0x9035},    {OFFSET_POINT, 0x9036},
    {LINE_SMOOTH, 0x9037},     {POINT_SMOOTH, 0x9038},   {LINE_STIPPLE, 0x9039},
    {POINT_SIZE, 0x9040},      {LS_FACTOR, 0x9041},      {LS_PATTERN, 0x9042},
};
constexpr int SLOT_COUNT = sizeof(SLOTS) / sizeof(SLOTS[0]);
// A parameter counted in PARAM_COUNT without a slot, or a slot too many, stops the build here.
static_assert(SLOT_COUNT == RenderParamGroup::PARAM_COUNT);

// The byte a label value of -1 becomes when Evaluate narrows it to uint8_t; set_enabled and
// ApplyStates then make no call for that setting.
constexpr uint8_t LEAVE = 0xFF;

// Indexed by label value, in the order of the src labels after "N/A", not by GL value: the default
// 5 gives SRC_FACTORS[5], GL_SRC_ALPHA. A label added there must be added here at the same place.
const GLenum SRC_FACTORS[] = {GL_ZERO,      GL_ONE,           GL_DST_COLOR,
                              GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA_SATURATE, GL_SRC_ALPHA,
                              GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA};
// Same scheme for the dst labels, which lack GL_SRC_ALPHA_SATURATE: the default 5 gives
// GL_ONE_MINUS_SRC_ALPHA.
const GLenum DST_FACTORS[] = {GL_ZERO,      GL_ONE,           GL_SRC_COLOR,
                              GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                              GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA};
// Follows the "so" labels of the three stencil operations, value 0 "GL_ZERO" to 5 "GL_INVERT".
const GLenum STENCIL_OPS[] = {GL_ZERO, GL_KEEP, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT};

// A label value as its OpenGL constant; -1 (and any value without a constant) stays -1.
template <size_t N>
int map_label(int value, const GLenum (&table)[N]) {
  // The bounds check also keeps a stored value past the labels, such as 8 for DST_FACTORS, from
  // indexing beyond the table.
  if (value < 0 || value >= static_cast<int>(N)) return -1;
  return static_cast<int>(table[value]);
}

// For labels whose GL constants are consecutive: value v becomes first + v when 0 <= v < count, so
// depth function 3 gives GL_NEVER + 3, which is GL_LEQUAL; -1 and out-of-range values give -1.
int map_range(int value, GLenum first, int count) {
  if (value < 0 || value >= count) return -1;
  return static_cast<int>(first) + value;
}

// "GL_TRUE" is label 0 and "GL_FALSE" label 1.
int map_mask(int value) {
  // Because of this order, the default 0 of every colour mask and of the depth mask turns writing
  // on.
  if (value == 0) return GL_TRUE;
  if (value == 1) return GL_FALSE;
  return -1;
}

// Takes the low byte of an "en" label: 0 "Disabled" disables, 1 "Enabled" enables, and LEAVE makes
// no call.
void set_enabled(GLenum capability, uint8_t flag) {
  if (flag == LEAVE) return;
  if (flag != 0) {
    glEnable(capability);
  } else {
    glDisable(capability);
  }
}

}  // namespace

// Built without an effect and given its full parameter set here; the static create attaches the
// parent afterwards.
RenderParamGroup::RenderParamGroup() : FixedParamGroup(static_cast<EffectC*>(nullptr), SLOTS, SLOT_COUNT) {
  set_name("Render");
  create_parameters();
}

// Unlike the default constructor, it neither names the group nor calls create_parameters.
RenderParamGroup::RenderParamGroup(RenderParamGroup* source)
    : FixedParamGroup(source, SLOTS, SLOT_COUNT) {}

RenderParamGroup* RenderParamGroup::create(EffectC* parent) {
  auto* group = new RenderParamGroup();
  group->set_parent(parent);
  group->set_name("Render");
  return group;
}

CoreObjectC* RenderParamGroup::create() { return new RenderParamGroup(); }
EditableC* RenderParamGroup::create_undo_copy() { return new RenderParamGroup(this); }

// Each label array lists names from the lowest value up. All but "on" begin with "N/A" for -1,
// while the three clear switches are plain 0 Off, 1 On with no leave value.
void RenderParamGroup::create_parameters() {
  const char* const en[] = {"N/A", "Disabled", "Enabled"};
  const char* const tf[] = {"N/A", "GL_TRUE", "GL_FALSE"};
  const char* const on[] = {"Off", "On"};
  const char* const fn[] = {"N/A",       "GL_NEVER",    "GL_LESS",   "GL_EQUAL", "GL_LEQUAL",
                            "GL_GREATER", "GL_NOTEQUAL", "GL_GEQUAL", "GL_ALWAYS"};
  const char* const so[] = {"N/A",     "GL_ZERO", "GL_KEEP",  "GL_REPLACE",
                            "GL_INCR", "GL_DECR", "GL_INVERT"};
  const char* const src[] = {"N/A",          "GL_ZERO",
                             "GL_ONE",       "GL_DST_COLOR",
                             "GL_ONE_MINUS_DST_COLOR", "GL_SRC_ALPHA_SATURATE",
                             "GL_SRC_ALPHA", "GL_ONE_MINUS_SRC_ALPHA",
                             "GL_DST_ALPHA", "GL_ONE_MINUS_DST_ALPHA"};
  const char* const dst[] = {"N/A",          "GL_ZERO",
                             "GL_ONE",       "GL_SRC_COLOR",
                             "GL_ONE_MINUS_SRC_COLOR", "GL_SRC_ALPHA",
                             "GL_ONE_MINUS_SRC_ALPHA", "GL_DST_ALPHA",
                             "GL_ONE_MINUS_DST_ALPHA"};
  const char* const logic[] = {"N/A",      "GL_CLEAR",         "GL_AND",         "GL_AND_REVERSE",
                               "GL_COPY",  "GL_AND_INVERTED",  "GL_NOOP",        "GL_XOR",
                               "GL_OR",    "GL_NOR",           "GL_EQUIV",       "GL_INVERT",
                               "GL_OR_REVERSE", "GL_COPY_INVERTED", "GL_OR_INVERTED",
                               "GL_NAND",  "GL_SET"};
  const char* const culling[] = {"N/A", "GL_FRONT", "GL_BACK"};

  // Labelled ints: labels[0] names `first`, the rest the values after it.
  auto labelled = [this](const char* name, int value, int id, int first, int count,
                         const char* const* labels) {
    // The range runs from first to first + count - 1. For example, "Src Blend Factor" with first
    // -1 and count 10 runs from -1 to 8, one value per label.
    IntParamC* param =
        IntParamC::create(this, name, value, id, 2, true, first, first + count - 1, 1);
    // Reads count labels, so count must not exceed the array; each call below passes the array's
    // full length.
    for (int i = 0; i < count; ++i) param->add_label(first + i, labels[i]);
    add(param);
  };
  auto plain_int = [this](const char* name, int value, int id, int style, int min, int max) {
    add(IntParamC::create(this, name, value, id, style, true, min, max, 1));
  };
  auto real = [this](const char* name, float value, int id, float min, float max) {
    add(FloatParamC::create(this, name, value, id, 1, true, min, max, 0.01f));
  };
  auto colour = [this](const char* name, const ColorC& value, int id) {
    add(ColorParamC::create(this, name, value, id, 0x10, true));
  };

  colour("Ambient Color", ColorC(0.2f, 0.2f, 0.2f, 1.0f), AMBIENT_COLOR);
  labelled("Lighting", 0, LIGHTING, -1, 3, en);
  labelled("Flat Model", 0, FLAT_MODEL, -1, 3, en);
  labelled("Blending", 0, BLENDING, -1, 3, en);
  // Defaults 5 and 5 map through SRC_FACTORS and DST_FACTORS to GL_SRC_ALPHA and
  // GL_ONE_MINUS_SRC_ALPHA.
  labelled("Src Blend Factor", 5, SRC_BLEND, -1, 10, src);
  labelled("Dst Blend Factor", 5, DST_BLEND, -1, 9, dst);
  labelled("Clear Color Buffer", 0, CLEAR_COLOR, 0, 2, on);
  colour("Color Value", ColorC(0, 0, 0, 1), COLOR_VALUE);
  labelled("Red Color Mask", 0, RED_MASK, -1, 3, tf);
  labelled("Green Color Mask", 0, GREEN_MASK, -1, 3, tf);
  labelled("Blue Color Mask", 0, BLUE_MASK, -1, 3, tf);
  labelled("Alpha Color Mask", 0, ALPHA_MASK, -1, 3, tf);
  labelled("Clear Depth Buffer", 1, CLEAR_DEPTH, 0, 2, on);
  real("Depth Value", 1.0f, DEPTH_VALUE, 0.0f, 1.0f);
  labelled("Depth Mask", 0, DEPTH_MASK, -1, 3, tf);
  labelled("Depth Test", 1, DEPTH_TEST, -1, 3, en);
  // Default 3 is "GL_LEQUAL", and Stencil Function's default 7 is "GL_ALWAYS", both mapped through
  // map_range from GL_NEVER.
  labelled("Depth Function", 3, DEPTH_FUNCTION, -1, 9, fn);
  labelled("Clear Stencil Buffer", 0, CLEAR_STENCIL, 0, 2, on);
  plain_int("Stencil Value", 0, STENCIL_VALUE, 2, 0, 0);
  labelled("Stencil Test", 0, STENCIL_TEST, -1, 3, en);
  labelled("Stencil Function", 7, STENCIL_FUNCTION, -1, 9, fn);
  plain_int("Stencil Ref", 0, STENCIL_REF, 1, 0, 0);
  // Default -1 reaches glStencilFunc as a GLuint with every bit set.
  plain_int("Stencil Mask", -1, STENCIL_MASK, 1, 0, 0);
  // With all three at -1, ApplyStates calls no glStencilOp, which needs all three set.
  labelled("Stencil sfail", -1, STENCIL_SFAIL, -1, 7, so);
  labelled("Stencil dpfail", -1, STENCIL_DPFAIL, -1, 7, so);
  labelled("Stencil dppass", -1, STENCIL_DPPASS, -1, 7, so);
  labelled("Alpha Test", -1, ALPHA_TEST, -1, 3, en);
  labelled("Alpha Function", -1, ALPHA_FUNCTION, -1, 9, fn);
  real("Alpha Coef", 0.0f, ALPHA_COEF, 0.0f, 1.0f);
  labelled("LogicOp", 0, LOGIC_OP, -1, 3, en);
  labelled("LogicOpMode", -1, LOGIC_OP_MODE, -1, 17, logic);
  labelled("Scissor Test", 0, SCISSOR_TEST, -1, 3, en);
  labelled("Polygon Smooth", -1, POLYGON_SMOOTH, -1, 3, en);
  labelled("Polygon Offset Fill", -1, OFFSET_FILL, -1, 3, en);
  labelled("Polygon Offset Line", -1, OFFSET_LINE, -1, 3, en);
  labelled("Polygon Offset Point", -1, OFFSET_POINT, -1, 3, en);
  real("Polygon Offset Factor", 1.0f, OFFSET_FACTOR, 0.0f, 0.0f);
  real("Polygon Offset Units", 1.0f, OFFSET_UNITS, 0.0f, 0.0f);
  labelled("Line Smooth", -1, LINE_SMOOTH, -1, 3, en);
  real("Line Width", 1.0f, LINE_WIDTH, 0.0f, 0.0f);
  labelled("Line Stipple", -1, LINE_STIPPLE, -1, 3, en);
  plain_int("LS Factor", 1, LS_FACTOR, 1, 1, 255);
  // Default -1 becomes 65535 in Evaluate's uint16_t cast, a pattern with every bit on.
  plain_int("LS Pattern", -1, LS_PATTERN, 1, 0, 65535);
  labelled("Point Smooth", -1, POINT_SMOOTH, -1, 3, en);
  real("Point Size", 1.0f, POINT_SIZE, 0.0f, 0.0f);
  labelled("CullFace", 1, CULL_FACE, -1, 3, en);
  labelled("Culling", 1, CULLING, -1, 3, culling);
  labelled("Normalize", 1, NORMALIZE, -1, 3, en);
}

// Overwrites every cached member from the parameters at time t; the GL calls of ClearBuffers and
// ApplyStates use only this cache.
void RenderParamGroup::Evaluate(int t) {
  // Keeps the low byte only: -1 becomes LEAVE (255), while 0 and 1 stay as they are.
  auto flag = [this, t](int id) { return static_cast<uint8_t>(int_at(id, t)); };
  m_ambient = color_at(AMBIENT_COLOR, t, m_ambient);
  m_lighting = flag(LIGHTING);
  m_flat_model = flag(FLAT_MODEL);
  m_polygon_smooth = flag(POLYGON_SMOOTH);
  m_blending = flag(BLENDING);
  m_alpha_test = flag(ALPHA_TEST);
  m_depth_test = flag(DEPTH_TEST);
  m_scissor_test = flag(SCISSOR_TEST);
  m_stencil_test = flag(STENCIL_TEST);
  m_logic_op = flag(LOGIC_OP);
  m_cull_face = flag(CULL_FACE);
  m_culling = flag(CULLING);
  m_clear_color = flag(CLEAR_COLOR);
  m_normalize = flag(NORMALIZE);
  m_clear_depth = flag(CLEAR_DEPTH);
  m_clear_stencil = flag(CLEAR_STENCIL);
  m_offset_fill = flag(OFFSET_FILL);
  m_offset_line = flag(OFFSET_LINE);
  m_offset_point = flag(OFFSET_POINT);
  m_line_smooth = flag(LINE_SMOOTH);
  m_point_smooth = flag(POINT_SMOOTH);
  m_line_stipple = flag(LINE_STIPPLE);

  // Label 5 becomes SRC_FACTORS[5], GL_SRC_ALPHA; -1 or a value past the table stays -1, and
  // glBlendFunc is then skipped.
  m_src_blend = map_label(int_at(SRC_BLEND, t, -1), SRC_FACTORS);
  m_dst_blend = map_label(int_at(DST_BLEND, t, -1), DST_FACTORS);
  // The eight comparison labels after "N/A" map onto the consecutive constants that start at
  // GL_NEVER.
  m_alpha_function = map_range(int_at(ALPHA_FUNCTION, t, -1), GL_NEVER, 8);
  m_depth_function = map_range(int_at(DEPTH_FUNCTION, t, -1), GL_NEVER, 8);
  m_stencil_function = map_range(int_at(STENCIL_FUNCTION, t, -1), GL_NEVER, 8);
  m_stencil_ref = int_at(STENCIL_REF, t);
  m_stencil_mask = int_at(STENCIL_MASK, t, -1);
  m_stencil_ops[0] = map_label(int_at(STENCIL_SFAIL, t, -1), STENCIL_OPS);
  m_stencil_ops[1] = map_label(int_at(STENCIL_DPFAIL, t, -1), STENCIL_OPS);
  m_stencil_ops[2] = map_label(int_at(STENCIL_DPPASS, t, -1), STENCIL_OPS);
  // Sixteen logic operations starting at GL_CLEAR; the default -1 leaves glLogicOp uncalled.
  m_logic_mode = map_range(int_at(LOGIC_OP_MODE, t, -1), GL_CLEAR, 16);
  // Each mask is kept as GL_TRUE, GL_FALSE or -1.
  m_color_masks[0] = map_mask(int_at(RED_MASK, t, -1));
  m_color_masks[1] = map_mask(int_at(GREEN_MASK, t, -1));
  m_color_masks[2] = map_mask(int_at(BLUE_MASK, t, -1));
  m_color_masks[3] = map_mask(int_at(ALPHA_MASK, t, -1));
  m_depth_mask = map_mask(int_at(DEPTH_MASK, t, -1));
  m_stencil_clear = int_at(STENCIL_VALUE, t);
  m_stipple_factor = int_at(LS_FACTOR, t, 1);
  m_alpha_ref = float_at(ALPHA_COEF, t);
  m_line_width = float_at(LINE_WIDTH, t, 1.0f);
  m_offset_factor = float_at(OFFSET_FACTOR, t, 1.0f);
  m_offset_units = float_at(OFFSET_UNITS, t, 1.0f);
  m_clear_depth_value = float_at(DEPTH_VALUE, t, 1.0f);
  m_point_size = float_at(POINT_SIZE, t, 1.0f);
  m_clear_color_value = color_at(COLOR_VALUE, t, m_clear_color_value);
  // A -1 wraps to 65535 here.
  m_stipple_pattern = static_cast<uint16_t>(int_at(LS_PATTERN, t));
}

// Each clear value is set only for a buffer whose clear switch is on, and the bits are gathered so
// that one glClear covers every selected buffer.
void RenderParamGroup::ClearBuffers() {
  GLbitfield mask = 0;
  if (m_clear_color != 0) {
    glClearColor(m_clear_color_value.r, m_clear_color_value.g, m_clear_color_value.b,
                 m_clear_color_value.a);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (m_clear_depth != 0) {
    glClearDepth(m_clear_depth_value);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (m_clear_stencil != 0) {
    glClearStencil(m_stencil_clear);
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  // Weighed by what it clears; a clear that does not fit the frame is left out.
  if (mask != 0 && !FillRunC::fits_alone(FillWeigherC::clear())) return;
  glClear(mask);
}

// Issues the cache from the last Evaluate; a labelled setting at -1 or LEAVE makes no call.
void RenderParamGroup::ApplyStates() {
  // glColorMask sets all four channels at once, so one channel at "N/A" leaves the whole mask as
  // it is.
  if (m_color_masks[0] != -1 && m_color_masks[1] != -1 && m_color_masks[2] != -1 &&
      m_color_masks[3] != -1) {
    glColorMask(static_cast<GLboolean>(m_color_masks[0]), static_cast<GLboolean>(m_color_masks[1]),
                static_cast<GLboolean>(m_color_masks[2]), static_cast<GLboolean>(m_color_masks[3]));
  }
  set_enabled(GL_SCISSOR_TEST, m_scissor_test);
  // 1 selects flat shading, 0 smooth shading, and LEAVE neither.
  if (m_flat_model != LEAVE) glShadeModel(m_flat_model != 0 ? GL_FLAT : GL_SMOOTH);
  set_enabled(GL_BLEND, m_blending);
  if (m_src_blend != -1 && m_dst_blend != -1) {
    // Destination alpha is not asked of the framebuffer, so it stands for one.
    auto without_dst_alpha = [](int& factor) {
      if (factor == GL_DST_ALPHA || factor == GL_ONE_MINUS_DST_ALPHA) factor = GL_ONE;
    };
    // The factors are rewritten in the members themselves, so a second ApplyStates without a new
    // Evaluate already finds GL_ONE. For example, Src Blend label 7, "GL_DST_ALPHA", is issued as
    // GL_ONE.
    without_dst_alpha(m_src_blend);
    without_dst_alpha(m_dst_blend);
    glBlendFunc(static_cast<GLenum>(m_src_blend), static_cast<GLenum>(m_dst_blend));
  }
  set_enabled(GL_ALPHA_TEST, m_alpha_test);
  if (m_alpha_function != -1) glAlphaFunc(static_cast<GLenum>(m_alpha_function), m_alpha_ref);
  set_enabled(GL_DEPTH_TEST, m_depth_test);
  if (m_depth_function != -1) glDepthFunc(static_cast<GLenum>(m_depth_function));
  if (m_depth_mask != -1) glDepthMask(static_cast<GLboolean>(m_depth_mask));
  set_enabled(GL_STENCIL_TEST, m_stencil_test);
  if (m_stencil_function != -1) {
    // The int mask is cast to GLuint, so the default -1 compares every bit.
    glStencilFunc(static_cast<GLenum>(m_stencil_function), m_stencil_ref,
                  static_cast<GLuint>(m_stencil_mask));
  }
  // glStencilOp takes all three operations together, so it is issued only when none of them is -1.
  if (m_stencil_ops[0] != -1 && m_stencil_ops[1] != -1 && m_stencil_ops[2] != -1) {
    glStencilOp(static_cast<GLenum>(m_stencil_ops[0]), static_cast<GLenum>(m_stencil_ops[1]),
                static_cast<GLenum>(m_stencil_ops[2]));
  }
  set_enabled(GL_COLOR_LOGIC_OP, m_logic_op);
  if (m_logic_mode != -1) glLogicOp(static_cast<GLenum>(m_logic_mode));
  // The value labelled "GL_BACK" (1) culls front faces, as stored documents expect.
  if (m_culling != LEAVE) glCullFace(m_culling == 1 ? GL_FRONT : GL_BACK);
  set_enabled(GL_CULL_FACE, m_cull_face);
  set_enabled(GL_POLYGON_SMOOTH, m_polygon_smooth);
  set_enabled(GL_POLYGON_OFFSET_FILL, m_offset_fill);
  set_enabled(GL_POLYGON_OFFSET_LINE, m_offset_line);
  set_enabled(GL_POLYGON_OFFSET_POINT, m_offset_point);
  // From here on, polygon offset, line width, point size and line stipple have no "N/A" and are
  // issued on every call, as is the ambient colour below.
  glPolygonOffset(m_offset_factor, m_offset_units);
  set_enabled(GL_LINE_SMOOTH, m_line_smooth);
  glLineWidth(m_line_width);
  set_enabled(GL_POINT_SMOOTH, m_point_smooth);
  glPointSize(m_point_size);
  set_enabled(GL_LINE_STIPPLE, m_line_stipple);
  glLineStipple(m_stipple_factor, m_stipple_pattern);
  set_enabled(GL_NORMALIZE, m_normalize);
  // glLightModelfv takes an array, so the cached colour is copied into one.
  const float ambient[4] = {m_ambient.r, m_ambient.g, m_ambient.b, m_ambient.a};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  set_enabled(GL_LIGHTING, m_lighting);
}
