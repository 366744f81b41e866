#pragma once

#include <cstdint>
#include <vector>

#include "engine/foundation/color_rgb.h"
#include "engine/scene/renderer.h"
#include "plugins/scene/opengl_renderer_state_shadow.h"

namespace zel {

class HostContext;
class Image;
class Shader;
class SmartDataContainer;

// The engine's renderer on fixed-function OpenGL 1.x with the ARB multitexture, texture
// environment, program and buffer-object extensions. It issues its calls into whatever context
// is current and never makes one current itself. Capabilities stay off (one texture unit, no
// programs) until ProbeExtensions has run with a context current. Never streamed.
//
// Inside a frame (BeginStateTracking to EndStateTracking) it leaves out the calls that would
// set what it sent last; outside one, every state operation sends all its calls.
class OpenGLRenderer : public Renderer {
 public:
  static const TypeRecord TYPE;

  const TypeRecord& GetTypeRecord() const override;

 protected:
  OpenGLRenderer(int32_t width, int32_t height);
  ~OpenGLRenderer() override;

 public:
  // The default states (unless overridden), then the lighting defaults that no state sets: no
  // global ambient, no line stipple, normalised normals.
  void RestoreDefaultStates() override;
  void SetBackgroundColor(const ColorRGB& color) override;

  // Clears inside a scissor rectangle, dithering off for the clear; the variants without a
  // rectangle clear the renderer's whole width and height.
  void ClearColorBuffer(int32_t x, int32_t y, int32_t width, int32_t height) override;
  void ClearColorBuffer() override;
  void ClearDepthBuffer(int32_t x, int32_t y, int32_t width, int32_t height) override;
  void ClearDepthBuffer() override;
  void ClearStencilBuffer(int32_t x, int32_t y, int32_t width, int32_t height) override;
  void ClearStencilBuffer() override;
  void ClearAllBuffers(int32_t x, int32_t y, int32_t width, int32_t height) override;
  void ClearAllBuffers() override;

  bool SupportsPixelShader(PixelShader* shader) override;
  bool SupportsVertexShader(VertexShader* shader) override;

  // Sets up the mesh's client arrays under its render transform and lets its effect states draw
  // it, once per pass of a current CgFX effect. Only inside a host call.
  void DrawTriMesh(TriMesh& mesh) override;
  // Width x height pixels of 3 bytes (blue, green, red), top row first, drawn from the top-left
  // corner down, weighed by their count from the frame's budget. Null, or pixels that do not
  // fit the frame, draw nothing and change no state.
  void DrawPixels(const uint8_t* pixels) override;
  // The multi-pass node draws. Without the stencil buffer (or, for the bump map, dot3
  // combining) they draw their objects plainly. A plane that is not a mesh is not drawn.
  // The mirror: the plane marked in the stencil buffer, the reflected object drawn mirrored and
  // clipped where the mark is, the plane blended over it by the reflectance, then the object
  // itself; the depth range is the one found.
  void DrawPlanarReflection(PlanarReflection& node) override;
  // Caster and plane, then the caster flattened onto the plane from the light, darkening the
  // plane where it is marked in the stencil buffer.
  void DrawPlanarShadow(PlanarShadow& node) override;
  // The object with the light vectors as colours and the node's texture state, then again
  // blended with the node's blending state, lighting off for both.
  void DrawBumpMap(BumpMap& node) override;
  // The object's specular light, then the rest blended over it with the gloss texture on the
  // node's unit; a unit outside the usable ones draws the object plainly.
  void DrawGlossMap(GlossMap& node) override;
  void ReleaseTexture(Texture* texture) override;

  void SetAlphaState(AlphaState& state) override;
  void SetBlendingState(BlendingState& state) override;
  void SetCullState(CullState& state) override;
  void SetDitherState(DitherState& state) override;
  void SetFogState(FogState& state) override;
  void SetLightState(LightState& state) override;
  void SetMaterialState(MaterialState& state) override;
  void SetPolygonOffsetState(PolygonOffsetState& state) override;
  void SetShadeState(ShadeState& state) override;
  void SetTextureState(TextureState& state) override;
  void SetVertexColorState(VertexColorState& state) override;
  void SetWireframeState(WireframeState& state) override;
  void SetZBufferState(ZBufferState& state) override;
  void SetCgFXState(CgFXState& state) override;

  // Enables and binds the shader's program (compiled on first use) when the context supports
  // its version; null disables the current one. False when no program is bound afterwards.
  bool SetVertexShader(VertexShader* shader) override;
  bool SetPixelShader(PixelShader* shader) override;
  void ReleaseShader(Shader* shader) override;
  // Each constant of the list in order, recomputed first unless it is stored, into the local
  // parameters of the bound fragment (vertex) program; NOT_UPLOADED ones are skipped.
  void SetPixelShaderConstants(ShaderConstants* constants, Geometry& geometry) override;
  void SetVertexShaderConstants(ShaderConstants* constants, Geometry& geometry) override;
  // The matrix types from OpenGL's matrices and the current world matrix, all 16 floats in the
  // form `index` selects (0 transposed, 2 inverse transposed, 3 inverse, else as OpenGL holds
  // it); every other type as the base computes it.
  void ComputeStateConstant(float* out, const StateArray& states, int32_t type,
                            int32_t index) override;

  // Fills the capability members from the current context (GLEW is initialised here when it
  // has not been); answers whether buffer objects are available.
  bool ProbeExtensions();
  // The frame of a 3D layer: from its start, where whatever ran before may have changed
  // OpenGL, the renderer trusts what it sends itself until the end.
  void BeginStateTracking();
  void EndStateTracking();
  void EnableVertexArray();
  // `count` rows of four floats from `data` into the program's local parameters from `first`.
  void SetFragmentProgramParameters(int32_t first, const float* data, int32_t count);
  void SetVertexProgramParameters(int32_t first, const float* data, int32_t count);
  // Creates the shader's OpenGL program from its first program text and binds it.
  void CompileProgram(Shader& shader);

  // The OpenGL program name the renderer keeps in a shader's user data (0: none yet).
  static uint32_t GetProgramName(const Shader& shader);
  static void SetProgramName(Shader& shader, uint32_t name);

  // World matrix of the mesh drawn last, in OpenGL (column-major) order.
  float CurrentWorldMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  bool HasVertexBufferObjects = false;

 private:
  // The clears' shared frame: scissor on the rectangle, dithering off, then the reverse. A
  // clear is weighed by the rectangle's pixels on the renderer's, from the frame's budget;
  // false, with nothing set, when it does not fit.
  bool BeginClear(int32_t x, int32_t y, int32_t width, int32_t height);
  void EndClear();
  // The bump node of a running bump pass, or null.
  BumpMap* GetCurrentBumpMap() const;
  // Sets the plane mesh's shaders and resolved states, as its own draw does.
  void ApplyPlaneStates(TriMesh& plane);
  // Texture unit `unit` for the unit calls that follow (a call that needs it selects it, when
  // there is more than one); selecting makes it the active unit now.
  void ChooseTextureUnit(int32_t unit);
  void SelectTextureUnit(int32_t unit);
  // The same for the client-side (array) unit.
  void ChooseClientTextureUnit(int32_t unit);
  void SelectClientTextureUnit(int32_t unit);
  // Hands the container's array to `set_pointer` with the container's buffer bound (the
  // pointer is then an offset into it), or with none bound when it has no buffer object.
  template <class SetPointer>
  void SetArrayPointer(SmartDataContainer& container, SetPointer set_pointer);
  // The mesh draw's client arrays: each per-vertex container that covers every vertex gets its
  // array, the others have theirs disabled.
  void SetVertexArrays(TriMesh& mesh);
  void SetTextureCoordinateArrays(Geometry& mesh, int32_t vertex_count, BumpMap* bump);
  // The colour array: the bump pass's light vectors (computed into scratch storage, so the
  // mesh's own colours are never overwritten) or the mesh's colours.
  void SetColorArray(TriMesh& mesh, int32_t vertex_count, BumpMap* bump);
  // The mesh's effect states, once or once per pass of the current CgFX effect.
  void DrawEffectPasses(TriMesh& mesh, HostContext& context);
  // Forgets what was sent when an effect state of the mesh may have changed OpenGL state.
  void ForgetStatesAfterEffects(TriMesh& mesh);
  using ProgramParameterSetter = void (OpenGLRenderer::*)(int32_t, const float*, int32_t);
  // The shared body of the two constant uploads.
  void SendShaderConstants(ShaderConstants* constants, Geometry& geometry,
                           ProgramParameterSetter send);
  // Turns 3D and cube-map texturing off on the selected unit, and 2D unless it is reserved.
  void DisableTextureUnit(int32_t unit);
  // Sets the selected unit's parameters from the bound texture (`bound` identifies it, null
  // when it is not known); false (and the texture target disabled) when its mode needs what
  // the context lacks.
  bool ApplyTexture(Texture& texture, bool has_mipmaps, const void* bound);
  // Binds the unit's image; false when it cannot be bound. `bound` identifies the texture
  // bound, or is null when that is not known.
  bool BindImage(Image& image, bool& has_mipmaps, const void*& bound);
  // The environment mode; false when it cannot be set.
  bool ApplyTextureMode(Texture& texture);
  // The shared body of SetVertexShader and SetPixelShader: answers the shader now current
  // (null when none is).
  Shader* SetProgram(Shader* shader, uint32_t target, int32_t supported_version, Shader* current);

  // The light vectors of the mesh being bump-mapped; grows to the largest mesh and is reused.
  std::vector<ColorRGB> m_light_vectors;
  // The elements of the coordinate array the mesh draw last enabled on each client unit (0
  // after it disabled the array).
  int32_t m_coordinate_array_counts[MAX_TEXTURE_UNITS] = {};
  // What was sent, so that a call that changes nothing can be left out.
  OpenGLRendererStateShadow m_gl;
};

}  // namespace zel
