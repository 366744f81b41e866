// The render-state operations of OpenGLRenderer: each maps one state object onto OpenGL, its
// calls going through the shadow of what was sent (which leaves out those that change nothing).
// Stored enumeration values come from scene streams and are kept as read, so every one is
// looked up in its table with a range check; a value outside the table sends the state class's
// default instead of reading past the table.

#include <GL/glew.h>

#include <algorithm>
#include <cstddef>

#include "engine/scene/alpha_state.h"
#include "engine/scene/blending_state.h"
#include "engine/scene/cgfx_state.h"
#include "engine/scene/cull_state.h"
#include "engine/scene/directional_light.h"
#include "engine/scene/dither_state.h"
#include "engine/scene/fog_state.h"
#include "engine/scene/image.h"
#include "engine/scene/light.h"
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
#include "plugins/scene/opengl_renderer.h"
#include "runtime/gl_state_enums.h"

namespace zel {

namespace {

// Indexed by the stored vertex colour source. The position in the table is the stored value's
// meaning, so entries must not be reordered.
const GLenum kColorMaterialSource[] = {GL_EMISSION, GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR,
                                       GL_AMBIENT_AND_DIFFUSE};
// Indexed by the stored face value; SetVertexColorState falls back to FRONT_AND_BACK's entry.
const GLenum kColorMaterialFace[] = {GL_FRONT, GL_BACK, GL_FRONT_AND_BACK};
// Indexed by Texture::Mipmap and used only when the bound image has mipmaps; otherwise
// ApplyTexture uses GL_LINEAR.
const GLenum kMinFilter[] = {GL_NEAREST,
                             GL_NEAREST,
                             GL_LINEAR,
                             GL_NEAREST_MIPMAP_NEAREST,
                             GL_NEAREST_MIPMAP_LINEAR,
                             GL_LINEAR_MIPMAP_NEAREST,
                             GL_LINEAR_MIPMAP_LINEAR};
// ApplyTextureMode indexes this with Apply directly, after checking that it lies between
// APPLY_REPLACE and APPLY_BLEND.
const GLenum kApplyMode[] = {GL_REPLACE, GL_DECAL, GL_MODULATE, GL_BLEND};
// The two DOT3 entries are refused as an alpha function, and as an RGB function they need
// HasTextureEnvDot3; ApplyTextureMode checks both before any lookup.
const GLenum kCombineFunction[] = {GL_REPLACE,       GL_MODULATE,        GL_ADD,
                                   GL_ADD_SIGNED_ARB, GL_SUBTRACT_ARB,    GL_INTERPOLATE_ARB,
                                   GL_DOT3_RGB_ARB,   GL_DOT3_RGBA_ARB};
// Out-of-range sources fall back to entry 0, GL_TEXTURE.
const GLenum kCombineSource[] = {GL_TEXTURE, GL_PRIMARY_COLOR_ARB, GL_CONSTANT_ARB,
                                 GL_PREVIOUS_ARB};
// Out-of-range operands fall back to entry 0, GL_SRC_COLOR.
const GLenum kCombineOperand[] = {GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
                                  GL_ONE_MINUS_SRC_ALPHA};
// Combine scales by index: a stored scale of 1 sends 2.0f, and anything out of range sends 1.0f.
const GLfloat kCombineScale[] = {1.0f, 2.0f, 4.0f};

using Shadow = OpenGLRendererStateShadow;
// Keeps the shadow's per-unit records covering every unit the renderer uses, so ChosenUnit never
// indexes past them.
static_assert(Shadow::UNIT_COUNT == Renderer::MAX_TEXTURE_UNITS);
// The shadow's light slots must match LightState's, since SetLightState passes each slot index
// straight through.
static_assert(Shadow::LIGHT_COUNT == LightState::LIGHT_COUNT);

// Entry `index` of the first `count` entries of the table, or the entry of `fallback`.
template <class T, size_t N>
T Lookup(const T (&table)[N], int32_t index, int32_t fallback, int32_t count = N) {
  // Count lets a caller accept only a prefix of the table. The fallback is used without a check,
  // so it must itself be a valid index: a table of 4 with index 7 returns table[fallback].
  if (index < 0 || index >= count) index = fallback;
  return table[index];
}

}  // namespace

void OpenGLRenderer::SetAlphaState(AlphaState& state) {
  // With the test off, only the capability is sent; the comparison stays as last sent and so stays
  // known.
  if (!state.Test) {
    m_gl.Enable(Shadow::ALPHA_TEST, false);
    return;
  }
  m_gl.Enable(Shadow::ALPHA_TEST, true);
  // A stored Compare outside the table, say 99, sends ALWAYS's entry.
  m_gl.AlphaFunc(Lookup(COMPARE_FUNCTION_ENUMS, state.Compare, RenderState::ALWAYS),
                 state.Reference);
}

void OpenGLRenderer::SetBlendingState(BlendingState& state) {
  if (!state.Enabled) {
    m_gl.Enable(Shadow::BLEND, false);
    return;
  }
  // Enabling comes first; the equation, factors and colour are each checked and sent on their own.
  m_gl.Enable(Shadow::BLEND, true);
  // Equation and constant colour are GL 1.4 (or imaging) entry points: left alone when the
  // context does not offer them.
  if (glBlendEquation != nullptr) {
    m_gl.BlendEquation(Lookup(BLEND_EQUATION_ENUMS, state.Equation, BlendingState::ADD));
  }
  // The destination is limited to the first DESTINATION_BLEND_FACTOR_COUNT entries, so a
  // source-only factor given as a destination falls back to ZERO.
  m_gl.BlendFunc(Lookup(BLEND_FACTOR_ENUMS, state.SourceFactor, BlendingState::ONE),
                 Lookup(BLEND_FACTOR_ENUMS, state.DestinationFactor, BlendingState::ZERO,
                        DESTINATION_BLEND_FACTOR_COUNT));
  if (glBlendColor != nullptr) {
    // The alpha comes from ConstantAlpha, not from the colour.
    m_gl.BlendColor({state.ConstantColor.R, state.ConstantColor.G, state.ConstantColor.B,
                     state.ConstantAlpha});
  }
}

void OpenGLRenderer::SetCullState(CullState& state) {
  m_gl.Enable(Shadow::CULL_FACE, state.Enabled != 0);
  m_gl.FrontFace(state.FrontFace == CullState::CW ? GL_CW : GL_CCW);
  // Any CullFace other than FRONT, including an unknown value, culls the back.
  GLenum face = state.CullFace == CullState::FRONT ? GL_FRONT : GL_BACK;
  // A mirrored pass turns the winding over, so the other side faces away.
  if (ReverseCullFace) face = face == GL_BACK ? GL_FRONT : GL_BACK;
  // Sent after any mirroring, so the shadow records the face OpenGL actually gets.
  m_gl.CullFace(face);
}

void OpenGLRenderer::SetDitherState(DitherState& state) {
  m_gl.Enable(Shadow::DITHER, state.Enabled != 0);
}

void OpenGLRenderer::SetFogState(FogState& state) {
  if (!state.Enabled) {
    m_gl.Enable(Shadow::FOG, false);
    return;
  }
  // Each fog value goes through the shadow separately, so changing only the density sends one
  // call.
  m_gl.Enable(Shadow::FOG, true);
  m_gl.Fog(Shadow::FOG_START, state.Start);
  m_gl.Fog(Shadow::FOG_END, state.End);
  // Fog colour alpha is always 1.
  m_gl.FogColor({state.Color.R, state.Color.G, state.Color.B, 1.0f});
  m_gl.Fog(Shadow::FOG_DENSITY, state.Density);
  m_gl.FogMode(static_cast<GLint>(Lookup(FOG_MODE_ENUMS, state.DensityFunction, FogState::LINEAR)));
  // PIXEL asks for the nicest fog; any other apply function asks for the fastest.
  m_gl.Hint(Shadow::FOG_HINT, state.ApplyFunction == FogState::PIXEL ? GL_NICEST : GL_FASTEST);
}

void OpenGLRenderer::SetLightState(LightState& state) {
  // Lighting is turned on only when at least one slot holds a light that is on.
  bool any_on = false;
  for (const Pointer<Light>& light : state.Lights) {
    if (light && light->IsOn()) any_on = true;
  }
  // In pass mode 1, or with no light on, only lighting is switched off. Each light's settings stay
  // as sent and remain known.
  if (PassMode == 1 || !any_on) {
    m_gl.Enable(Shadow::LIGHTING, false);
    return;
  }
  m_gl.Enable(Shadow::LIGHTING, true);
  bool separate_specular = false;
  // Used to zero a light's colour terms in pass modes 2 and 3; its alpha is 1 like the real
  // colours.
  const Shadow::Floats4 black = {0.0f, 0.0f, 0.0f, 1.0f};
  // A slot left empty (a state is packed at its front, but a stream need not be) is a light
  // that is off.
  for (int32_t j = 0; j < LightState::LIGHT_COUNT; ++j) {
    // Slot j is capability LIGHT0 + j, which the shadow maps to GL_LIGHT0 + j.
    const auto light_on = static_cast<Shadow::Capability>(Shadow::LIGHT0 + j);
    Light* light = state.Lights[j].Get();
    if (light == nullptr || !light->IsOn()) {
      m_gl.Enable(light_on, false);
      continue;
    }
    const Light::LightType type = light->GetLightType();
    // An ambient light only sets the light model's global ambient, and its own slot stays off.
    // With two ambient lights on, the later slot's colour is the one that remains.
    if (type == Light::AMBIENT) {
      const ColorRGB& a = light->GetAmbient();
      m_gl.LightModelAmbient({a.R, a.G, a.B, 1.0f});
      m_gl.Enable(light_on, false);
      continue;
    }
    m_gl.Enable(light_on, true);
    const ColorRGB& a = light->GetAmbient();
    const ColorRGB& d = light->GetDiffuse();
    const ColorRGB& s = light->GetSpecular();
    const float k = light->GetIntensity();
    const Shadow::Floats4 ambient = {a.R, a.G, a.B, 1.0f};
    // Only the diffuse term is scaled by intensity: diffuse (1, 0.5, 0) with intensity 2 sends (2,
    // 1, 0, 1).
    const Shadow::Floats4 diffuse = {d.R * k, d.G * k, d.B * k, 1.0f};
    const Shadow::Floats4 specular = {s.R, s.G, s.B, 1.0f};
    // Pass mode 2 blacks out ambient and diffuse, and pass mode 3 blacks out specular.
    m_gl.Light(j, Shadow::LIGHT_AMBIENT, PassMode == 2 ? black : ambient);
    m_gl.Light(j, Shadow::LIGHT_DIFFUSE, PassMode == 2 ? black : diffuse);
    m_gl.Light(j, Shadow::LIGHT_SPECULAR, PassMode == 3 ? black : specular);
    if (light->IsAttenuateEnabled()) {
      m_gl.Light(j, Shadow::CONSTANT_ATTENUATION, light->GetAttenuationConstant());
      m_gl.Light(j, Shadow::LINEAR_ATTENUATION, light->GetAttenuationLinear());
      m_gl.Light(j, Shadow::QUADRATIC_ATTENUATION, light->GetAttenuationQuadratic());
    } else {
      // The values 1, 0, 0 mean no attenuation. They are sent explicitly so that a slot reused
      // from an attenuated light does not keep its old factors.
      m_gl.Light(j, Shadow::CONSTANT_ATTENUATION, 1.0f);
      m_gl.Light(j, Shadow::LINEAR_ATTENUATION, 0.0f);
      m_gl.Light(j, Shadow::QUADRATIC_ATTENUATION, 0.0f);
    }
    // A light that is neither directional nor a point light gets a direction along +Z; w = 0 makes
    // OpenGL treat it as directional.
    Shadow::Floats4 position = {0.0f, 0.0f, 1.0f, 0.0f};
    if (auto* directional = static_cast<DirectionalLight*>(
            Object::CastTo(light, DirectionalLight::TYPE))) {
      const Vector3f& v = directional->GetDirection();
      // OpenGL takes a directional position as pointing toward the light, so a light shining along
      // (0, -1, 0) is sent as (0, 1, 0, 0).
      position = {-v.X, -v.Y, -v.Z, 0.0f};
    } else if (auto* point = static_cast<PointLight*>(Object::CastTo(light, PointLight::TYPE))) {
      const Vector3f& p = point->GetLocation();
      // w = 1 makes the position a point in space.
      position = {p.X, p.Y, p.Z, 1.0f};
    }
    m_gl.Light(j, Shadow::LIGHT_POSITION, position);
    auto* spot = static_cast<SpotLight*>(Object::CastTo(light, SpotLight::TYPE));
    if (spot != nullptr) {
      const Vector3f& v = spot->GetDirection();
      // The angle is passed unchanged as the spot cutoff.
      m_gl.Light(j, Shadow::SPOT_CUTOFF, spot->GetAngle());
      m_gl.Light(j, Shadow::SPOT_DIRECTION, {v.X, v.Y, v.Z, 0.0f});
      // The exponent is scaled onto OpenGL's 0 to 128 range: 0.5 sends 64.
      m_gl.Light(j, Shadow::SPOT_EXPONENT, spot->GetExponent() * 128.0f);
    } else {
      // A cutoff of 180 with exponent 0 and the default direction turns the spot off, so a slot
      // that last held a spot light is reset.
      m_gl.Light(j, Shadow::SPOT_CUTOFF, 180.0f);
      m_gl.Light(j, Shadow::SPOT_DIRECTION, {0.0f, 0.0f, -1.0f, 0.0f});
      m_gl.Light(j, Shadow::SPOT_EXPONENT, 0.0f);
    }
    // One light asking for specular after texture is enough to switch separate specular on for all
    // lights.
    if (light->IsSpecularAfterTexture()) separate_specular = true;
  }
  if (HasSeparateSpecularColor) {
    // Sent only when the context offers separate specular; otherwise the colour control is never
    // touched.
    m_gl.LightModelColorControl(separate_specular ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
  }
}

void OpenGLRenderer::SetMaterialState(MaterialState& state) {
  const GLfloat alpha = state.Alpha;
  const ColorRGB& e = state.Emissive;
  const ColorRGB& a = state.Ambient;
  const ColorRGB& d = state.Diffuse;
  const ColorRGB& s = state.Specular;
  // Emission alpha is fixed at 1, while the other three colours carry the state's alpha.
  m_gl.Material(Shadow::MATERIAL_EMISSION, {e.R, e.G, e.B, 1.0f});
  m_gl.Material(Shadow::MATERIAL_AMBIENT, {a.R, a.G, a.B, alpha});
  m_gl.Material(Shadow::MATERIAL_DIFFUSE, {d.R, d.G, d.B, alpha});
  m_gl.Material(Shadow::MATERIAL_SPECULAR, {s.R, s.G, s.B, alpha});
  // Shininess is scaled onto OpenGL's 0 to 128 range: 0.25 sends 32. The shadow forgets the
  // material first if colour material may be on.
  m_gl.MaterialShininess(state.Shininess * 128.0f);
}

void OpenGLRenderer::SetPolygonOffsetState(PolygonOffsetState& state) {
  m_gl.Enable(Shadow::POLYGON_OFFSET_FILL, state.FillEnabled != 0);
  m_gl.Enable(Shadow::POLYGON_OFFSET_LINE, state.LineEnabled != 0);
  m_gl.Enable(Shadow::POLYGON_OFFSET_POINT, state.PointEnabled != 0);
  // The offset values are sent only when at least one mode uses them; otherwise the last values
  // stay.
  if (state.FillEnabled || state.LineEnabled || state.PointEnabled) {
    m_gl.PolygonOffset(state.Scale, state.Bias);
  }
}

void OpenGLRenderer::SetShadeState(ShadeState& state) {
  // Any mode other than FLAT shades smoothly.
  m_gl.ShadeModel(state.Mode == ShadeState::FLAT ? GL_FLAT : GL_SMOOTH);
}

void OpenGLRenderer::SetVertexColorState(VertexColorState& state) {
  if (!state.Enabled) {
    m_gl.Enable(Shadow::COLOR_MATERIAL, false);
    return;
  }
  // The face and source are set before enabling, so enabling ties the material to the new pair;
  // enabling also makes the shadow forget the material.
  m_gl.ColorMaterial(
      Lookup(kColorMaterialFace, state.Face, VertexColorState::FRONT_AND_BACK),
      Lookup(kColorMaterialSource, state.Source, VertexColorState::AMBIENT_AND_DIFFUSE));
  m_gl.Enable(Shadow::COLOR_MATERIAL, true);
}

void OpenGLRenderer::SetWireframeState(WireframeState& state) {
  // Wireframe applies to both faces through the shadow's PolygonMode.
  m_gl.PolygonMode(state.Enabled ? GL_LINE : GL_FILL);
}

void OpenGLRenderer::SetZBufferState(ZBufferState& state) {
  if (state.Enabled) {
    m_gl.Enable(Shadow::DEPTH_TEST, true);
    m_gl.DepthFunc(Lookup(COMPARE_FUNCTION_ENUMS, state.Compare, RenderState::ALWAYS));
  } else {
    m_gl.Enable(Shadow::DEPTH_TEST, false);
    // With the test off, the comparison is also set to GL_ALWAYS, so the shadow records that value
    // rather than a stale one.
    m_gl.DepthFunc(GL_ALWAYS);
  }
  // The depth mask is sent in both branches.
  m_gl.DepthMask(state.Writable != 0);
}

void OpenGLRenderer::SetCgFXState(CgFXState& state) {
  // Only remembered here; a state without an effect clears the current one.
  CurrentCgFXState = state.GetEffect() != nullptr ? &state : nullptr;
}

void OpenGLRenderer::DisableTextureUnit(int32_t unit) {
  m_gl.Enable(Shadow::TEXTURE_3D, false);
  m_gl.Enable(Shadow::TEXTURE_CUBE_MAP, false);
  // 2D stays on for units whose bit is set in TextureUnitMask: with a mask of 0b0101, units 0 and
  // 2 keep 2D while 3D and cube map go off.
  if ((TextureUnitMask & (1 << unit)) == 0) m_gl.Enable(Shadow::TEXTURE_2D, false);
}

// Returns whether Bind reported 0. `bound` is non-null only when the shadow can keep trusting what
// it knows.
bool OpenGLRenderer::BindImage(Image& image, bool& has_mipmaps, const void*& bound) {
  bool uploaded = false;
  bound = nullptr;
  const bool done = image.Bind(uploaded, has_mipmaps) == 0;
  // A mipmapped importer texture that is already there is only bound, its target enabled as
  // above; any other bind may have uploaded, drawn or set whatever it needed.
  if (!done || uploaded || !has_mipmaps) {
    // After a failed bind, an upload or an image without mipmaps, OpenGL may hold anything, so all
    // shadow knowledge lapses and later states are sent again.
    m_gl.Forget();
    return done;
  }
  // Such an importer keeps one texture: its file stands for it.
  bound = image.GetFileHandle();
  // The file handle becomes the texture's identity for TexParameters.
  return true;
}

void OpenGLRenderer::SetTextureState(TextureState& state) {
  // If no slot has a texture, every unit is disabled, even units whose images would bind.
  bool all_empty = true;
  for (const Pointer<Texture>& texture : state.Textures) {
    if (texture) all_empty = false;
  }
  // The usable units are at most MAX_TEXTURE_UNITS, the units the shadow knows.
  const int32_t units = std::min(TextureUnitCount, MAX_TEXTURE_UNITS);
  // Each unit is handled with its own unit chosen, so the per-unit shadow calls below land on its
  // record.
  for (int32_t unit = 0; unit < units; ++unit) {
    ChooseTextureUnit(unit);
    // Units beyond the state's own slots get no texture and are disabled.
    Texture* texture = unit < TextureState::UNIT_COUNT ? state.Textures[unit].Get() : nullptr;
    Image* image = texture ? texture->GetImage() : nullptr;
    if (all_empty || image == nullptr) {
      DisableTextureUnit(unit);
      continue;
    }
    // Turns 2D on and the other targets off before binding, so ApplyTexture's IsEnabled checks
    // find the target as 2D.
    m_gl.Enable(Shadow::TEXTURE_2D, true);
    m_gl.Enable(Shadow::TEXTURE_3D, false);
    m_gl.Enable(Shadow::TEXTURE_CUBE_MAP, false);
    // The image binds on the active unit.
    m_gl.ActivateChosenTextureUnit();
    bool has_mipmaps = false;
    const void* bound = nullptr;
    // A failed bind disables the unit; BindImage has already made the shadow forget.
    if (!BindImage(*image, has_mipmaps, bound)) {
      DisableTextureUnit(unit);
      continue;
    }
    ApplyTexture(*texture, has_mipmaps, bound);
  }
  // Leaves unit 0 selected and active for whatever draws next.
  SelectTextureUnit(0);
}

// Returns false when the mode or one of its parts needs something the context lacks. ApplyTexture
// then turns the target off instead of drawing in a wrong mode.
bool OpenGLRenderer::ApplyTextureMode(Texture& texture) {
  if (texture.Apply >= Texture::APPLY_REPLACE && texture.Apply <= Texture::APPLY_BLEND) {
    m_gl.TexEnv(Shadow::ENV_MODE, static_cast<GLint>(kApplyMode[texture.Apply]));
  } else if (texture.Apply == Texture::APPLY_ADD) {
    if (!HasTextureEnvAdd) return false;
    m_gl.TexEnv(Shadow::ENV_MODE, GL_ADD);
  } else if (texture.Apply == Texture::APPLY_COMBINE) {
    if (!HasTextureEnvCombine) return false;
    // DOT3 as the alpha function is refused even with the DOT3 extension.
    if (texture.CombineFuncAlpha == Texture::COMBINE_DOT3_RGB ||
        texture.CombineFuncAlpha == Texture::COMBINE_DOT3_RGBA) {
      return false;
    }
    if ((texture.CombFuncRGB == Texture::COMBINE_DOT3_RGB ||
         texture.CombFuncRGB == Texture::COMBINE_DOT3_RGBA) &&
        !HasTextureEnvDot3) {
      return false;
    }
    m_gl.TexEnv(Shadow::ENV_MODE, GL_COMBINE_ARB);
    // Casts each looked-up name to the integer TexEnv takes.
    auto env = [this](Shadow::EnvParameter which, GLenum value) {
      m_gl.TexEnv(which, static_cast<GLint>(value));
    };
    // Each combine value outside its table falls back to entry 0.
    env(Shadow::COMBINE_RGB, Lookup(kCombineFunction, texture.CombFuncRGB, 0));
    env(Shadow::COMBINE_ALPHA, Lookup(kCombineFunction, texture.CombineFuncAlpha, 0));
    env(Shadow::SOURCE0_RGB, Lookup(kCombineSource, texture.CombineSrc0RGB, 0));
    env(Shadow::SOURCE1_RGB, Lookup(kCombineSource, texture.CombineSrc1RGB, 0));
    env(Shadow::SOURCE2_RGB, Lookup(kCombineSource, texture.CombineSrc2RGB, 0));
    env(Shadow::SOURCE0_ALPHA, Lookup(kCombineSource, texture.CombineSrc0Alpha, 0));
    env(Shadow::SOURCE1_ALPHA, Lookup(kCombineSource, texture.CombineSrc1Alpha, 0));
    env(Shadow::SOURCE2_ALPHA, Lookup(kCombineSource, texture.CombineSrc2Alpha, 0));
    env(Shadow::OPERAND0_RGB, Lookup(kCombineOperand, texture.CombineOp0RGB, 0));
    env(Shadow::OPERAND1_RGB, Lookup(kCombineOperand, texture.CombineOp1RGB, 0));
    env(Shadow::OPERAND2_RGB, Lookup(kCombineOperand, texture.CombineOp2RGB, 0));
    env(Shadow::OPERAND0_ALPHA, Lookup(kCombineOperand, texture.CombineOp0Alpha, 0));
    env(Shadow::OPERAND1_ALPHA, Lookup(kCombineOperand, texture.CombineOp1Alpha, 0));
    env(Shadow::OPERAND2_ALPHA, Lookup(kCombineOperand, texture.CombineOp2Alpha, 0));
    // Scales go through the float environment call, unlike the integer parameters above.
    m_gl.TexEnvScale(Shadow::RGB_SCALE, Lookup(kCombineScale, texture.CombineScaleRGB, 0));
    m_gl.TexEnvScale(Shadow::ALPHA_SCALE, Lookup(kCombineScale, texture.CombineScaleAlpha, 0));
  } else {
    // A mode no table knows: the unit stays off rather than drawing in some other mode.
    return false;
  }
  return true;
}

bool OpenGLRenderer::ApplyTexture(Texture& texture, bool has_mipmaps, const void* bound) {
  Shadow::UnitCapability target = Shadow::TEXTURE_2D;
  // Cube map is checked before 3D, so if both were on, cube map would win. After SetTextureState,
  // both are known to be off, so no query runs.
  if (m_gl.IsEnabled(Shadow::TEXTURE_CUBE_MAP)) {
    target = Shadow::TEXTURE_CUBE_MAP;
  } else if (m_gl.IsEnabled(Shadow::TEXTURE_3D)) {
    target = Shadow::TEXTURE_3D;
  }

  Shadow::TextureParameters parameters;
  // Both axes clamp unless UVMode asks for repeat on one or both.
  parameters.WrapS = GL_CLAMP;
  parameters.WrapT = GL_CLAMP;
  switch (texture.UVMode) {
    case Texture::CLAMP_S_WRAP_T: parameters.WrapT = GL_REPEAT; break;
    case Texture::WRAP_S_CLAMP_T: parameters.WrapS = GL_REPEAT; break;
    case Texture::WRAP_S_WRAP_T: parameters.WrapS = parameters.WrapT = GL_REPEAT; break;
    case Texture::CLAMP_BORDER_S_CLAMP_BORDER_T:
      // Without border clamping, this mode keeps GL_CLAMP on both axes.
      if (HasTextureBorderClamp) parameters.WrapS = parameters.WrapT = GL_CLAMP_TO_BORDER_ARB;
      break;
    default: break;
  }
  // Only FILTER_LINEAR magnifies linearly; any other filter value gives nearest.
  parameters.MagFilter = texture.Filter == Texture::FILTER_LINEAR ? GL_LINEAR : GL_NEAREST;
  parameters.MinFilter = static_cast<GLint>(
      has_mipmaps ? Lookup(kMinFilter, texture.Mipmap, Texture::MIPMAP_NONE) : GL_LINEAR);
  // Border alpha is always 0.
  parameters.BorderColor = {texture.BorderColor.R, texture.BorderColor.G, texture.BorderColor.B,
                            0.0f};
  // Only a 2D texture is known by its file.
  m_gl.TexParameters(target, target == Shadow::TEXTURE_2D ? bound : nullptr, parameters);
  // Like the fog hint, only PERSPECTIVE asks for nicest.
  m_gl.Hint(Shadow::PERSPECTIVE_CORRECTION_HINT,
            texture.Correction == Texture::PERSPECTIVE ? GL_NICEST : GL_FASTEST);

  // On failure only the target is switched off; coordinate generation and the environment colour
  // are left as they were.
  if (!ApplyTextureMode(texture)) {
    m_gl.Enable(target, false);
    return false;
  }

  // Environment colour alpha is always 0.
  m_gl.TexEnvColor({texture.BlendColor.R, texture.BlendColor.G, texture.BlendColor.B, 0.0f});

  // ENVMAP_NONE turns off all four generations, and sphere mapping turns on S and T. Any other
  // EnvMap value leaves generation as it was.
  if (texture.EnvMap == Texture::ENVMAP_NONE) {
    m_gl.Enable(Shadow::TEXTURE_GEN_S, false);
    m_gl.Enable(Shadow::TEXTURE_GEN_T, false);
    m_gl.Enable(Shadow::TEXTURE_GEN_R, false);
    m_gl.Enable(Shadow::TEXTURE_GEN_Q, false);
  } else if (texture.EnvMap == Texture::ENVMAP_SPHERE) {
    m_gl.TexGenMode(Shadow::GEN_S, GL_SPHERE_MAP);
    m_gl.TexGenMode(Shadow::GEN_T, GL_SPHERE_MAP);
    m_gl.Enable(Shadow::TEXTURE_GEN_S, true);
    m_gl.Enable(Shadow::TEXTURE_GEN_T, true);
  }
  return true;
}

}  // namespace zel
