#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/color_rgb.h"
#include "engine/foundation/object.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/render_state.h"

namespace zel {

class AlphaState;
class BlendingState;
class BumpMap;
class Camera;
class CgFXState;
class CullState;
class DitherState;
class FogState;
class Geometry;
class GlossMap;
class LightState;
class MaterialState;
class Particles;
class PixelShader;
class PlanarReflection;
class PlanarShadow;
class PolygonOffsetState;
class Polyline;
class Polypoint;
class ScreenPolygon;
class ShadeState;
class Shader;
class ShaderConstants;
class Spatial;
class Texture;
class TextureState;
class TriMesh;
class VertexColorState;
class VertexShader;
class WireframeState;
class ZBufferState;

// The abstract drawing back end: nodes and geometry call these operations and a concrete
// renderer implements them for one graphics library. The base keeps the viewport, the
// background colour, the current camera, the flags multi-pass effects use to keep or suppress
// states, the texture-unit reservations and the bound shaders, and computes the shader
// constants that derive from the scene state. Every renderer is in a list of live renderers, so
// a texture or shader being destroyed can have each one free its graphics-library object.
// A renderer is never stored in a scene stream.
class Renderer : public Object {
 public:
  static const TypeRecord TYPE;
  static constexpr int32_t MAX_TEXTURE_UNITS = 4;

  // The states in the order ApplyRenderStates sends them, indexed by RenderStateType.
  using StateArray = Pointer<RenderState>[RenderState::TYPE_COUNT];

  const TypeRecord& GetTypeRecord() const override;
  // Nothing is stored: Load and Link do nothing, Register answers false, Save writes nothing.
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Link(SceneStream& stream, LinkRecord& record) override;
  bool Register(SceneStream& stream) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  // Enters the renderer in the live list.
  Renderer(int32_t width, int32_t height);
  // Releases the camera and leaves the live list.
  ~Renderer() override;

 public:
  // This renderer, then its camera.
  Object* FindByName(const char* name) override;
  void FindAllByName(const char* name, std::vector<Object*>& found) override;

  // Own virtual operations, after Object's, in this order.
  // Stored only when both are >= 0.
  virtual void SetViewportOrigin(int32_t x, int32_t y);
  // Only when both are > 0; the camera gets the new view size.
  virtual void Resize(int32_t width, int32_t height);
  // Origin and size of the rectangle, when it is not empty; the camera gets the new view size.
  virtual void SetViewport(int32_t left, int32_t top, int32_t right, int32_t bottom);
  virtual bool BeginScene();
  virtual void EndScene();
  // Sends every default state (the cull state before the dither state), as ApplyRenderStates
  // does.
  virtual void RestoreDefaultStates();
  virtual void DisableShaders();
  virtual void SetBackgroundColor(const ColorRGB& color);
  virtual void PresentFrame() = 0;
  virtual void ClearColorBuffer(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  virtual void ClearColorBuffer() = 0;
  virtual void ClearDepthBuffer(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  virtual void ClearDepthBuffer() = 0;
  virtual void ClearStencilBuffer(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  virtual void ClearStencilBuffer() = 0;
  virtual void ClearAllBuffers(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  virtual void ClearAllBuffers() = 0;
  virtual bool SupportsPixelShader(PixelShader* shader);
  virtual bool SupportsVertexShader(VertexShader* shader);
  // The draw operations of the drawables; the base draws nothing.
  virtual void DrawTriMesh(TriMesh& mesh);
  virtual void DrawScreenPolygon(ScreenPolygon& polygon);
  virtual void DrawTextureProjection(Spatial& node);
  virtual void DrawPolypoint(Polypoint& points);
  virtual void DrawPolyline(Polyline& lines);
  virtual void DrawPlanarShadow(PlanarShadow& node);
  virtual void DrawPlanarReflection(PlanarReflection& node);
  virtual void DrawParticles(Particles& particles);
  virtual void DrawGlossMap(GlossMap& node);
  virtual void DrawBumpMap(BumpMap& node);
  // A viewport-sized block of 24-bit pixels.
  virtual void DrawPixels(const uint8_t* pixels);
  // Draws the subtree of the root (Spatial::DrawIfVisible).
  virtual void DrawScene(Spatial* root);
  virtual void ReleaseTexture(Texture* texture);
  virtual void SetOverrideState(bool override_states);
  // The per-kind state operations; each receives the state for the length of the call.
  virtual void SetAlphaState(AlphaState& state) = 0;
  virtual void SetBlendingState(BlendingState& state) = 0;
  virtual void SetCullState(CullState& state) = 0;
  virtual void SetDitherState(DitherState& state) = 0;
  virtual void SetFogState(FogState& state) = 0;
  virtual void SetLightState(LightState& state) = 0;
  virtual void SetMaterialState(MaterialState& state) = 0;
  virtual void SetPolygonOffsetState(PolygonOffsetState& state) = 0;
  virtual void SetShadeState(ShadeState& state) = 0;
  virtual void SetTextureState(TextureState& state) = 0;
  virtual void SetVertexColorState(VertexColorState& state) = 0;
  virtual void SetWireframeState(WireframeState& state) = 0;
  virtual void SetZBufferState(ZBufferState& state) = 0;
  // A concrete renderer records a state it accepts in CurrentCgFXState.
  virtual void SetCgFXState(CgFXState& state) = 0;
  // Binds the program (true), or unbinds with null.
  virtual bool SetVertexShader(VertexShader* shader);
  virtual bool SetPixelShader(PixelShader* shader);
  virtual void ReleaseShader(Shader* shader);
  // Sends the constants of the bound pixel (vertex) program for the geometry being drawn; the
  // base sends nothing.
  virtual void SetPixelShaderConstants(ShaderConstants* constants, Geometry& geometry);
  virtual void SetVertexShaderConstants(ShaderConstants* constants, Geometry& geometry);
  // The shader-constant values that follow from the camera and from the fog, material and light
  // states of a drawable's resolved array (`type` as ShaderConstType, `index` the light slot or
  // the matrix form). `out` holds 16 floats: a concrete renderer writes a whole matrix for the
  // types 4 to 7, which the base answers with the camera location; every other type fills at
  // most the first four.
  virtual void ComputeStateConstant(float* out, const StateArray& states, int32_t type,
                                    int32_t index);

  // The current camera, or null.
  Pointer<Camera> GetCamera() const;
  // Installs the camera (no change when it is current) and hands back the previous one.
  Pointer<Camera> SetCamera(Camera* camera);
  // Sends the states through the per-kind operations in kind order, skipping the kept ones;
  // nothing while the override flag is set. Entries that are null, or not of their slot's class,
  // are skipped.
  void ApplyRenderStates(const StateArray& states);
  // Makes the geometry's vertex and pixel shaders current (null ones unbind); null unbinds both.
  void SetShaders(Geometry* geometry);
  // Reserves a texture unit for a pass: `unit` itself when free (0 to 3), or with a negative
  // `unit` the highest free usable one; -1 when there is none.
  int32_t AllocateTextureUnit(int32_t unit);
  // Sends the geometry's vertex and pixel constants through the two operations above, but only
  // when the geometry's shaders are the bound ones; nothing for null.
  void UploadShaderConstants(Geometry* geometry);

  static void ReleaseShaderEverywhere(Shader* shader);
  static void ReleaseTextureEverywhere(Texture* texture);

  // Enters "ZelRenderer" (abstract) in the factory map; always false.
  static bool RegisterStreamFactory();

  int32_t ViewportX = 0;
  int32_t ViewportY = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Quantity = 0;
  ColorRGB BackgroundColor{1.0f, 1.0f, 1.0f};

  // Filled by a concrete renderer when it probes the graphics library; false in the base.
  bool HasMultitexture = false;
  bool HasSeparateSpecularColor = false;
  bool HasBlendColor = false;
  bool HasStencilBuffer = false;
  bool HasTextureBorderClamp = false;
  bool HasTextureEnvAdd = false;
  bool HasTextureEnvCombine = false;
  bool HasTextureEnvDot3 = false;
  bool CanDot3BumpMap = false;
  int32_t VertexProgramVersion = 0;
  int32_t PixelProgramVersion = 0;

  bool OverrideStates = false;
  // Set by a concrete renderer while it draws a mirrored pass (its cull operation then culls
  // the opposite face) or a planar reflection.
  bool ReverseCullFace = false;
  bool InReflectionPass = false;
  // A multi-pass effect has set these states itself: they are not sent.
  bool KeepAlpha = false;
  bool KeepBlending = false;
  bool KeepTexture = false;
  int32_t PassMode = 0;
  Object* PassObject = nullptr;                 // not held
  CgFXState* CurrentCgFXState = nullptr;        // not held
  PixelShader* CurrentPixelShader = nullptr;    // not held
  VertexShader* CurrentVertexShader = nullptr;  // not held
  // Bit u set: texture unit u is reserved by a multi-pass effect.
  int32_t TextureUnitMask = 0;
  // Usable texture units, at most MAX_TEXTURE_UNITS; filled by a concrete renderer.
  int32_t TextureUnitCount = 0;

 private:
  // Sends one state array (raw entries), cull before dither when `cull_first`.
  void SendStates(RenderState* const* states, bool cull_first);

  Pointer<Camera> m_camera;
};

namespace {
// Every unit that includes this header registers the class; the factory map keeps one entry.
[[maybe_unused]] const bool g_renderer_registered = Renderer::RegisterStreamFactory();
}  // namespace

}  // namespace zel
