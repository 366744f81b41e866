// The render-state operations of OpenGLRenderer: each maps one state object onto OpenGL.
// Stored enumeration values come from scene streams and are kept as read, so every one is
// looked up in its table with a range check; a value outside the table sends the state class's
// default instead of reading past the table.

#include <GL/glew.h>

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

namespace zel {

namespace {

const GLenum kCompare[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                           GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const GLenum kEquation[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN,
                            GL_MAX};
// The destination factors are the first 14 entries: SRC_ALPHA_SATURATE is a source factor only.
const GLenum kSourceFactor[] = {GL_ZERO,
                                GL_ONE,
                                GL_SRC_COLOR,
                                GL_ONE_MINUS_SRC_COLOR,
                                GL_DST_COLOR,
                                GL_ONE_MINUS_DST_COLOR,
                                GL_SRC_ALPHA,
                                GL_ONE_MINUS_SRC_ALPHA,
                                GL_DST_ALPHA,
                                GL_ONE_MINUS_DST_ALPHA,
                                GL_CONSTANT_COLOR,
                                GL_ONE_MINUS_CONSTANT_COLOR,
                                GL_CONSTANT_ALPHA,
                                GL_ONE_MINUS_CONSTANT_ALPHA,
                                GL_SRC_ALPHA_SATURATE};
constexpr int32_t kDestinationFactorCount = 14;
const GLenum kFogMode[] = {GL_LINEAR, GL_EXP, GL_EXP2};
const GLenum kColorMaterialSource[] = {GL_EMISSION, GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR,
                                       GL_AMBIENT_AND_DIFFUSE};
const GLenum kColorMaterialFace[] = {GL_FRONT, GL_BACK, GL_FRONT_AND_BACK};
const GLenum kMinFilter[] = {GL_NEAREST,
                             GL_NEAREST,
                             GL_LINEAR,
                             GL_NEAREST_MIPMAP_NEAREST,
                             GL_NEAREST_MIPMAP_LINEAR,
                             GL_LINEAR_MIPMAP_NEAREST,
                             GL_LINEAR_MIPMAP_LINEAR};
const GLenum kApplyMode[] = {GL_REPLACE, GL_DECAL, GL_MODULATE, GL_BLEND};
const GLenum kCombineFunction[] = {GL_REPLACE,       GL_MODULATE,        GL_ADD,
                                   GL_ADD_SIGNED_ARB, GL_SUBTRACT_ARB,    GL_INTERPOLATE_ARB,
                                   GL_DOT3_RGB_ARB,   GL_DOT3_RGBA_ARB};
const GLenum kCombineSource[] = {GL_TEXTURE, GL_PRIMARY_COLOR_ARB, GL_CONSTANT_ARB,
                                 GL_PREVIOUS_ARB};
const GLenum kCombineOperand[] = {GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
                                  GL_ONE_MINUS_SRC_ALPHA};
const GLfloat kCombineScale[] = {1.0f, 2.0f, 4.0f};

// Entry `index` of the first `count` entries of the table, or the entry of `fallback`.
template <class T, size_t N>
T Lookup(const T (&table)[N], int32_t index, int32_t fallback, int32_t count = N) {
  if (index < 0 || index >= count) index = fallback;
  return table[index];
}

GLboolean GlBool(bool value) { return value ? GL_TRUE : GL_FALSE; }

void Enable(GLenum capability, bool on) {
  if (on) {
    glEnable(capability);
  } else {
    glDisable(capability);
  }
}

}  // namespace

void OpenGLRenderer::SetAlphaState(AlphaState& state) {
  if (!state.Test) {
    glDisable(GL_ALPHA_TEST);
    return;
  }
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(Lookup(kCompare, state.Compare, RenderState::ALWAYS), state.Reference);
}

void OpenGLRenderer::SetBlendingState(BlendingState& state) {
  if (!state.Enabled) {
    glDisable(GL_BLEND);
    return;
  }
  glEnable(GL_BLEND);
  // Equation and constant colour are GL 1.4 (or imaging) entry points: left alone when the
  // context does not offer them.
  if (glBlendEquation != nullptr) {
    glBlendEquation(Lookup(kEquation, state.Equation, BlendingState::ADD));
  }
  glBlendFunc(Lookup(kSourceFactor, state.SourceFactor, BlendingState::ONE),
              Lookup(kSourceFactor, state.DestinationFactor, BlendingState::ZERO,
                     kDestinationFactorCount));
  if (glBlendColor != nullptr) {
    glBlendColor(state.ConstantColor.R, state.ConstantColor.G, state.ConstantColor.B,
                 state.ConstantAlpha);
  }
}

void OpenGLRenderer::SetCullState(CullState& state) {
  Enable(GL_CULL_FACE, state.Enabled != 0);
  glFrontFace(state.FrontFace == CullState::CW ? GL_CW : GL_CCW);
  GLenum face = state.CullFace == CullState::FRONT ? GL_FRONT : GL_BACK;
  // A mirrored pass turns the winding over, so the other side faces away.
  if (ReverseCullFace) face = face == GL_BACK ? GL_FRONT : GL_BACK;
  glCullFace(face);
}

void OpenGLRenderer::SetDitherState(DitherState& state) { Enable(GL_DITHER, state.Enabled != 0); }

void OpenGLRenderer::SetFogState(FogState& state) {
  if (!state.Enabled) {
    glDisable(GL_FOG);
    return;
  }
  glEnable(GL_FOG);
  glFogf(GL_FOG_START, state.Start);
  glFogf(GL_FOG_END, state.End);
  const GLfloat color[4] = {state.Color.R, state.Color.G, state.Color.B, 1.0f};
  glFogfv(GL_FOG_COLOR, color);
  glFogf(GL_FOG_DENSITY, state.Density);
  glFogi(GL_FOG_MODE, static_cast<GLint>(Lookup(kFogMode, state.DensityFunction, FogState::LINEAR)));
  glHint(GL_FOG_HINT, state.ApplyFunction == FogState::PIXEL ? GL_NICEST : GL_FASTEST);
}

void OpenGLRenderer::SetLightState(LightState& state) {
  bool any_on = false;
  for (const Pointer<Light>& light : state.Lights) {
    if (light && light->IsOn()) any_on = true;
  }
  if (PassMode == 1 || !any_on) {
    glDisable(GL_LIGHTING);
    return;
  }
  glEnable(GL_LIGHTING);
  bool separate_specular = false;
  const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // A slot left empty (a state is packed at its front, but a stream need not be) is a light
  // that is off.
  for (int32_t j = 0; j < LightState::LIGHT_COUNT; ++j) {
    const GLenum id = GL_LIGHT0 + static_cast<GLenum>(j);
    Light* light = state.Lights[j].Get();
    if (light == nullptr || !light->IsOn()) {
      glDisable(id);
      continue;
    }
    const Light::LightType type = light->GetLightType();
    if (type == Light::AMBIENT) {
      const ColorRGB& a = light->GetAmbient();
      const GLfloat ambient[4] = {a.R, a.G, a.B, 1.0f};
      glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
      glDisable(id);
      continue;
    }
    glEnable(id);
    const ColorRGB& a = light->GetAmbient();
    const ColorRGB& d = light->GetDiffuse();
    const ColorRGB& s = light->GetSpecular();
    const float k = light->GetIntensity();
    const GLfloat ambient[4] = {a.R, a.G, a.B, 1.0f};
    const GLfloat diffuse[4] = {d.R * k, d.G * k, d.B * k, 1.0f};
    const GLfloat specular[4] = {s.R, s.G, s.B, 1.0f};
    glLightfv(id, GL_AMBIENT, PassMode == 2 ? black : ambient);
    glLightfv(id, GL_DIFFUSE, PassMode == 2 ? black : diffuse);
    glLightfv(id, GL_SPECULAR, PassMode == 3 ? black : specular);
    if (light->IsAttenuateEnabled()) {
      glLightf(id, GL_CONSTANT_ATTENUATION, light->GetAttenuationConstant());
      glLightf(id, GL_LINEAR_ATTENUATION, light->GetAttenuationLinear());
      glLightf(id, GL_QUADRATIC_ATTENUATION, light->GetAttenuationQuadratic());
    } else {
      glLightf(id, GL_CONSTANT_ATTENUATION, 1.0f);
      glLightf(id, GL_LINEAR_ATTENUATION, 0.0f);
      glLightf(id, GL_QUADRATIC_ATTENUATION, 0.0f);
    }
    GLfloat position[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    if (auto* directional = static_cast<DirectionalLight*>(
            Object::CastTo(light, DirectionalLight::TYPE))) {
      const Vector3f& v = directional->GetDirection();
      position[0] = -v.X;
      position[1] = -v.Y;
      position[2] = -v.Z;
      position[3] = 0.0f;
    } else if (auto* point = static_cast<PointLight*>(Object::CastTo(light, PointLight::TYPE))) {
      const Vector3f& p = point->GetLocation();
      position[0] = p.X;
      position[1] = p.Y;
      position[2] = p.Z;
      position[3] = 1.0f;
    }
    glLightfv(id, GL_POSITION, position);
    auto* spot = static_cast<SpotLight*>(Object::CastTo(light, SpotLight::TYPE));
    if (spot != nullptr) {
      const Vector3f& v = spot->GetDirection();
      const GLfloat direction[3] = {v.X, v.Y, v.Z};
      glLightf(id, GL_SPOT_CUTOFF, spot->GetAngle());
      glLightfv(id, GL_SPOT_DIRECTION, direction);
      glLightf(id, GL_SPOT_EXPONENT, spot->GetExponent() * 128.0f);
    } else {
      const GLfloat direction[3] = {0.0f, 0.0f, -1.0f};
      glLightf(id, GL_SPOT_CUTOFF, 180.0f);
      glLightfv(id, GL_SPOT_DIRECTION, direction);
      glLightf(id, GL_SPOT_EXPONENT, 0.0f);
    }
    if (light->IsSpecularAfterTexture()) separate_specular = true;
  }
  if (HasSeparateSpecularColor) {
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL,
                  separate_specular ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
  }
}

void OpenGLRenderer::SetMaterialState(MaterialState& state) {
  const GLfloat alpha = state.Alpha;
  const GLfloat emission[4] = {state.Emissive.R, state.Emissive.G, state.Emissive.B, 1.0f};
  const GLfloat ambient[4] = {state.Ambient.R, state.Ambient.G, state.Ambient.B, alpha};
  const GLfloat diffuse[4] = {state.Diffuse.R, state.Diffuse.G, state.Diffuse.B, alpha};
  const GLfloat specular[4] = {state.Specular.R, state.Specular.G, state.Specular.B, alpha};
  glMaterialfv(GL_FRONT, GL_EMISSION, emission);
  glMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT, GL_SHININESS, state.Shininess * 128.0f);
}

void OpenGLRenderer::SetPolygonOffsetState(PolygonOffsetState& state) {
  Enable(GL_POLYGON_OFFSET_FILL, state.FillEnabled != 0);
  Enable(GL_POLYGON_OFFSET_LINE, state.LineEnabled != 0);
  Enable(GL_POLYGON_OFFSET_POINT, state.PointEnabled != 0);
  if (state.FillEnabled || state.LineEnabled || state.PointEnabled) {
    glPolygonOffset(state.Scale, state.Bias);
  }
}

void OpenGLRenderer::SetShadeState(ShadeState& state) {
  glShadeModel(state.Mode == ShadeState::FLAT ? GL_FLAT : GL_SMOOTH);
}

void OpenGLRenderer::SetVertexColorState(VertexColorState& state) {
  if (!state.Enabled) {
    glDisable(GL_COLOR_MATERIAL);
    return;
  }
  glColorMaterial(Lookup(kColorMaterialFace, state.Face, VertexColorState::FRONT_AND_BACK),
                  Lookup(kColorMaterialSource, state.Source, VertexColorState::AMBIENT_AND_DIFFUSE));
  glEnable(GL_COLOR_MATERIAL);
}

void OpenGLRenderer::SetWireframeState(WireframeState& state) {
  glPolygonMode(GL_FRONT_AND_BACK, state.Enabled ? GL_LINE : GL_FILL);
}

void OpenGLRenderer::SetZBufferState(ZBufferState& state) {
  if (state.Enabled) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(Lookup(kCompare, state.Compare, RenderState::ALWAYS));
  } else {
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
  }
  glDepthMask(GlBool(state.Writable != 0));
}

void OpenGLRenderer::SetCgFXState(CgFXState& state) {
  CurrentCgFXState = state.GetEffect() != nullptr ? &state : nullptr;
}

void OpenGLRenderer::DisableTextureUnit(int32_t unit) {
  glDisable(GL_TEXTURE_3D);
  glDisable(GL_TEXTURE_CUBE_MAP);
  if ((TextureUnitMask & (1 << unit)) == 0) glDisable(GL_TEXTURE_2D);
}

void OpenGLRenderer::SetTextureState(TextureState& state) {
  bool all_empty = true;
  for (const Pointer<Texture>& texture : state.Textures) {
    if (texture) all_empty = false;
  }
  for (int32_t unit = 0; unit < TextureUnitCount; ++unit) {
    SelectTextureUnit(unit);
    Texture* texture = unit < TextureState::UNIT_COUNT ? state.Textures[unit].Get() : nullptr;
    Image* image = texture ? texture->GetImage() : nullptr;
    if (all_empty || image == nullptr) {
      DisableTextureUnit(unit);
      continue;
    }
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_3D);
    glDisable(GL_TEXTURE_CUBE_MAP);
    bool uploaded = false;
    bool has_mipmaps = false;
    if (image->Bind(uploaded, has_mipmaps) != 0) {
      DisableTextureUnit(unit);
      continue;
    }
    ApplyTexture(*texture, has_mipmaps);
  }
  SelectTextureUnit(0);
}

bool OpenGLRenderer::ApplyTextureMode(Texture& texture) {
  if (texture.Apply >= Texture::APPLY_REPLACE && texture.Apply <= Texture::APPLY_BLEND) {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE,
              static_cast<GLint>(kApplyMode[texture.Apply]));
  } else if (texture.Apply == Texture::APPLY_ADD) {
    if (!HasTextureEnvAdd) return false;
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD);
  } else if (texture.Apply == Texture::APPLY_COMBINE) {
    if (!HasTextureEnvCombine) return false;
    if (texture.CombineFuncAlpha == Texture::COMBINE_DOT3_RGB ||
        texture.CombineFuncAlpha == Texture::COMBINE_DOT3_RGBA) {
      return false;
    }
    if ((texture.CombFuncRGB == Texture::COMBINE_DOT3_RGB ||
         texture.CombFuncRGB == Texture::COMBINE_DOT3_RGBA) &&
        !HasTextureEnvDot3) {
      return false;
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    auto env = [](GLenum name, GLenum value) {
      glTexEnvi(GL_TEXTURE_ENV, name, static_cast<GLint>(value));
    };
    env(GL_COMBINE_RGB_ARB, Lookup(kCombineFunction, texture.CombFuncRGB, 0));
    env(GL_COMBINE_ALPHA_ARB, Lookup(kCombineFunction, texture.CombineFuncAlpha, 0));
    env(GL_SOURCE0_RGB_ARB, Lookup(kCombineSource, texture.CombineSrc0RGB, 0));
    env(GL_SOURCE1_RGB_ARB, Lookup(kCombineSource, texture.CombineSrc1RGB, 0));
    env(GL_SOURCE2_RGB_ARB, Lookup(kCombineSource, texture.CombineSrc2RGB, 0));
    env(GL_SOURCE0_ALPHA_ARB, Lookup(kCombineSource, texture.CombineSrc0Alpha, 0));
    env(GL_SOURCE1_ALPHA_ARB, Lookup(kCombineSource, texture.CombineSrc1Alpha, 0));
    env(GL_SOURCE2_ALPHA_ARB, Lookup(kCombineSource, texture.CombineSrc2Alpha, 0));
    env(GL_OPERAND0_RGB_ARB, Lookup(kCombineOperand, texture.CombineOp0RGB, 0));
    env(GL_OPERAND1_RGB_ARB, Lookup(kCombineOperand, texture.CombineOp1RGB, 0));
    env(GL_OPERAND2_RGB_ARB, Lookup(kCombineOperand, texture.CombineOp2RGB, 0));
    env(GL_OPERAND0_ALPHA_ARB, Lookup(kCombineOperand, texture.CombineOp0Alpha, 0));
    env(GL_OPERAND1_ALPHA_ARB, Lookup(kCombineOperand, texture.CombineOp1Alpha, 0));
    env(GL_OPERAND2_ALPHA_ARB, Lookup(kCombineOperand, texture.CombineOp2Alpha, 0));
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, Lookup(kCombineScale, texture.CombineScaleRGB, 0));
    glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE,
              Lookup(kCombineScale, texture.CombineScaleAlpha, 0));
  } else {
    // A mode no table knows: the unit stays off rather than drawing in some other mode.
    return false;
  }
  return true;
}

bool OpenGLRenderer::ApplyTexture(Texture& texture, bool has_mipmaps) {
  GLenum target = GL_TEXTURE_2D;
  if (glIsEnabled(GL_TEXTURE_CUBE_MAP)) {
    target = GL_TEXTURE_CUBE_MAP;
  } else if (glIsEnabled(GL_TEXTURE_3D)) {
    target = GL_TEXTURE_3D;
  }

  GLint wrap_s = GL_CLAMP;
  GLint wrap_t = GL_CLAMP;
  switch (texture.UVMode) {
    case Texture::CLAMP_S_WRAP_T: wrap_t = GL_REPEAT; break;
    case Texture::WRAP_S_CLAMP_T: wrap_s = GL_REPEAT; break;
    case Texture::WRAP_S_WRAP_T: wrap_s = wrap_t = GL_REPEAT; break;
    case Texture::CLAMP_BORDER_S_CLAMP_BORDER_T:
      if (HasTextureBorderClamp) wrap_s = wrap_t = GL_CLAMP_TO_BORDER_ARB;
      break;
    default: break;
  }
  glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap_s);
  glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap_t);

  glTexParameteri(target, GL_TEXTURE_MAG_FILTER,
                  texture.Filter == Texture::FILTER_LINEAR ? GL_LINEAR : GL_NEAREST);
  const GLenum min_filter =
      has_mipmaps ? Lookup(kMinFilter, texture.Mipmap, Texture::MIPMAP_NONE) : GL_LINEAR;
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(min_filter));

  const GLfloat border[4] = {texture.BorderColor.R, texture.BorderColor.G,
                             texture.BorderColor.B, 0.0f};
  glTexParameterfv(target, GL_TEXTURE_BORDER_COLOR, border);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT,
         texture.Correction == Texture::PERSPECTIVE ? GL_NICEST : GL_FASTEST);

  if (!ApplyTextureMode(texture)) {
    glDisable(target);
    return false;
  }

  const GLfloat env_color[4] = {texture.BlendColor.R, texture.BlendColor.G, texture.BlendColor.B,
                                0.0f};
  glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, env_color);

  if (texture.EnvMap == Texture::ENVMAP_NONE) {
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_TEXTURE_GEN_Q);
  } else if (texture.EnvMap == Texture::ENVMAP_SPHERE) {
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
  }
  return true;
}

}  // namespace zel
