#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace zel {

// What the OpenGL renderer last sent for the state it owns, so that a call which would set
// what is already set can be left out. Each operation issues its OpenGL call unless the shadow
// knows that the call would change nothing; values are OpenGL's, the state they go to is named
// by the enumerations below (the comparison is inline, the call is not).
//
// The shadow trusts only what it saw while tracking. Whatever else may touch OpenGL (the rest
// of the player between two 3D frames, an effect state's draw, a pass that sets states itself,
// an image evaluated into its texture) must be followed by Forget, after which everything is
// sent again. Not tracking, every call goes out and nothing is remembered.
//
// Light positions and directions are taken through the modelview of the moment, so tracking
// relies on the states being sent under one modelview: inside a frame the renderer changes it
// only around a mesh's draw (and puts it back) and in passes that send everything.
class OpenGLRendererStateShadow {
 public:
  // The renderer's texture units (Renderer::MAX_TEXTURE_UNITS) and OpenGL's fixed lights.
  static constexpr int32_t UNIT_COUNT = 4;
  static constexpr int32_t LIGHT_COUNT = 8;
  using Floats4 = std::array<float, 4>;

  // glEnable / glDisable capabilities; LIGHT0 + j is light j.
  enum Capability : int32_t {
    ALPHA_TEST,
    BLEND,
    CULL_FACE,
    DITHER,
    FOG,
    LIGHTING,
    NORMALIZE,
    LINE_STIPPLE,
    COLOR_MATERIAL,
    DEPTH_TEST,
    SCISSOR_TEST,
    POLYGON_OFFSET_FILL,
    POLYGON_OFFSET_LINE,
    POLYGON_OFFSET_POINT,
    VERTEX_PROGRAM,
    FRAGMENT_PROGRAM,
    LIGHT0,
    CAPABILITY_COUNT = LIGHT0 + LIGHT_COUNT
  };
  // The capabilities of a texture unit: its targets and coordinate generations.
  enum UnitCapability : int32_t {
    TEXTURE_2D,
    TEXTURE_3D,
    TEXTURE_CUBE_MAP,
    TEXTURE_GEN_S,
    TEXTURE_GEN_T,
    TEXTURE_GEN_R,
    TEXTURE_GEN_Q,
    UNIT_CAPABILITY_COUNT
  };
  enum ClientArray : int32_t { VERTEX_ARRAY, NORMAL_ARRAY, COLOR_ARRAY, CLIENT_ARRAY_COUNT };
  enum FogValue : int32_t { FOG_START, FOG_END, FOG_DENSITY, FOG_VALUE_COUNT };
  enum HintTarget : int32_t { FOG_HINT, PERSPECTIVE_CORRECTION_HINT, HINT_COUNT };
  // glLightfv vectors (the spot direction is three of the four) and glLightf values.
  enum LightVector : int32_t {
    LIGHT_AMBIENT,
    LIGHT_DIFFUSE,
    LIGHT_SPECULAR,
    LIGHT_POSITION,
    SPOT_DIRECTION,
    LIGHT_VECTOR_COUNT
  };
  enum LightValue : int32_t {
    CONSTANT_ATTENUATION,
    LINEAR_ATTENUATION,
    QUADRATIC_ATTENUATION,
    SPOT_CUTOFF,
    SPOT_EXPONENT,
    LIGHT_VALUE_COUNT
  };
  // The front material's colours.
  enum MaterialColor : int32_t {
    MATERIAL_EMISSION,
    MATERIAL_AMBIENT,
    MATERIAL_DIFFUSE,
    MATERIAL_SPECULAR,
    MATERIAL_COLOR_COUNT
  };
  // The integer texture environment parameters: the mode, then the combine functions, sources
  // and operands; the two combine scales.
  enum EnvParameter : int32_t {
    ENV_MODE,
    COMBINE_RGB,
    COMBINE_ALPHA,
    SOURCE0_RGB,
    SOURCE1_RGB,
    SOURCE2_RGB,
    SOURCE0_ALPHA,
    SOURCE1_ALPHA,
    SOURCE2_ALPHA,
    OPERAND0_RGB,
    OPERAND1_RGB,
    OPERAND2_RGB,
    OPERAND0_ALPHA,
    OPERAND1_ALPHA,
    OPERAND2_ALPHA,
    ENV_PARAMETER_COUNT
  };
  enum EnvScale : int32_t { RGB_SCALE, ALPHA_SCALE, ENV_SCALE_COUNT };
  // Coordinates with a generation mode: S and T.
  enum TexGenCoordinate : int32_t { GEN_S, GEN_T, TEX_GEN_COORDINATE_COUNT };

  // The filter, wrap and border settings of a texture object.
  struct TextureParameters {
    int32_t WrapS = 0;
    int32_t WrapT = 0;
    int32_t MagFilter = 0;
    int32_t MinFilter = 0;
    Floats4 BorderColor{};
    bool operator==(const TextureParameters&) const = default;
  };

  // Forgets, then trusts what it sends until StopTracking.
  void StartTracking() { m_generation = ++m_last_generation; }
  void StopTracking() { m_generation = 0; }
  // Forgets everything it knew; nothing is sent.
  void Forget() {
    if (IsTracking()) m_generation = ++m_last_generation;
  }
  bool IsTracking() const { return m_generation != 0; }

  // With one unit, no unit is ever selected (the entry points may be missing).
  void SetMultitexture(bool multitexture) { m_multitexture = multitexture; }

  // The unit that the per-unit calls below apply to. While tracking, choosing sends nothing
  // until a call needs the unit (not tracking, the unit is selected at once); selecting makes
  // it OpenGL's active unit now.
  void ChooseTextureUnit(int32_t unit) {
    m_texture_unit = unit;
    if (!IsTracking() && m_multitexture) SendActiveTexture(unit);
  }
  void SelectTextureUnit(int32_t unit) {
    ChooseTextureUnit(unit);
    ActivateChosenTextureUnit();
  }
  void ChooseClientTextureUnit(int32_t unit) {
    m_client_unit = unit;
    if (!IsTracking() && m_multitexture) SendClientActiveTexture(unit);
  }
  void SelectClientTextureUnit(int32_t unit) {
    ChooseClientTextureUnit(unit);
    ActivateChosenClientUnit();
  }
  // Makes the chosen unit OpenGL's active one, when it is not known to be (not tracking, it
  // was selected when chosen).
  void ActivateChosenTextureUnit() {
    if (m_multitexture && IsTracking() && m_active_unit.Differs(m_texture_unit, m_generation)) {
      SendActiveTexture(m_texture_unit);
    }
  }
  void ActivateChosenClientUnit() {
    if (m_multitexture && IsTracking() &&
        m_client_active_unit.Differs(m_client_unit, m_generation)) {
      SendClientActiveTexture(m_client_unit);
    }
  }

  void Enable(Capability capability, bool on) {
    if (m_capabilities[capability].Differs(on, m_generation)) SendEnable(capability, on);
  }
  // On the chosen unit.
  void Enable(UnitCapability capability, bool on) {
    if (ChosenUnit().Capabilities[capability].Differs(on, m_generation)) {
      SendEnable(capability, on);
    }
  }
  // Whether the chosen unit's capability is on, asking OpenGL only when the shadow does not
  // know.
  bool IsEnabled(UnitCapability capability);
  void EnableClientState(ClientArray array, bool on) {
    if (m_client_arrays[array].Differs(on, m_generation)) SendClientState(array, on);
  }
  // The chosen client unit's coordinate array.
  void EnableTexCoordArray(bool on) {
    if (ChosenClientUnit().TexCoordArray.Differs(on, m_generation)) SendTexCoordArray(on);
  }

  void MatrixMode(uint32_t mode) {
    if (m_matrix_mode.Differs(mode, m_generation)) SendMatrixMode(mode);
  }
  void AlphaFunc(uint32_t compare, float reference) {
    if (m_alpha_func.Differs({compare, reference}, m_generation)) {
      SendAlphaFunc(compare, reference);
    }
  }
  void BlendEquation(uint32_t equation) {
    if (m_blend_equation.Differs(equation, m_generation)) SendBlendEquation(equation);
  }
  void BlendFunc(uint32_t source, uint32_t destination) {
    if (m_blend_func.Differs({source, destination}, m_generation)) {
      SendBlendFunc(source, destination);
    }
  }
  void BlendColor(const Floats4& color) {
    if (m_blend_color.Differs(color, m_generation)) SendBlendColor(color);
  }
  void FrontFace(uint32_t mode) {
    if (m_front_face.Differs(mode, m_generation)) SendFrontFace(mode);
  }
  void CullFace(uint32_t face) {
    if (m_cull_face.Differs(face, m_generation)) SendCullFace(face);
  }
  void Fog(FogValue which, float value) {
    if (m_fog_values[which].Differs(value, m_generation)) SendFog(which, value);
  }
  void FogColor(const Floats4& color) {
    if (m_fog_color.Differs(color, m_generation)) SendFogColor(color);
  }
  void FogMode(int32_t mode) {
    if (m_fog_mode.Differs(mode, m_generation)) SendFogMode(mode);
  }
  void Hint(HintTarget target, uint32_t mode) {
    if (m_hints[target].Differs(mode, m_generation)) SendHint(target, mode);
  }
  void LightModelAmbient(const Floats4& color) {
    if (m_light_model_ambient.Differs(color, m_generation)) SendLightModelAmbient(color);
  }
  void LightModelColorControl(int32_t control) {
    if (m_light_model_color_control.Differs(control, m_generation)) {
      SendLightModelColorControl(control);
    }
  }
  // Light `index`, 0 to LIGHT_COUNT - 1.
  void Light(int32_t index, LightVector which, const Floats4& value) {
    if (m_lights[static_cast<size_t>(index)].Vectors[which].Differs(value, m_generation)) {
      SendLight(index, which, value);
    }
  }
  void Light(int32_t index, LightValue which, float value) {
    if (m_lights[static_cast<size_t>(index)].Values[which].Differs(value, m_generation)) {
      SendLight(index, which, value);
    }
  }
  void Material(MaterialColor which, const Floats4& value) {
    // While colour material may be on, the material is whatever the colours made it.
    if (!m_capabilities[COLOR_MATERIAL].Is(false, m_generation)) ForgetMaterial();
    if (m_material[which].Differs(value, m_generation)) SendMaterial(which, value);
  }
  void MaterialShininess(float shininess) {
    if (!m_capabilities[COLOR_MATERIAL].Is(false, m_generation)) ForgetMaterial();
    if (m_shininess.Differs(shininess, m_generation)) SendMaterialShininess(shininess);
  }
  void PolygonOffset(float factor, float units) {
    if (m_polygon_offset.Differs({factor, units}, m_generation)) SendPolygonOffset(factor, units);
  }
  void ShadeModel(uint32_t mode) {
    if (m_shade_model.Differs(mode, m_generation)) SendShadeModel(mode);
  }
  void ColorMaterial(uint32_t face, uint32_t mode) {
    if (m_color_material_mode.Differs({face, mode}, m_generation)) SendColorMaterial(face, mode);
  }
  // Both faces.
  void PolygonMode(uint32_t mode) {
    if (m_polygon_mode.Differs(mode, m_generation)) SendPolygonMode(mode);
  }
  void DepthFunc(uint32_t compare) {
    if (m_depth_func.Differs(compare, m_generation)) SendDepthFunc(compare);
  }
  void DepthMask(bool writable) {
    if (m_depth_mask.Differs(writable, m_generation)) SendDepthMask(writable);
  }
  void Color(const Floats4& color) {
    if (m_color.Differs(color, m_generation)) SendColor(color);
  }
  // A draw with the colour array on leaves the current colour undefined.
  void ForgetColorAfterDraw() {
    if (!m_client_arrays[COLOR_ARRAY].Is(false, m_generation)) m_color.Forget();
  }
  void BindArrayBuffer(uint32_t buffer) {
    if (m_array_buffer.Differs(buffer, m_generation)) SendArrayBuffer(buffer);
  }
  // Someone else bound the array buffer.
  void NoteArrayBuffer(uint32_t buffer) { m_array_buffer.Note(buffer, m_generation); }

  // The chosen unit's texture environment.
  void TexEnv(EnvParameter which, int32_t value) {
    if (ChosenUnit().Env[which].Differs(value, m_generation)) SendTexEnv(which, value);
  }
  void TexEnvScale(EnvScale which, float scale) {
    if (ChosenUnit().EnvScales[which].Differs(scale, m_generation)) SendTexEnvScale(which, scale);
  }
  void TexEnvColor(const Floats4& color) {
    if (ChosenUnit().EnvColor.Differs(color, m_generation)) SendTexEnvColor(color);
  }
  // GL_TEXTURE_GEN_MODE on the chosen unit.
  void TexGenMode(TexGenCoordinate coordinate, int32_t mode) {
    if (ChosenUnit().TexGenModes[coordinate].Differs(mode, m_generation)) {
      SendTexGenMode(coordinate, mode);
    }
  }
  // The parameters of the texture bound to the chosen unit's `target`. A 2D texture is
  // identified by `texture`, the same for every bind of it (null when not known: then
  // everything is sent and nothing remembered).
  void TexParameters(UnitCapability target, const void* texture, const TextureParameters& p);
  // A texture was deleted; its name may come back for another.
  void ForgetTextures();

 private:
  // One piece of state as sent, valid while its generation is the shadow's.
  template <class T>
  class Sent {
   public:
    // True when `value` has to be sent: not tracking, not known since the last forget, or
    // another value. It is then taken as sent.
    bool Differs(const T& value, uint64_t generation) {
      if (generation != 0 && m_generation == generation && m_value == value) return false;
      m_value = value;
      m_generation = generation;
      return true;
    }
    // Takes `value` as set by someone else.
    void Note(const T& value, uint64_t generation) {
      m_value = value;
      m_generation = generation;
    }
    bool Is(const T& value, uint64_t generation) const {
      return Known(generation) && m_value == value;
    }
    bool Known(uint64_t generation) const { return generation != 0 && m_generation == generation; }
    const T& Value() const { return m_value; }
    void Forget() { m_generation = 0; }

   private:
    T m_value{};
    uint64_t m_generation = 0;
  };

  struct Unit {
    std::array<Sent<bool>, UNIT_CAPABILITY_COUNT> Capabilities;
    std::array<Sent<int32_t>, TEX_GEN_COORDINATE_COUNT> TexGenModes;
    std::array<Sent<int32_t>, ENV_PARAMETER_COUNT> Env;
    std::array<Sent<float>, ENV_SCALE_COUNT> EnvScales;
    Sent<Floats4> EnvColor;
    // The texture whose parameters are known, and those parameters.
    Sent<const void*> ParametersTexture;
    Sent<TextureParameters> Parameters;
    Sent<bool> TexCoordArray;
  };
  struct LightSlot {
    std::array<Sent<Floats4>, LIGHT_VECTOR_COUNT> Vectors;
    std::array<Sent<float>, LIGHT_VALUE_COUNT> Values;
  };

  Unit& ChosenUnit() { return m_units[m_multitexture ? static_cast<size_t>(m_texture_unit) : 0]; }
  Unit& ChosenClientUnit() {
    return m_units[m_multitexture ? static_cast<size_t>(m_client_unit) : 0];
  }
  void ForgetMaterial() {
    for (Sent<Floats4>& color : m_material) color.Forget();
    m_shininess.Forget();
  }

  // The OpenGL calls.
  void SendEnable(Capability capability, bool on);
  void SendEnable(UnitCapability capability, bool on);
  void SendClientState(ClientArray array, bool on);
  void SendTexCoordArray(bool on);
  void SendActiveTexture(int32_t unit);
  void SendClientActiveTexture(int32_t unit);
  void SendMatrixMode(uint32_t mode);
  void SendAlphaFunc(uint32_t compare, float reference);
  void SendBlendEquation(uint32_t equation);
  void SendBlendFunc(uint32_t source, uint32_t destination);
  void SendBlendColor(const Floats4& color);
  void SendFrontFace(uint32_t mode);
  void SendCullFace(uint32_t face);
  void SendFog(FogValue which, float value);
  void SendFogColor(const Floats4& color);
  void SendFogMode(int32_t mode);
  void SendHint(HintTarget target, uint32_t mode);
  void SendLightModelAmbient(const Floats4& color);
  void SendLightModelColorControl(int32_t control);
  void SendLight(int32_t index, LightVector which, const Floats4& value);
  void SendLight(int32_t index, LightValue which, float value);
  void SendMaterial(MaterialColor which, const Floats4& value);
  void SendMaterialShininess(float shininess);
  void SendPolygonOffset(float factor, float units);
  void SendShadeModel(uint32_t mode);
  void SendColorMaterial(uint32_t face, uint32_t mode);
  void SendPolygonMode(uint32_t mode);
  void SendDepthFunc(uint32_t compare);
  void SendDepthMask(bool writable);
  void SendColor(const Floats4& color);
  void SendArrayBuffer(uint32_t buffer);
  void SendTexEnv(EnvParameter which, int32_t value);
  void SendTexEnvScale(EnvScale which, float scale);
  void SendTexEnvColor(const Floats4& color);
  void SendTexGenMode(TexGenCoordinate coordinate, int32_t mode);

  // 0: not tracking; a new value at every forget, so that all that was known lapses at once.
  uint64_t m_generation = 0;
  uint64_t m_last_generation = 0;
  bool m_multitexture = false;
  int32_t m_texture_unit = 0;
  int32_t m_client_unit = 0;

  Sent<int32_t> m_active_unit;
  Sent<int32_t> m_client_active_unit;
  std::array<Sent<bool>, CAPABILITY_COUNT> m_capabilities;
  std::array<Sent<bool>, CLIENT_ARRAY_COUNT> m_client_arrays;
  Sent<uint32_t> m_matrix_mode;
  Sent<std::pair<uint32_t, float>> m_alpha_func;
  Sent<uint32_t> m_blend_equation;
  Sent<std::pair<uint32_t, uint32_t>> m_blend_func;
  Sent<Floats4> m_blend_color;
  Sent<uint32_t> m_front_face;
  Sent<uint32_t> m_cull_face;
  std::array<Sent<float>, FOG_VALUE_COUNT> m_fog_values;
  Sent<Floats4> m_fog_color;
  Sent<int32_t> m_fog_mode;
  std::array<Sent<uint32_t>, HINT_COUNT> m_hints;
  Sent<Floats4> m_light_model_ambient;
  Sent<int32_t> m_light_model_color_control;
  std::array<LightSlot, LIGHT_COUNT> m_lights;
  std::array<Sent<Floats4>, MATERIAL_COLOR_COUNT> m_material;
  Sent<float> m_shininess;
  Sent<std::pair<float, float>> m_polygon_offset;
  Sent<uint32_t> m_shade_model;
  Sent<std::pair<uint32_t, uint32_t>> m_color_material_mode;
  Sent<uint32_t> m_polygon_mode;
  Sent<uint32_t> m_depth_func;
  Sent<bool> m_depth_mask;
  Sent<Floats4> m_color;
  Sent<uint32_t> m_array_buffer;
  std::array<Unit, UNIT_COUNT> m_units;
};

// Every call goes out while it lives, for a pass that sets OpenGL state itself; afterwards the
// shadow tracks again (if it did before) knowing nothing.
class UntrackedStretch {
 public:
  explicit UntrackedStretch(OpenGLRendererStateShadow& shadow)
      : m_shadow(shadow), m_tracking(shadow.IsTracking()) {
    m_shadow.StopTracking();
  }
  ~UntrackedStretch() {
    if (m_tracking) m_shadow.StartTracking();
  }
  UntrackedStretch(const UntrackedStretch&) = delete;
  UntrackedStretch& operator=(const UntrackedStretch&) = delete;

 private:
  OpenGLRendererStateShadow& m_shadow;
  bool m_tracking;
};

}  // namespace zel
