/*
 * Carries out the OpenGL side of the state shadow. The header's inline checks decide whether a
 * value is new, and each Send method here turns its enumeration into an OpenGL name through the
 * tables below and issues one call. Per-unit sends first call ActivateChosenTextureUnit or
 * ActivateChosenClientUnit, because while tracking, choosing a unit sends nothing until a call
 * needs it. IsEnabled and TexParameters also read the shadow: IsEnabled queries OpenGL only when
 * the value is unknown, and TexParameters keeps a 2D texture's parameters known on every unit that
 * remembers that texture. ForgetTextures drops only that texture knowledge.
 */
#include "plugins/scene/opengl_renderer_state_shadow.h"

#include <GL/glew.h>

namespace zel {

namespace {

using Shadow = OpenGLRendererStateShadow;

// The OpenGL names of the shadow's enumerations, in their order.
const GLenum kCapabilities[Shadow::CAPABILITY_COUNT] = {
    GL_ALPHA_TEST,          GL_BLEND,
    GL_CULL_FACE,           GL_DITHER,
    GL_FOG,                 GL_LIGHTING,
    GL_NORMALIZE,           GL_LINE_STIPPLE,
    GL_COLOR_MATERIAL,      GL_DEPTH_TEST,
    GL_SCISSOR_TEST,        GL_POLYGON_OFFSET_FILL,
    GL_POLYGON_OFFSET_LINE, GL_POLYGON_OFFSET_POINT,
    GL_VERTEX_PROGRAM_ARB,  GL_FRAGMENT_PROGRAM_ARB,
    GL_LIGHT0,              GL_LIGHT1,
    GL_LIGHT2,              GL_LIGHT3,
    GL_LIGHT4,              GL_LIGHT5,
    GL_LIGHT6,              GL_LIGHT7};
// Indexed by UnitCapability, so the order must follow that enumeration; TexParameters also uses
// the first three entries as texture targets.
const GLenum kUnitCapabilities[Shadow::UNIT_CAPABILITY_COUNT] = {
    GL_TEXTURE_2D,    GL_TEXTURE_3D,    GL_TEXTURE_CUBE_MAP, GL_TEXTURE_GEN_S,
    GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};
// Indexed by ClientArray; texture coordinate arrays are per client unit and go through
// SendTexCoordArray instead.
const GLenum kClientArrays[Shadow::CLIENT_ARRAY_COUNT] = {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY,
                                                          GL_COLOR_ARRAY};
// Indexed by FogValue, in the same order as that enumeration.
const GLenum kFogValues[Shadow::FOG_VALUE_COUNT] = {GL_FOG_START, GL_FOG_END, GL_FOG_DENSITY};
// Indexed by HintTarget.
const GLenum kHints[Shadow::HINT_COUNT] = {GL_FOG_HINT, GL_PERSPECTIVE_CORRECTION_HINT};
// Indexed by LightVector; the header's LIGHT_ prefixes map onto the plain OpenGL light names.
const GLenum kLightVectors[Shadow::LIGHT_VECTOR_COUNT] = {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR,
                                                          GL_POSITION, GL_SPOT_DIRECTION};
// Indexed by LightValue, in that enumeration's order.
const GLenum kLightValues[Shadow::LIGHT_VALUE_COUNT] = {
    GL_CONSTANT_ATTENUATION, GL_LINEAR_ATTENUATION, GL_QUADRATIC_ATTENUATION, GL_SPOT_CUTOFF,
    GL_SPOT_EXPONENT};
// Indexed by MaterialColor, so GL_EMISSION must stay first to match MATERIAL_EMISSION.
const GLenum kMaterialColors[Shadow::MATERIAL_COLOR_COUNT] = {GL_EMISSION, GL_AMBIENT,
                                                              GL_DIFFUSE, GL_SPECULAR};
// Indexed by EnvParameter: the mode first, then the combine functions, sources and operands, in
// the enumeration's order.
const GLenum kEnvParameters[Shadow::ENV_PARAMETER_COUNT] = {
    GL_TEXTURE_ENV_MODE,   GL_COMBINE_RGB_ARB,    GL_COMBINE_ALPHA_ARB,
    GL_SOURCE0_RGB_ARB,    GL_SOURCE1_RGB_ARB,    GL_SOURCE2_RGB_ARB,
    GL_SOURCE0_ALPHA_ARB,  GL_SOURCE1_ALPHA_ARB,  GL_SOURCE2_ALPHA_ARB,
    GL_OPERAND0_RGB_ARB,   GL_OPERAND1_RGB_ARB,   GL_OPERAND2_RGB_ARB,
    GL_OPERAND0_ALPHA_ARB, GL_OPERAND1_ALPHA_ARB, GL_OPERAND2_ALPHA_ARB};
// Indexed by EnvScale: RGB_SCALE, then ALPHA_SCALE.
const GLenum kEnvScales[Shadow::ENV_SCALE_COUNT] = {GL_RGB_SCALE_ARB, GL_ALPHA_SCALE};
// Only S and T have a generation mode in the shadow, matching TexGenCoordinate.
const GLenum kTexGenCoordinates[Shadow::TEX_GEN_COORDINATE_COUNT] = {GL_S, GL_T};

// Shared by both SendEnable overloads, so each one maps to glEnable or glDisable in one place.
void Switch(GLenum capability, bool on) {
  if (on) {
    glEnable(capability);
  } else {
    glDisable(capability);
  }
}

}  // namespace

void Shadow::SendEnable(Capability capability, bool on) {
  // kCapabilities lists GL_LIGHT0 to GL_LIGHT7 in a row, so Capability LIGHT0 + 3 lands on
  // GL_LIGHT3.
  Switch(kCapabilities[capability], on);
  // Colour material on makes the material follow the current colour; once it is off again the
  // material holds whatever the colours left in it.
  if (capability == COLOR_MATERIAL) ForgetMaterial();
}

void Shadow::SendEnable(UnitCapability capability, bool on) {
  // glEnable of a texture target applies to OpenGL's active unit, which may not yet be the chosen
  // one while tracking.
  ActivateChosenTextureUnit();
  Switch(kUnitCapabilities[capability], on);
}

// Answers from the chosen unit's slot when it is known in the current generation, which saves a
// glIsEnabled query.
bool Shadow::IsEnabled(UnitCapability capability) {
  Sent<bool>& slot = ChosenUnit().Capabilities[capability];
  if (slot.Known(m_generation)) return slot.Value();
  // glIsEnabled reports on the active unit, so the chosen unit must be made active before asking.
  ActivateChosenTextureUnit();
  const bool on = glIsEnabled(kUnitCapabilities[capability]) == GL_TRUE;
  // Note records the answer without sending it. When not tracking, the generation is 0 and Known
  // stays false, so every later call asks again.
  slot.Note(on, m_generation);
  return on;
}

// Vertex, normal and colour arrays are not per unit, so no client unit is activated first.
void Shadow::SendClientState(ClientArray array, bool on) {
  if (on) {
    glEnableClientState(kClientArrays[array]);
  } else {
    glDisableClientState(kClientArrays[array]);
  }
}

void Shadow::SendTexCoordArray(bool on) {
  // The coordinate array belongs to the client active unit, which may differ from the chosen one
  // while tracking.
  ActivateChosenClientUnit();
  if (on) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  } else {
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
}

void Shadow::SendActiveTexture(int32_t unit) {
  // The unit is an offset from GL_TEXTURE0_ARB, so unit 2 selects GL_TEXTURE0_ARB + 2.
  glActiveTextureARB(GL_TEXTURE0_ARB + static_cast<GLenum>(unit));
}

void Shadow::SendClientActiveTexture(int32_t unit) {
  glClientActiveTextureARB(GL_TEXTURE0_ARB + static_cast<GLenum>(unit));
}

void Shadow::SendMatrixMode(uint32_t mode) { glMatrixMode(mode); }

void Shadow::SendAlphaFunc(uint32_t compare, float reference) { glAlphaFunc(compare, reference); }

void Shadow::SendBlendEquation(uint32_t equation) { glBlendEquation(equation); }

void Shadow::SendBlendFunc(uint32_t source, uint32_t destination) {
  glBlendFunc(source, destination);
}

void Shadow::SendBlendColor(const Floats4& c) { glBlendColor(c[0], c[1], c[2], c[3]); }

void Shadow::SendFrontFace(uint32_t mode) { glFrontFace(mode); }

void Shadow::SendCullFace(uint32_t face) { glCullFace(face); }

void Shadow::SendFog(FogValue which, float value) { glFogf(kFogValues[which], value); }

void Shadow::SendFogColor(const Floats4& color) { glFogfv(GL_FOG_COLOR, color.data()); }

void Shadow::SendFogMode(int32_t mode) { glFogi(GL_FOG_MODE, mode); }

void Shadow::SendHint(HintTarget target, uint32_t mode) { glHint(kHints[target], mode); }

void Shadow::SendLightModelAmbient(const Floats4& color) {
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, color.data());
}

void Shadow::SendLightModelColorControl(int32_t control) {
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, control);
}

void Shadow::SendLight(int32_t index, LightVector which, const Floats4& value) {
  // The light is an offset from GL_LIGHT0. Positions and directions go through the modelview
  // current at this call.
  glLightfv(GL_LIGHT0 + static_cast<GLenum>(index), kLightVectors[which], value.data());
}

void Shadow::SendLight(int32_t index, LightValue which, float value) {
  glLightf(GL_LIGHT0 + static_cast<GLenum>(index), kLightValues[which], value);
}

void Shadow::SendMaterial(MaterialColor which, const Floats4& value) {
  // Only the front face's material is set, and it is the face the shadow's material slots
  // describe.
  glMaterialfv(GL_FRONT, kMaterialColors[which], value.data());
}

void Shadow::SendMaterialShininess(float shininess) {
  glMaterialf(GL_FRONT, GL_SHININESS, shininess);
}

void Shadow::SendPolygonOffset(float factor, float units) { glPolygonOffset(factor, units); }

void Shadow::SendShadeModel(uint32_t mode) { glShadeModel(mode); }

void Shadow::SendColorMaterial(uint32_t face, uint32_t mode) { glColorMaterial(face, mode); }

void Shadow::SendPolygonMode(uint32_t mode) { glPolygonMode(GL_FRONT_AND_BACK, mode); }

void Shadow::SendDepthFunc(uint32_t compare) { glDepthFunc(compare); }

void Shadow::SendDepthMask(bool writable) { glDepthMask(writable ? GL_TRUE : GL_FALSE); }

void Shadow::SendColor(const Floats4& c) { glColor4f(c[0], c[1], c[2], c[3]); }

void Shadow::SendArrayBuffer(uint32_t buffer) { glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer); }

void Shadow::SendTexEnv(EnvParameter which, int32_t value) {
  // Texture environment state is per unit, so the chosen unit is made active before glTexEnvi.
  ActivateChosenTextureUnit();
  glTexEnvi(GL_TEXTURE_ENV, kEnvParameters[which], value);
}

void Shadow::SendTexEnvScale(EnvScale which, float scale) {
  ActivateChosenTextureUnit();
  glTexEnvf(GL_TEXTURE_ENV, kEnvScales[which], scale);
}

void Shadow::SendTexEnvColor(const Floats4& color) {
  ActivateChosenTextureUnit();
  glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, color.data());
}

void Shadow::SendTexGenMode(TexGenCoordinate coordinate, int32_t mode) {
  ActivateChosenTextureUnit();
  // Coordinate generation is per unit, like the environment.
  glTexGeni(kTexGenCoordinates[coordinate], GL_TEXTURE_GEN_MODE, mode);
}

void Shadow::TexParameters(UnitCapability target, const void* texture,
                           const TextureParameters& p) {
  // The unit whose record is checked and updated is the chosen one, not necessarily the one OpenGL
  // has active.
  Unit& unit = ChosenUnit();
  // The parameters belong to the texture object, not the unit: a unit remembers them with the
  // 2D texture it set them on.
  const bool named = target == TEXTURE_2D && texture != nullptr;
  // Skips only when this unit remembers this same texture object with equal parameters; equal
  // parameters recorded for a different texture do not count.
  if (named && unit.ParametersTexture.Is(texture, m_generation) &&
      unit.Parameters.Is(p, m_generation)) {
    return;
  }
  // glTexParameter acts on the texture bound to the active unit's target.
  ActivateChosenTextureUnit();
  const GLenum gl_target = kUnitCapabilities[target];
  glTexParameteri(gl_target, GL_TEXTURE_WRAP_S, p.WrapS);
  glTexParameteri(gl_target, GL_TEXTURE_WRAP_T, p.WrapT);
  glTexParameteri(gl_target, GL_TEXTURE_MAG_FILTER, p.MagFilter);
  glTexParameteri(gl_target, GL_TEXTURE_MIN_FILTER, p.MinFilter);
  glTexParameterfv(gl_target, GL_TEXTURE_BORDER_COLOR, p.BorderColor.data());
  // Parameters set on 3D or cube map targets are never remembered, so there is nothing to update.
  if (target != TEXTURE_2D) return;
  // A texture can be bound on several units at once. If unit 1 remembers texture A with clamping
  // and unit 0 now gives A repeat, both units end up recording A with repeat.
  for (Unit& other : m_units) {
    if (!named) {
      // Some 2D texture, perhaps one another unit remembers, has new settings.
      other.ParametersTexture.Forget();
    } else if (&other == &unit || other.ParametersTexture.Is(texture, m_generation)) {
      // This runs for the chosen unit even when it remembered another texture, so its record now
      // names this texture.
      other.ParametersTexture.Note(texture, m_generation);
      other.Parameters.Note(p, m_generation);
    }
  }
}

// Only the texture identities lapse. A deleted name that comes back for a new texture then cannot
// match a stale record, while the units' other state stays known.
void Shadow::ForgetTextures() {
  for (Unit& unit : m_units) unit.ParametersTexture.Forget();
}

}  // namespace zel
