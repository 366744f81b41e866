#pragma once

// A renderer for tests that draws nothing and logs every operation it receives, with the
// object passed, so tests can check what the scene graph asked for and in which order.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/scene/renderer.h"

namespace zel_test {

class RecordingRenderer : public zel::Renderer {
 public:
  struct Call {
    std::string Operation;           // the operation's name, "SetCullState", "DrawTriMesh", ...
    const void* Argument = nullptr;  // the state, drawable or node passed (null for none)
  };

  RecordingRenderer(int32_t width = 640, int32_t height = 480) : Renderer(width, height) {}

  // The operation names in order.
  std::vector<std::string> Operations() const;
  // The arguments of the calls named `operation`, in order.
  std::vector<const void*> ArgumentsOf(const std::string& operation) const;
  void Clear() { calls.clear(); }

  void PresentFrame() override { Log("PresentFrame"); }
  void ClearColorBuffer(int32_t, int32_t, int32_t, int32_t) override { Log("ClearColorBuffer"); }
  void ClearColorBuffer() override { Log("ClearColorBuffer"); }
  void ClearDepthBuffer(int32_t, int32_t, int32_t, int32_t) override { Log("ClearDepthBuffer"); }
  void ClearDepthBuffer() override { Log("ClearDepthBuffer"); }
  void ClearStencilBuffer(int32_t, int32_t, int32_t, int32_t) override {
    Log("ClearStencilBuffer");
  }
  void ClearStencilBuffer() override { Log("ClearStencilBuffer"); }
  void ClearAllBuffers(int32_t, int32_t, int32_t, int32_t) override { Log("ClearAllBuffers"); }
  void ClearAllBuffers() override { Log("ClearAllBuffers"); }

  void DrawTriMesh(zel::TriMesh& mesh) override { Log("DrawTriMesh", &mesh); }
  void DrawScreenPolygon(zel::ScreenPolygon& p) override { Log("DrawScreenPolygon", &p); }
  void DrawTextureProjection(zel::Spatial& node) override { Log("DrawTextureProjection", &node); }
  void DrawPolypoint(zel::Polypoint& p) override { Log("DrawPolypoint", &p); }
  void DrawPolyline(zel::Polyline& p) override { Log("DrawPolyline", &p); }
  void DrawPlanarShadow(zel::PlanarShadow& n) override { Log("DrawPlanarShadow", &n); }
  void DrawPlanarReflection(zel::PlanarReflection& n) override { Log("DrawPlanarReflection", &n); }
  void DrawParticles(zel::Particles& p) override { Log("DrawParticles", &p); }
  void DrawGlossMap(zel::GlossMap& n) override { Log("DrawGlossMap", &n); }
  void DrawBumpMap(zel::BumpMap& n) override { Log("DrawBumpMap", &n); }

  void SetAlphaState(zel::AlphaState& s) override { Log("SetAlphaState", &s); }
  void SetBlendingState(zel::BlendingState& s) override { Log("SetBlendingState", &s); }
  void SetCullState(zel::CullState& s) override { Log("SetCullState", &s); }
  void SetDitherState(zel::DitherState& s) override { Log("SetDitherState", &s); }
  void SetFogState(zel::FogState& s) override { Log("SetFogState", &s); }
  void SetLightState(zel::LightState& s) override { Log("SetLightState", &s); }
  void SetMaterialState(zel::MaterialState& s) override { Log("SetMaterialState", &s); }
  void SetPolygonOffsetState(zel::PolygonOffsetState& s) override {
    Log("SetPolygonOffsetState", &s);
  }
  void SetShadeState(zel::ShadeState& s) override { Log("SetShadeState", &s); }
  void SetTextureState(zel::TextureState& s) override { Log("SetTextureState", &s); }
  void SetVertexColorState(zel::VertexColorState& s) override { Log("SetVertexColorState", &s); }
  void SetWireframeState(zel::WireframeState& s) override { Log("SetWireframeState", &s); }
  void SetZBufferState(zel::ZBufferState& s) override { Log("SetZBufferState", &s); }
  // Accepts the state when it has an effect, as a renderer that draws through effects does.
  void SetCgFXState(zel::CgFXState& s) override;

  bool SetVertexShader(zel::VertexShader* s) override {
    Log("SetVertexShader", s);
    return false;
  }
  bool SetPixelShader(zel::PixelShader* s) override {
    Log("SetPixelShader", s);
    return false;
  }
  void ReleaseShader(zel::Shader* s) override { Log("ReleaseShader", s); }
  void ReleaseTexture(zel::Texture* t) override { Log("ReleaseTexture", t); }

  std::vector<Call> calls;

 protected:
  ~RecordingRenderer() override = default;

  void Log(const char* operation, const void* argument = nullptr) {
    calls.push_back(Call{operation, argument});
  }
};

// A recording renderer whose planar, bump and gloss passes draw the node's objects through
// Spatial::DrawIfVisible, as a real renderer does, so that chains of references back to a node
// reach the node's own draw again. Passes nested deeper than MAX_NESTING draw nothing more and
// set `overflowed`, so a chain that nothing stops still ends.
class PassDrawingRenderer : public RecordingRenderer {
 public:
  static constexpr int32_t MAX_NESTING = 16;

  void DrawPlanarReflection(zel::PlanarReflection& node) override;
  void DrawPlanarShadow(zel::PlanarShadow& node) override;
  void DrawBumpMap(zel::BumpMap& node) override;
  void DrawGlossMap(zel::GlossMap& node) override;

  // The nodes whose pass ran, in order, of any of the four kinds.
  std::vector<const void*> passes;
  bool overflowed = false;

 protected:
  ~PassDrawingRenderer() override = default;

 private:
  // Logs the pass and draws the objects inside it unless nesting is too deep.
  void Pass(const char* operation, const void* node, std::initializer_list<zel::Spatial*> objects);

  int32_t m_nesting = 0;
};

}  // namespace zel_test
