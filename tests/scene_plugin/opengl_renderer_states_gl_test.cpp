/*
 * Tests the OpenGL renderer's render-state setters against a live context by reading back what
 * OpenGL holds after each call. The fixture builds a renderer on the base fixture's context and
 * probes its extensions. Each test fills the fields of a scene state object, passes it to the
 * matching setter and reads the result back with glGet queries. Table cases show that values
 * outside a state's enumeration fall back to one fixed OpenGL value, with no stray read.
 * BoundTextureGlTest binds a texture object of its own and sends each texture through a new
 * renderer.
 */
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/scene/alpha_state.h"
#include "engine/scene/ambient_light.h"
#include "engine/scene/blending_state.h"
#include "engine/scene/cull_state.h"
#include "engine/scene/directional_light.h"
#include "engine/scene/dither_state.h"
#include "engine/scene/fog_state.h"
#include "engine/scene/light_state.h"
#include "engine/scene/material_state.h"
#include "engine/scene/point_light.h"
#include "engine/scene/polygon_offset_state.h"
#include "engine/scene/shade_state.h"
#include "engine/scene/spot_light.h"
#include "engine/scene/texture.h"
#include "engine/scene/texture_state.h"
#include "engine/scene/vertex_color_state.h"
#include "engine/scene/wireframe_state.h"
#include "engine/scene/zbuffer_state.h"
#include "plugins/scene/vant_ogl_renderer.h"
#include "tests/effects/pixel_image.h"
#include "tests/scene_plugin/opengl_context_fixture.h"

namespace {

using zel::Pointer;

// Fixture shared by every test here: a context from the base fixture plus one renderer whose
// extensions are probed before any test body runs.
class RenderStatesGlTest : public scene_plugin_test::OpenGLContextTest {
 protected:
  // Returns early when the base skipped or failed, so no renderer is built without a context.
  void SetUp() override {
    OpenGLContextTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    renderer_ = new zel::VantOGLRenderer(4, 2);
    // Probing happens before any setter call, so tests that later read capability flags such as
    // HasSeparateSpecularColor see probed values.
    renderer_->ProbeExtensions();
  }
  // The renderer is released before the base fixture tears down its context.
  void TearDown() override {
    renderer_ = nullptr;
    OpenGLContextTest::TearDown();
  }
  // Reads count floats of a glGetFloatv query. The count must be at least the query's number of
  // values, or OpenGL writes past the vector; for example, GL_FOG_COLOR needs 4.
  static std::vector<float> Floats(GLenum name, int count) {
    std::vector<float> v(static_cast<size_t>(count));
    glGetFloatv(name, v.data());
    return v;
  }
  // Same as Floats, but for one light's parameter through glGetLightfv; GL_SPOT_DIRECTION needs 3
  // and GL_POSITION needs 4.
  static std::vector<float> LightFloats(GLenum light, GLenum name, int count) {
    std::vector<float> v(static_cast<size_t>(count));
    glGetLightfv(light, name, v.data());
    return v;
  }

  // Renderer under test, reference-held by Pointer and dropped in TearDown.
  Pointer<zel::VantOGLRenderer> renderer_;
};

// Compare values index a table. 8 and -1 fall outside it and give GL_ALWAYS, and Test 0 leaves the
// alpha test off.
TEST_F(RenderStatesGlTest, AlphaStateWithCompareFromTheTable) {
  struct Case { uint8_t test; int32_t compare; bool on; int func; };
  const Case cases[] = {
      {1, zel::RenderState::GREATER, true, GL_GREATER},
      {1, zel::RenderState::NEVER, true, GL_NEVER},
      {1, 8, true, GL_ALWAYS},   // past the table: the default compare, not a stray read
      {1, -1, true, GL_ALWAYS},
      {0, zel::RenderState::LESS, false, GL_ALWAYS},
  };
  for (const Case& c : cases) {
    // Resets the function before each case, so a compare left by the previous case cannot pass for
    // one the setter sent.
    glAlphaFunc(GL_ALWAYS, 0.0f);
    Pointer<zel::AlphaState> state(new zel::AlphaState());
    state->Test = c.test;
    state->Compare = c.compare;
    state->Reference = 0.5f;
    renderer_->SetAlphaState(*state);
    EXPECT_EQ(IsOn(GL_ALPHA_TEST), c.on) << c.compare;
    EXPECT_EQ(GetInt(GL_ALPHA_TEST_FUNC), c.func) << c.compare;
    // The reference is checked only when the test is on, since the off case need not send it.
    if (c.on) {
      EXPECT_FLOAT_EQ(Floats(GL_ALPHA_TEST_REF, 1)[0], 0.5f);
    }
  }
}

// Equation, source and destination each map through their own table. The last case has all three
// out of range and gets the defaults ADD, ONE and ZERO. The blend colour's fourth value is
// ConstantAlpha.
TEST_F(RenderStatesGlTest, BlendingStateFactorsEquationAndColour) {
  struct Case { int32_t equation, source, destination; int gl_equation, gl_source, gl_destination; };
  const Case cases[] = {
      {zel::BlendingState::SUBTRACT, zel::BlendingState::SRC_ALPHA,
       zel::BlendingState::ONE_MINUS_SRC_ALPHA, GL_FUNC_SUBTRACT, GL_SRC_ALPHA,
       GL_ONE_MINUS_SRC_ALPHA},
      {zel::BlendingState::MAX, zel::BlendingState::SRC_ALPHA_SATURATE,
       zel::BlendingState::ONE_MINUS_CONSTANT_ALPHA, GL_MAX, GL_SRC_ALPHA_SATURATE,
       GL_ONE_MINUS_CONSTANT_ALPHA},
      // A stored destination of 14 is a legal factor with no destination entry: the default.
      {zel::BlendingState::ADD, zel::BlendingState::DST_COLOR,
       zel::BlendingState::SRC_ALPHA_SATURATE, GL_FUNC_ADD, GL_DST_COLOR, GL_ZERO},
      {5, 15, -3, GL_FUNC_ADD, GL_ONE, GL_ZERO},
  };
  for (const Case& c : cases) {
    Pointer<zel::BlendingState> state(new zel::BlendingState());
    state->Enabled = 1;
    state->Equation = c.equation;
    state->SourceFactor = c.source;
    state->DestinationFactor = c.destination;
    state->ConstantColor = zel::ColorRGB(0.25f, 0.5f, 0.75f);
    state->ConstantAlpha = 1.0f;
    renderer_->SetBlendingState(*state);
    EXPECT_TRUE(IsOn(GL_BLEND));
    EXPECT_EQ(GetInt(GL_BLEND_EQUATION), c.gl_equation) << c.equation;
    EXPECT_EQ(GetInt(GL_BLEND_SRC), c.gl_source) << c.source;
    EXPECT_EQ(GetInt(GL_BLEND_DST), c.gl_destination) << c.destination;
    EXPECT_EQ(Floats(GL_BLEND_COLOR, 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
  }
  // A default BlendingState turns blending back off after the enabled cases.
  Pointer<zel::BlendingState> off(new zel::BlendingState());
  renderer_->SetBlendingState(*off);
  EXPECT_FALSE(IsOn(GL_BLEND));
}

// ReverseCullFace mirrors the culled face: BACK becomes FRONT and FRONT becomes BACK. The front
// winding is not mirrored. The disabled case shows the face mode is still sent while culling is
// off.
TEST_F(RenderStatesGlTest, CullStateFacesAndTheMirroredPass) {
  struct Case { uint8_t enabled; int32_t front, cull; bool reverse; int gl_front, gl_cull; };
  const Case cases[] = {
      {1, zel::CullState::CCW, zel::CullState::BACK, false, GL_CCW, GL_BACK},
      {1, zel::CullState::CW, zel::CullState::FRONT, false, GL_CW, GL_FRONT},
      {1, zel::CullState::CCW, zel::CullState::BACK, true, GL_CCW, GL_FRONT},
      {0, zel::CullState::CW, zel::CullState::FRONT, true, GL_CW, GL_BACK},
  };
  for (const Case& c : cases) {
    Pointer<zel::CullState> state(new zel::CullState());
    state->Enabled = c.enabled;
    state->FrontFace = c.front;
    state->CullFace = c.cull;
    // The flag lives on the renderer, not on the state, so it is set before each call.
    renderer_->ReverseCullFace = c.reverse;
    renderer_->SetCullState(*state);
    EXPECT_EQ(IsOn(GL_CULL_FACE), c.enabled != 0);
    EXPECT_EQ(GetInt(GL_FRONT_FACE), c.gl_front);
    EXPECT_EQ(GetInt(GL_CULL_FACE_MODE), c.gl_cull);
  }
}

// Each switch is driven both ways, so a passing check cannot come from OpenGL's initial value
// alone.
TEST_F(RenderStatesGlTest, SwitchStates) {
  Pointer<zel::DitherState> dither(new zel::DitherState());
  dither->Enabled = 0;
  renderer_->SetDitherState(*dither);
  EXPECT_FALSE(IsOn(GL_DITHER));
  dither->Enabled = 1;
  renderer_->SetDitherState(*dither);
  EXPECT_TRUE(IsOn(GL_DITHER));

  Pointer<zel::ShadeState> shade(new zel::ShadeState());
  shade->Mode = zel::ShadeState::FLAT;
  renderer_->SetShadeState(*shade);
  EXPECT_EQ(GetInt(GL_SHADE_MODEL), GL_FLAT);
  shade->Mode = zel::ShadeState::SMOOTH;
  renderer_->SetShadeState(*shade);
  EXPECT_EQ(GetInt(GL_SHADE_MODEL), GL_SMOOTH);

  Pointer<zel::WireframeState> wire(new zel::WireframeState());
  // GL_POLYGON_MODE returns two values, front and back, so a two-element array receives it.
  GLint mode[2] = {};
  wire->Enabled = 1;
  renderer_->SetWireframeState(*wire);
  glGetIntegerv(GL_POLYGON_MODE, mode);
  EXPECT_EQ(mode[0], GL_LINE);
  EXPECT_EQ(mode[1], GL_LINE);
  wire->Enabled = 0;
  renderer_->SetWireframeState(*wire);
  glGetIntegerv(GL_POLYGON_MODE, mode);
  EXPECT_EQ(mode[0], GL_FILL);
  EXPECT_EQ(mode[1], GL_FILL);
}

// DensityFunction picks the fog mode, with 3 outside the table giving GL_LINEAR. ApplyFunction
// picks the hint: VERTEX gives GL_FASTEST and PIXEL gives GL_NICEST. The fog colour gets alpha 1.
TEST_F(RenderStatesGlTest, FogState) {
  struct Case { int32_t function, apply; int mode, hint; };
  const Case cases[] = {
      {zel::FogState::LINEAR, zel::FogState::VERTEX, GL_LINEAR, GL_FASTEST},
      {zel::FogState::EXP, zel::FogState::PIXEL, GL_EXP, GL_NICEST},
      {zel::FogState::EXPSQR, zel::FogState::PIXEL, GL_EXP2, GL_NICEST},
      {3, zel::FogState::VERTEX, GL_LINEAR, GL_FASTEST},
  };
  for (const Case& c : cases) {
    Pointer<zel::FogState> fog(new zel::FogState());
    fog->Enabled = 1;
    fog->Start = 2.0f;
    fog->End = 9.0f;
    fog->Density = 0.25f;
    fog->Color = zel::ColorRGB(0.5f, 0.25f, 1.0f);
    fog->DensityFunction = c.function;
    fog->ApplyFunction = c.apply;
    renderer_->SetFogState(*fog);
    EXPECT_TRUE(IsOn(GL_FOG));
    EXPECT_EQ(GetInt(GL_FOG_MODE), c.mode) << c.function;
    EXPECT_EQ(GetInt(GL_FOG_HINT), c.hint);
    EXPECT_FLOAT_EQ(Floats(GL_FOG_START, 1)[0], 2.0f);
    EXPECT_FLOAT_EQ(Floats(GL_FOG_END, 1)[0], 9.0f);
    EXPECT_FLOAT_EQ(Floats(GL_FOG_DENSITY, 1)[0], 0.25f);
    EXPECT_EQ(Floats(GL_FOG_COLOR, 4), (std::vector<float>{0.5f, 0.25f, 1.0f, 1.0f}));
  }
  // A default FogState switches fog off.
  Pointer<zel::FogState> off(new zel::FogState());
  renderer_->SetFogState(*off);
  EXPECT_FALSE(IsOn(GL_FOG));
}

// Alpha fills the fourth value of ambient, diffuse and specular, while emission keeps 1. Shininess
// is scaled by 128, and only the front face is written.
TEST_F(RenderStatesGlTest, MaterialStateOnTheFrontFace) {
  Pointer<zel::MaterialState> material(new zel::MaterialState());
  material->Emissive = zel::ColorRGB(0.125f, 0.25f, 0.375f);
  material->Ambient = zel::ColorRGB(0.5f, 0.5f, 0.5f);
  material->Diffuse = zel::ColorRGB(1.0f, 0.0f, 0.5f);
  material->Specular = zel::ColorRGB(0.25f, 0.75f, 1.0f);
  material->Shininess = 0.5f;
  material->Alpha = 0.5f;
  renderer_->SetMaterialState(*material);
  auto get = [](GLenum name, int count) {
    std::vector<float> v(static_cast<size_t>(count));
    glGetMaterialfv(GL_FRONT, name, v.data());
    return v;
  };
  EXPECT_EQ(get(GL_EMISSION, 4), (std::vector<float>{0.125f, 0.25f, 0.375f, 1.0f}));
  EXPECT_EQ(get(GL_AMBIENT, 4), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(get(GL_DIFFUSE, 4), (std::vector<float>{1.0f, 0.0f, 0.5f, 0.5f}));
  EXPECT_EQ(get(GL_SPECULAR, 4), (std::vector<float>{0.25f, 0.75f, 1.0f, 0.5f}));
  EXPECT_FLOAT_EQ(get(GL_SHININESS, 1)[0], 64.0f);  // 0.5 x 128
  // The back face keeps OpenGL's default diffuse.
  std::vector<float> back(4);
  glGetMaterialfv(GL_BACK, GL_DIFFUSE, back.data());
  EXPECT_EQ(back, (std::vector<float>{0.8f, 0.8f, 0.8f, 1.0f}));
}

// The factor is preset to 7, so a read of 7 after the call shows the setter sent no factors while
// every mode was off.
TEST_F(RenderStatesGlTest, PolygonOffsetState) {
  glPolygonOffset(7.0f, 7.0f);
  Pointer<zel::PolygonOffsetState> offset(new zel::PolygonOffsetState());
  renderer_->SetPolygonOffsetState(*offset);
  EXPECT_FALSE(IsOn(GL_POLYGON_OFFSET_FILL));
  EXPECT_FALSE(IsOn(GL_POLYGON_OFFSET_LINE));
  EXPECT_FALSE(IsOn(GL_POLYGON_OFFSET_POINT));
  // Nothing on: the factors are not sent.
  EXPECT_FLOAT_EQ(Floats(GL_POLYGON_OFFSET_FACTOR, 1)[0], 7.0f);
  // With only lines on, Scale becomes the factor (2) and Bias becomes the units (3); fill and
  // point stay off.
  offset->LineEnabled = 1;
  offset->Scale = 2.0f;
  offset->Bias = 3.0f;
  renderer_->SetPolygonOffsetState(*offset);
  EXPECT_FALSE(IsOn(GL_POLYGON_OFFSET_FILL));
  EXPECT_TRUE(IsOn(GL_POLYGON_OFFSET_LINE));
  EXPECT_FALSE(IsOn(GL_POLYGON_OFFSET_POINT));
  EXPECT_FLOAT_EQ(Floats(GL_POLYGON_OFFSET_FACTOR, 1)[0], 2.0f);
  EXPECT_FLOAT_EQ(Floats(GL_POLYGON_OFFSET_UNITS, 1)[0], 3.0f);
}

// Face 3 and Source 5 lie outside their tables and fall back to GL_FRONT_AND_BACK and
// GL_AMBIENT_AND_DIFFUSE.
TEST_F(RenderStatesGlTest, VertexColorStateWithTablesChecked) {
  struct Case { int32_t face, source; int gl_face, gl_source; };
  const Case cases[] = {
      {zel::VertexColorState::BACK, zel::VertexColorState::DIFFUSE, GL_BACK, GL_DIFFUSE},
      {zel::VertexColorState::FRONT, zel::VertexColorState::EMISSION, GL_FRONT, GL_EMISSION},
      {3, 5, GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE},
  };
  for (const Case& c : cases) {
    Pointer<zel::VertexColorState> state(new zel::VertexColorState());
    state->Enabled = 1;
    state->Face = c.face;
    state->Source = c.source;
    renderer_->SetVertexColorState(*state);
    EXPECT_TRUE(IsOn(GL_COLOR_MATERIAL));
    EXPECT_EQ(GetInt(GL_COLOR_MATERIAL_FACE), c.gl_face);
    EXPECT_EQ(GetInt(GL_COLOR_MATERIAL_PARAMETER), c.gl_source);
  }
  Pointer<zel::VertexColorState> off(new zel::VertexColorState());
  renderer_->SetVertexColorState(*off);
  EXPECT_FALSE(IsOn(GL_COLOR_MATERIAL));
}

// Compare 42 falls outside the table and gives GL_ALWAYS. The write mask follows Writable even
// when the depth test is off.
TEST_F(RenderStatesGlTest, ZBufferState) {
  struct Case { uint8_t enabled, writable; int32_t compare; bool on; int func; bool mask; };
  const Case cases[] = {
      {1, 1, zel::RenderState::LEQUAL, true, GL_LEQUAL, true},
      {1, 0, zel::RenderState::GEQUAL, true, GL_GEQUAL, false},
      {1, 1, 42, true, GL_ALWAYS, true},
      {0, 1, zel::RenderState::LESS, false, GL_ALWAYS, true},
  };
  for (const Case& c : cases) {
    Pointer<zel::ZBufferState> state(new zel::ZBufferState());
    state->Enabled = c.enabled;
    state->Writable = c.writable;
    state->Compare = c.compare;
    renderer_->SetZBufferState(*state);
    EXPECT_EQ(IsOn(GL_DEPTH_TEST), c.on);
    EXPECT_EQ(GetInt(GL_DEPTH_FUNC), c.func);
    // GL_DEPTH_WRITEMASK is a boolean read through GetInt, so it is compared as nonzero.
    EXPECT_EQ(GetInt(GL_DEPTH_WRITEMASK) != 0, c.mask);
  }
}

// An ambient light uses no numbered OpenGL light. When on, it enables lighting and sets only the
// global ambient, with alpha 1. When off, with no other light attached, lighting goes off.
TEST_F(RenderStatesGlTest, AmbientLightOnlySetsTheGlobalAmbient) {
  Pointer<zel::LightState> state(new zel::LightState());
  Pointer<zel::AmbientLight> ambient(new zel::AmbientLight());
  ambient->SetAmbient(zel::ColorRGB(0.25f, 0.5f, 0.75f));
  ambient->SetOn(false);
  state->AttachLight(ambient.Get());
  // Lighting is enabled first, so the check below shows the setter turned it off.
  glEnable(GL_LIGHTING);
  renderer_->SetLightState(*state);
  EXPECT_FALSE(IsOn(GL_LIGHTING));  // none switched on

  ambient->SetOn(true);
  // Lights 0 and 5 are enabled by hand, so the checks show the setter disables lights it does not
  // use.
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHT5);
  renderer_->SetLightState(*state);
  EXPECT_TRUE(IsOn(GL_LIGHTING));
  EXPECT_FALSE(IsOn(GL_LIGHT0));
  EXPECT_FALSE(IsOn(GL_LIGHT5));
  EXPECT_EQ(Floats(GL_LIGHT_MODEL_AMBIENT, 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));

  // PassMode 1 turns lighting off even with the ambient light on.
  renderer_->PassMode = 1;  // lighting off for the pass
  renderer_->SetLightState(*state);
  EXPECT_FALSE(IsOn(GL_LIGHTING));
}

// Attached lights take OpenGL lights in attach order: sun on LIGHT0, spot on LIGHT1, and the stray
// LIGHT2 is switched off. The direction (0,-1,0) is sent negated as (0,1,0,0), and diffuse
// (0.5,1,0.25) times intensity 0.5 gives (0.25,0.5,0.125).
TEST_F(RenderStatesGlTest, DirectionalAndSpotLights) {
  glMatrixMode(GL_MODELVIEW);
  // The spot direction is also transformed by the modelview, so identity keeps both as sent.
  glLoadIdentity();  // positions are taken through the modelview
  Pointer<zel::LightState> state(new zel::LightState());
  Pointer<zel::DirectionalLight> sun(new zel::DirectionalLight());
  sun->SetOn(true);
  sun->SetDirection(zel::Vector3f(0.0f, -1.0f, 0.0f));
  sun->SetAmbient(zel::ColorRGB(0.125f, 0.125f, 0.125f));
  sun->SetDiffuse(zel::ColorRGB(0.5f, 1.0f, 0.25f));
  sun->SetIntensity(0.5f);
  sun->SetSpecular(zel::ColorRGB(1.0f, 1.0f, 1.0f));
  sun->SetSpecularAfterTexture(false);
  Pointer<zel::SpotLight> spot(new zel::SpotLight());
  spot->SetOn(true);
  spot->SetLocation(zel::Vector3f(1.0f, 2.0f, 3.0f));
  spot->SetDirection(zel::Vector3f(0.0f, 0.0f, -1.0f));
  spot->SetAngle(30.0f);
  spot->SetExponent(0.25f);
  spot->SetAttenuateEnabled(true);
  spot->SetAttenuation(2.0f, 0.5f, 0.25f);
  spot->SetSpecularAfterTexture(true);
  state->AttachLight(sun.Get());
  state->AttachLight(spot.Get());
  // Enabled by hand, so its off state after the call is the setter's doing.
  glEnable(GL_LIGHT2);
  renderer_->SetLightState(*state);

  EXPECT_TRUE(IsOn(GL_LIGHTING));
  EXPECT_TRUE(IsOn(GL_LIGHT0));
  EXPECT_TRUE(IsOn(GL_LIGHT1));
  EXPECT_FALSE(IsOn(GL_LIGHT2));
  EXPECT_EQ(LightFloats(GL_LIGHT0, GL_POSITION, 4), (std::vector<float>{0, 1, 0, 0}));
  EXPECT_EQ(LightFloats(GL_LIGHT0, GL_AMBIENT, 4),
            (std::vector<float>{0.125f, 0.125f, 0.125f, 1.0f}));
  EXPECT_EQ(LightFloats(GL_LIGHT0, GL_DIFFUSE, 4),
            (std::vector<float>{0.25f, 0.5f, 0.125f, 1.0f}));  // diffuse x intensity 0.5
  EXPECT_FLOAT_EQ(LightFloats(GL_LIGHT0, GL_SPOT_CUTOFF, 1)[0], 180.0f);
  EXPECT_FLOAT_EQ(LightFloats(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 1)[0], 1.0f);
  EXPECT_FLOAT_EQ(LightFloats(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 1)[0], 0.0f);

  // The spot light is sent with w 1, a positional light, and its exponent 0.25 is scaled by 128 to
  // 32.
  EXPECT_EQ(LightFloats(GL_LIGHT1, GL_POSITION, 4), (std::vector<float>{1, 2, 3, 1}));
  EXPECT_FLOAT_EQ(LightFloats(GL_LIGHT1, GL_SPOT_CUTOFF, 1)[0], 30.0f);
  EXPECT_FLOAT_EQ(LightFloats(GL_LIGHT1, GL_SPOT_EXPONENT, 1)[0], 32.0f);  // 0.25 x 128
  EXPECT_EQ(LightFloats(GL_LIGHT1, GL_SPOT_DIRECTION, 3), (std::vector<float>{0, 0, -1}));
  EXPECT_FLOAT_EQ(LightFloats(GL_LIGHT1, GL_CONSTANT_ATTENUATION, 1)[0], 2.0f);
  EXPECT_FLOAT_EQ(LightFloats(GL_LIGHT1, GL_LINEAR_ATTENUATION, 1)[0], 0.5f);
  EXPECT_FLOAT_EQ(LightFloats(GL_LIGHT1, GL_QUADRATIC_ATTENUATION, 1)[0], 0.25f);
  // The colour-control query is made only when the extension was found; with the spot light's
  // SpecularAfterTexture on, it reads separate.
  if (renderer_->HasSeparateSpecularColor) {
    EXPECT_EQ(GetInt(GL_LIGHT_MODEL_COLOR_CONTROL), GL_SEPARATE_SPECULAR_COLOR);
  }

  // Specular-only pass: ambient and diffuse black; the pass without specular: specular black.
  renderer_->PassMode = 2;
  renderer_->SetLightState(*state);
  EXPECT_EQ(LightFloats(GL_LIGHT0, GL_AMBIENT, 4), (std::vector<float>{0, 0, 0, 1}));
  EXPECT_EQ(LightFloats(GL_LIGHT0, GL_DIFFUSE, 4), (std::vector<float>{0, 0, 0, 1}));
  EXPECT_EQ(LightFloats(GL_LIGHT0, GL_SPECULAR, 4), (std::vector<float>{1, 1, 1, 1}));
  // PassMode 3 blacks out the specular colour, keeping its alpha of 1.
  renderer_->PassMode = 3;
  renderer_->SetLightState(*state);
  EXPECT_EQ(LightFloats(GL_LIGHT0, GL_SPECULAR, 4), (std::vector<float>{0, 0, 0, 1}));

  // With neither light asking for specular after texture, the colour control returns to single.
  spot->SetSpecularAfterTexture(false);
  renderer_->PassMode = 0;
  renderer_->SetLightState(*state);
  if (renderer_->HasSeparateSpecularColor) {
    EXPECT_EQ(GetInt(GL_LIGHT_MODEL_COLOR_CONTROL), GL_SINGLE_COLOR);
  }
}

// Bits of TextureUnitMask mark reserved units. Every unreserved unit loses both 2D and 3D, and a
// reserved unit keeps 2D but still loses 3D. The setter leaves unit 0 selected.
TEST_F(RenderStatesGlTest, EmptyTextureStateTurnsTexturingOffExceptOnReservedUnits) {
  Pointer<zel::TextureState> state(new zel::TextureState());
  ASSERT_GE(renderer_->TextureUnitCount, 2);
  for (int unit = 0; unit < 2; ++unit) {
    // Enables apply to the active unit, so each unit is selected before its targets are turned on.
    glActiveTextureARB(GL_TEXTURE0_ARB + unit);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_3D);
  }
  // 1 << 1 is 2: only unit 1 is reserved.
  renderer_->TextureUnitMask = 1 << 1;
  renderer_->SetTextureState(*state);
  EXPECT_EQ(GetInt(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);  // unit 0 selected again
  glActiveTextureARB(GL_TEXTURE0_ARB);
  EXPECT_FALSE(IsOn(GL_TEXTURE_2D));
  EXPECT_FALSE(IsOn(GL_TEXTURE_3D));
  glActiveTextureARB(GL_TEXTURE1_ARB);
  EXPECT_TRUE(IsOn(GL_TEXTURE_2D));  // reserved
  EXPECT_FALSE(IsOn(GL_TEXTURE_3D));
  glActiveTextureARB(GL_TEXTURE0_ARB);

  // A texture without an image cannot be bound: its unit is off as well.
  Pointer<zel::Texture> texture(new zel::Texture());
  // The texture has no image, so it cannot be bound and unit 0 is turned off even though it holds
  // a texture.
  state->Textures[0] = texture;
  glEnable(GL_TEXTURE_2D);
  renderer_->SetTextureState(*state);
  EXPECT_FALSE(IsOn(GL_TEXTURE_2D));
}

// A texture whose image binds (the image's file serves pixels; its own bind leaves the texture
// object that the test bound in place), sent through a fresh renderer; what OpenGL holds after.
class BoundTextureGlTest : public RenderStatesGlTest {
 protected:
  // What OpenGL holds for unit 0 after a Send. The combine fields are read whatever the
  // environment mode is.
  struct Sent {
    bool enabled;
    int env_mode;
    int wrap_s;
    int wrap_t;
    int combine_rgb;
    int combine_alpha;
  };

  // Attaches the host's image, binds a new texture object to unit 0 and presets values no case
  // expects. It then sends the state through a new renderer, checks for no OpenGL error, reads the
  // results and deletes the object.
  Sent Send(zel::Texture& texture) {
    texture.SetImage(host_.ImageOf(pixels_).Get());
    Pointer<zel::TextureState> state(new zel::TextureState());
    state->Textures[0] = &texture;
    GLuint name = 0;
    glGenTextures(1, &name);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_2D, name);
    // Values that no case asks for, so each case shows what was sent.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD);
    // Texturing is turned off first, so enabled reads true only if the setter enabled it.
    glDisable(GL_TEXTURE_2D);
    Pointer<zel::VantOGLRenderer> renderer(new zel::VantOGLRenderer(4, 2));
    renderer->ProbeExtensions();
    renderer->SetTextureState(*state);
    // An enum OpenGL rejected during the setter would surface here as an error.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    Sent sent{};
    sent.enabled = IsOn(GL_TEXTURE_2D);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &sent.env_mode);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &sent.wrap_s);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &sent.wrap_t);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, &sent.combine_rgb);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, &sent.combine_alpha);
    // Unbinding and deleting leaves nothing from this send for the next one.
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &name);
    return sent;
  }

  // Host whose ImageOf turns pixels_ into the image attached in Send.
  effects_test::PixelHost host_;
  // A one-by-one image, the smallest the host can serve.
  effects_test::PixelImageImportable pixels_{1, 1, {255, 255, 255, 255}};
};

// UVMode names S first, then T: a CLAMP half gives GL_CLAMP and a WRAP half gives GL_REPEAT. Apply
// picks the texture environment mode.
TEST_F(BoundTextureGlTest, ApplyModeAndWrapModesAsTheTextureSays) {
  struct Case {
    int32_t apply;
    int32_t uv_mode;
    int env_mode;
    int wrap_s;
    int wrap_t;
  };
  const Case cases[] = {
      {zel::Texture::APPLY_REPLACE, zel::Texture::CLAMP_S_CLAMP_T, GL_REPLACE, GL_CLAMP, GL_CLAMP},
      {zel::Texture::APPLY_DECAL, zel::Texture::CLAMP_S_WRAP_T, GL_DECAL, GL_CLAMP, GL_REPEAT},
      {zel::Texture::APPLY_MODULATE, zel::Texture::WRAP_S_CLAMP_T, GL_MODULATE, GL_REPEAT,
       GL_CLAMP},
      {zel::Texture::APPLY_BLEND, zel::Texture::WRAP_S_WRAP_T, GL_BLEND, GL_REPEAT, GL_REPEAT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "apply " << c.apply << " uv mode " << c.uv_mode);
    Pointer<zel::Texture> texture(new zel::Texture());
    texture->Apply = c.apply;
    texture->UVMode = c.uv_mode;
    const Sent sent = Send(*texture);
    EXPECT_TRUE(sent.enabled);
    EXPECT_EQ(sent.env_mode, c.env_mode);
    EXPECT_EQ(sent.wrap_s, c.wrap_s);
    EXPECT_EQ(sent.wrap_t, c.wrap_t);
  }
  // Asserted after the table, so the table cases run before the border case is given up for lack
  // of the extension.
  ASSERT_TRUE(renderer_->HasTextureBorderClamp);
  Pointer<zel::Texture> border(new zel::Texture());
  border->UVMode = zel::Texture::CLAMP_BORDER_S_CLAMP_BORDER_T;
  const Sent sent = Send(*border);
  EXPECT_EQ(sent.wrap_s, GL_CLAMP_TO_BORDER_ARB);
  EXPECT_EQ(sent.wrap_t, GL_CLAMP_TO_BORDER_ARB);
}

// A dot product is an RGB combination: asked for the alpha, the unit is switched off instead.
TEST_F(BoundTextureGlTest, CombineRefusesADotProductForAlpha) {
  // Both the combine and dot3 extensions must be present, or the cases below cannot show a
  // refusal.
  ASSERT_TRUE(renderer_->HasTextureEnvCombine);
  ASSERT_TRUE(renderer_->HasTextureEnvDot3);
  struct Case {
    int32_t rgb;
    int32_t alpha;
    bool enabled;
    int combine_rgb;
    int combine_alpha;
  };
  const Case cases[] = {
      {zel::Texture::COMBINE_DOT3_RGB, zel::Texture::COMBINE_MODULATE, true, GL_DOT3_RGB_ARB,
       GL_MODULATE},
      {zel::Texture::COMBINE_DOT3_RGBA, zel::Texture::COMBINE_ADD, true, GL_DOT3_RGBA_ARB, GL_ADD},
      {zel::Texture::COMBINE_MODULATE, zel::Texture::COMBINE_DOT3_RGB, false, 0, 0},
      {zel::Texture::COMBINE_REPLACE, zel::Texture::COMBINE_DOT3_RGBA, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "rgb " << c.rgb << " alpha " << c.alpha);
    Pointer<zel::Texture> texture(new zel::Texture());
    texture->Apply = zel::Texture::APPLY_COMBINE;
    texture->CombFuncRGB = c.rgb;
    texture->CombineFuncAlpha = c.alpha;
    // Alpha operands that OpenGL takes (the default, a colour operand, is not one).
    texture->CombineOp0Alpha = zel::Texture::OPERAND_SRC_ALPHA;
    texture->CombineOp1Alpha = zel::Texture::OPERAND_SRC_ALPHA;
    texture->CombineOp2Alpha = zel::Texture::OPERAND_SRC_ALPHA;
    const Sent sent = Send(*texture);
    EXPECT_EQ(sent.enabled, c.enabled);
    // The combine values are read back only for enabled cases; a refused unit has nothing to
    // compare.
    if (c.enabled) {
      EXPECT_EQ(sent.env_mode, GL_COMBINE_ARB);
      EXPECT_EQ(sent.combine_rgb, c.combine_rgb);
      EXPECT_EQ(sent.combine_alpha, c.combine_alpha);
    }
  }
}

// RestoreDefaultStates resets the light model ambient to (0,0,0,1), turns line stipple off and
// normalize on, and sends the default blending state.
TEST_F(RenderStatesGlTest, RestoreDefaultStatesAddsTheLightingDefaults) {
  const GLfloat grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, grey);
  glEnable(GL_LINE_STIPPLE);
  glDisable(GL_NORMALIZE);
  glEnable(GL_BLEND);
  renderer_->RestoreDefaultStates();
  EXPECT_EQ(Floats(GL_LIGHT_MODEL_AMBIENT, 4), (std::vector<float>{0, 0, 0, 1}));
  EXPECT_FALSE(IsOn(GL_LINE_STIPPLE));
  EXPECT_TRUE(IsOn(GL_NORMALIZE));
  EXPECT_FALSE(IsOn(GL_BLEND));  // the default blending state went out

  // With the override flag the states stay, the lighting defaults still go out.
  glEnable(GL_BLEND);
  glEnable(GL_LINE_STIPPLE);
  // With the override set, blending set by hand survives, while line stipple is still turned off.
  renderer_->SetOverrideState(true);
  renderer_->RestoreDefaultStates();
  EXPECT_TRUE(IsOn(GL_BLEND));
  EXPECT_FALSE(IsOn(GL_LINE_STIPPLE));
}

}  // namespace
