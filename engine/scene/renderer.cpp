/*
 * Carries the state every renderer shares: viewport size, background color, camera and
 * texture-unit mask, plus a process-wide list of live renderers. Each drawing, shader and device
 * hook defaults to doing nothing or reporting failure, for a concrete renderer to override. Per
 * drawable, ApplyRenderStates hands the resolved array to SendStates, which calls one setter per
 * kind in a fixed order. SendStates skips the kinds the Keep flags hold, and skips everything
 * while OverrideStates is set. ComputeStateConstant turns the camera, fog, material and light
 * states into four-float shader constants, and the static release calls reach every renderer on
 * the list.
 */
#include "engine/scene/renderer.h"

#include <cmath>
#include <cstring>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/alpha_state.h"
#include "engine/scene/blending_state.h"
#include "engine/scene/camera.h"
#include "engine/scene/cgfx_state.h"
#include "engine/scene/cull_state.h"
#include "engine/scene/default_render_states.h"
#include "engine/scene/directional_light.h"
#include "engine/scene/dither_state.h"
#include "engine/scene/fog_state.h"
#include "engine/scene/geometry.h"
#include "engine/scene/light.h"
#include "engine/scene/light_state.h"
#include "engine/scene/material_state.h"
#include "engine/scene/point_light.h"
#include "engine/scene/polygon_offset_state.h"
#include "engine/scene/shade_state.h"
#include "engine/scene/spatial.h"
#include "engine/scene/spot_light.h"
#include "engine/scene/texture_state.h"
#include "engine/scene/vertex_color_state.h"
#include "engine/scene/wireframe_state.h"
#include "engine/scene/zbuffer_state.h"

namespace zel {

namespace {

// The live-renderer list: newest first.
struct LiveRenderer {
  // Not owned: the node only names a renderer, which unlinks the node in its destructor.
  Renderer* renderer;
  LiveRenderer* next;
};
// Head of the list; each constructor links in front, so walks visit the newest renderer first.
LiveRenderer* g_live_renderers = nullptr;

// The entry as the class its slot expects, or null (a state of another class may claim the
// kind).
template <class T>
T* As(RenderState* state) {
  // A kind with no state yields null, and the caller skips that setter.
  if (state == nullptr) return nullptr;
  // Sent for every mesh: a state of the slot's own class is answered without the walk up the
  // class tree.
  if (&state->GetTypeRecord() == &T::TYPE) return static_cast<T*>(state);
  // Otherwise the class tree decides; a null result means the state is no T and its setter is
  // skipped.
  return static_cast<T*>(Object::CastTo(state, T::TYPE));
}

void Write4(float* out, float a, float b, float c, float d) {
  out[0] = a;
  out[1] = b;
  out[2] = c;
  out[3] = d;
}

// Writes only three floats; the fourth output component keeps whatever the caller had there.
void WriteColor(float* out, const ColorRGB& color) {
  out[0] = color.R;
  out[1] = color.G;
  out[2] = color.B;
}

}  // namespace

const TypeRecord Renderer::TYPE("Renderer", &Object::TYPE);

bool Renderer::RegisterStreamFactory() {
  FactoryMap::Register("ZelRenderer", FactoryEntry{&CreateNothingFromStream, &CreateNothing});
  return false;
}

Renderer::Renderer(int32_t width, int32_t height)
    : Width(width), Height(height), Quantity(width * height) {
  // Linked in front of every renderer already alive, so the release calls reach it from
  // construction on.
  g_live_renderers = new LiveRenderer{this, g_live_renderers};
}

Renderer::~Renderer() {
  m_camera = nullptr;
  // Walks by the address of each link, so unlinking the head and unlinking an inner node are the
  // same step; a renderer not found leaves the list unchanged.
  for (LiveRenderer** link = &g_live_renderers; *link; link = &(*link)->next) {
    if ((*link)->renderer == this) {
      LiveRenderer* node = *link;
      *link = node->next;
      delete node;
      break;
    }
  }
}

const TypeRecord& Renderer::GetTypeRecord() const { return TYPE; }

// A renderer is not stored in scene streams: load, link and save do nothing, Register reports
// nothing registered, and the disk size is 0.
void Renderer::Load(SceneStream&, LinkRecord&) {}

void Renderer::Link(SceneStream&, LinkRecord&) {}

bool Renderer::Register(SceneStream&) { return false; }

void Renderer::Save(SceneStream&) {}

int32_t Renderer::GetDiskSize() const { return 0; }

int32_t Renderer::GetMemorySize() const {
  // sizeof covers the fields; a name adds its length plus the terminator, an unnamed renderer
  // nothing.
  return static_cast<int32_t>(sizeof(Renderer)) +
         (GetName() ? static_cast<int32_t>(strlen(GetName())) + 1 : 0);
}

std::unique_ptr<TextTree> Renderer::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Renderer>, TYPE);
  // Four lines (header, width, height, background), one child for the Object level and a second
  // for the collapsed camera when one is set.
  auto tree = std::make_unique<TextTree>(4, 0, m_camera ? 2 : 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetString(1, FormatInt(Width, "width ="));
  tree->SetString(2, FormatInt(Height, "height ="));
  tree->SetString(3, FormatColor(BackgroundColor, "background color ="));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Object>, Object::TYPE));
  if (m_camera) tree->SetChild(1, m_camera->BuildTextTree(false));
  return tree;
}

Object* Renderer::FindByName(const char* name) {
  // The renderer's own match is tried before the camera's subtree, so a name found in both answers
  // the renderer.
  if (Object* found = Object::FindByName(name)) return found;
  return m_camera ? m_camera->FindByName(name) : nullptr;
}

void Renderer::FindAllByName(const char* name, std::vector<Object*>& found) {
  Object::FindAllByName(name, found);
  if (m_camera) m_camera->FindAllByName(name, found);
}

void Renderer::SetViewportOrigin(int32_t x, int32_t y) {
  // A negative coordinate rejects the whole call, and neither coordinate changes.
  if (x < 0 || y < 0) return;
  ViewportX = x;
  ViewportY = y;
}

void Renderer::Resize(int32_t width, int32_t height) {
  // Non-positive sizes are ignored; otherwise the pixel count and the camera's view size follow
  // the new size.
  if (width <= 0 || height <= 0) return;
  Width = width;
  Height = height;
  Quantity = width * height;
  if (m_camera) m_camera->SetViewSize(width, height);
}

void Renderer::SetViewport(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // Right and bottom lie one past the area: left 10 and right 110 give width 100; an empty or
  // inverted rectangle changes nothing.
  const int32_t w = right - left;
  const int32_t h = bottom - top;
  if (w <= 0 || h <= 0) return;
  ViewportX = left;
  ViewportY = top;
  Width = w;
  Height = h;
  Quantity = w * h;
  if (m_camera) m_camera->SetViewSize(w, h);
}

bool Renderer::BeginScene() { return true; }

void Renderer::EndScene() {}

// Defaults go out with culling before dithering, the reverse of the per-drawable order.
void Renderer::RestoreDefaultStates() { SendStates(DefaultRenderStates, true); }

void Renderer::DisableShaders() {
  SetVertexShader(nullptr);
  SetPixelShader(nullptr);
}

void Renderer::SetBackgroundColor(const ColorRGB& color) { BackgroundColor = color; }

bool Renderer::SupportsPixelShader(PixelShader*) { return false; }

bool Renderer::SupportsVertexShader(VertexShader*) { return false; }

void Renderer::DrawTriMesh(TriMesh&) {}

void Renderer::DrawScreenPolygon(ScreenPolygon&) {}

void Renderer::DrawTextureProjection(Spatial&) {}

void Renderer::DrawPolypoint(Polypoint&) {}

void Renderer::DrawPolyline(Polyline&) {}

void Renderer::DrawPlanarShadow(PlanarShadow&) {}

void Renderer::DrawPlanarReflection(PlanarReflection&) {}

void Renderer::DrawParticles(Particles&) {}

void Renderer::DrawGlossMap(GlossMap&) {}

void Renderer::DrawBumpMap(BumpMap&) {}

void Renderer::DrawPixels(const uint8_t*) {}

void Renderer::DrawScene(Spatial* root) {
  // A null root draws nothing; otherwise Spatial decides what is visible.
  if (root) Spatial::DrawIfVisible(root, *this);
}

void Renderer::ReleaseTexture(Texture*) {}

// While set, SendStates returns at once, so the states already on the device stay for every
// drawable.
void Renderer::SetOverrideState(bool override_states) { OverrideStates = override_states; }

bool Renderer::SetVertexShader(VertexShader*) { return false; }

bool Renderer::SetPixelShader(PixelShader*) { return false; }

void Renderer::ReleaseShader(Shader*) {}

void Renderer::SetPixelShaderConstants(ShaderConstants*, Geometry&) {}

void Renderer::SetVertexShaderConstants(ShaderConstants*, Geometry&) {}

void Renderer::UploadShaderConstants(Geometry* geometry) {
  if (!geometry) return;
  // Constants written for programs other than the bound ones would land in the wrong registers.
  if (geometry->GetVertexShader() != CurrentVertexShader ||
      geometry->GetPixelShader() != CurrentPixelShader) {
    return;
  }
  // Each stage gets constants only when a program is bound to it; with neither bound, nothing is
  // sent.
  if (CurrentVertexShader) {
    SetVertexShaderConstants(geometry->GetVertexShaderConstants(), *geometry);
  }
  if (CurrentPixelShader) SetPixelShaderConstants(geometry->GetPixelShaderConstants(), *geometry);
}

Pointer<Camera> Renderer::GetCamera() const { return m_camera; }

Pointer<Camera> Renderer::SetCamera(Camera* camera) {
  // The previous camera comes back as a Pointer, so the caller can hold it and restore it later.
  Pointer<Camera> previous = m_camera;
  m_camera = camera;
  return previous;
}

void Renderer::SetShaders(Geometry* geometry) {
  // A null geometry unbinds both stages.
  SetVertexShader(geometry ? geometry->GetVertexShader() : nullptr);
  SetPixelShader(geometry ? geometry->GetPixelShader() : nullptr);
}

void Renderer::ApplyRenderStates(const StateArray& states) {
  // Copies out the raw pointers, so the resolved Pointer array and DefaultRenderStates share the
  // same SendStates path.
  RenderState* raw[RenderState::TYPE_COUNT];
  for (int32_t t = 0; t < RenderState::TYPE_COUNT; ++t) raw[t] = states[t].Get();
  SendStates(raw, false);
}

void Renderer::SendStates(RenderState* const* states, bool cull_first) {
  // Setters run only for kinds whose entry has the expected class; a skipped kind leaves the
  // device's previous setting in place.
  if (OverrideStates) return;
  if (!KeepAlpha) {
    if (auto* s = As<AlphaState>(states[RenderState::ALPHA])) SetAlphaState(*s);
  }
  if (!KeepBlending) {
    if (auto* s = As<BlendingState>(states[RenderState::BLENDING])) SetBlendingState(*s);
  }
  auto* dither = As<DitherState>(states[RenderState::DITHER]);
  auto* cull = As<CullState>(states[RenderState::CULL]);
  // The only order that varies: defaults send culling first, per-drawable states send dithering
  // first.
  if (cull_first) {
    if (cull) SetCullState(*cull);
    if (dither) SetDitherState(*dither);
  } else {
    if (dither) SetDitherState(*dither);
    if (cull) SetCullState(*cull);
  }
  if (auto* s = As<FogState>(states[RenderState::FOG])) SetFogState(*s);
  if (auto* s = As<LightState>(states[RenderState::LIGHT])) SetLightState(*s);
  if (auto* s = As<MaterialState>(states[RenderState::MATERIAL])) SetMaterialState(*s);
  if (auto* s = As<PolygonOffsetState>(states[RenderState::POLYGON_OFFSET])) {
    SetPolygonOffsetState(*s);
  }
  if (auto* s = As<ShadeState>(states[RenderState::SHADE])) SetShadeState(*s);
  if (!KeepTexture) {
    if (auto* s = As<TextureState>(states[RenderState::TEXTURE])) SetTextureState(*s);
  }
  if (auto* s = As<VertexColorState>(states[RenderState::VERTEX_COLOR])) SetVertexColorState(*s);
  if (auto* s = As<WireframeState>(states[RenderState::WIREFRAME])) SetWireframeState(*s);
  if (auto* s = As<ZBufferState>(states[RenderState::ZBUFFER])) SetZBufferState(*s);
  if (auto* s = As<CgFXState>(states[RenderState::CGFX])) SetCgFXState(*s);
}

int32_t Renderer::AllocateTextureUnit(int32_t unit) {
  // An explicit unit is granted only when it is in range and free: asking for 2 with mask 0b0100
  // gives -1.
  if (unit >= 0) {
    if (unit >= MAX_TEXTURE_UNITS || (TextureUnitMask & (1 << unit))) return -1;
    TextureUnitMask |= 1 << unit;
    return unit;
  }
  // With no preference the search starts at the highest usable unit and goes down:
  // TextureUnitCount 4 and mask 0b1000 skip unit 3 and grant 2, leaving mask 0b1100.
  int32_t u = TextureUnitCount - 1;
  if (u > MAX_TEXTURE_UNITS - 1) u = MAX_TEXTURE_UNITS - 1;
  while (u >= 0 && (TextureUnitMask & (1 << u))) --u;
  // With every unit taken, or no units at all, the result is -1 and the mask stays unchanged.
  if (u < 0) return -1;
  TextureUnitMask |= 1 << u;
  return u;
}

void Renderer::ComputeStateConstant(float* out, const StateArray& states, int32_t type,
                                    int32_t index) {
  // Camera, fog and material cases write only when their source exists and otherwise leave out
  // untouched, while the light cases write fallbacks.
  Camera* camera = m_camera.Get();
  FogState* fog = As<FogState>(states[RenderState::FOG].Get());
  MaterialState* material = As<MaterialState>(states[RenderState::MATERIAL].Get());
  LightState* lights = As<LightState>(states[RenderState::LIGHT].Get());
  // A negative index names no slot, as one of 8 or more does.
  Light* light = nullptr;
  if (lights && index >= 0 && index < LightState::LIGHT_COUNT) light = lights->Lights[index].Get();
  // Only the three color cases need the light to be on; position, direction, spot and attenuation
  // read it either way.
  const bool lit = light && light->IsOn();

  switch (type) {
    case 0:  // EYE_POSITION
    case 4:  // the matrix types: a concrete renderer computes these itself
    case 5:
    case 6:
    case 7:
      // The matrix types fall into this case, so here they receive the eye position with w 1.
      if (camera) {
        const Vector3f& p = camera->GetLocation();
        Write4(out, p.X, p.Y, p.Z, 1.0f);
      }
      break;
    case 1:  // CAMERA_UP
      if (camera) {
        const Vector3f& u = camera->GetUp();
        Write4(out, u.X, u.Y, u.Z, 0.0f);
      }
      break;
    case 2:  // CAMERA_LEFT
      if (camera) {
        const Vector3f& l = camera->GetLeft();
        Write4(out, l.X, l.Y, l.Z, 0.0f);
      }
      break;
    case 8:  // FOG_COLOR
      if (fog) Write4(out, fog->Color.R, fog->Color.G, fog->Color.B, 1.0f);
      break;
    case 9:  // FOG_PARAMETERS
      if (fog) Write4(out, fog->Start, fog->End, fog->Density, fog->Enabled ? 1.0f : 0.0f);
      break;
    case 10:  // MATERIAL_EMISSIVE
      if (material) WriteColor(out, material->Emissive);
      break;
    case 11:  // MATERIAL_AMBIENT
      if (material) WriteColor(out, material->Ambient);
      break;
    case 12:  // MATERIAL_DIFFUSE
      if (material) WriteColor(out, material->Diffuse);
      break;
    case 13:  // MATERIAL_SPECULAR
      if (material) WriteColor(out, material->Specular);
      break;
    case 14:  // MATERIAL_SHININESS
      if (material) out[0] = material->Shininess;
      break;
    case 15: {  // LIGHT_POSITION: point and spot lights
      PointLight* point = static_cast<PointLight*>(Object::CastTo(light, PointLight::TYPE));
      if (point) {
        const Vector3f& p = point->GetLocation();
        Write4(out, p.X, p.Y, p.Z, 1.0f);
      } else {
        // A light that is no point light, or no light, gets the origin as position with w 1.
        Write4(out, 0.0f, 0.0f, 0.0f, 1.0f);
      }
      break;
    }
    case 16: {  // LIGHT_DIRECTION: directional and spot lights
      const Vector3f* direction = nullptr;
      // Directional is tried before spot; a light with neither gets +X with w 0, a direction
      // rather than a point.
      if (auto* d = static_cast<DirectionalLight*>(Object::CastTo(light, DirectionalLight::TYPE))) {
        direction = &d->GetDirection();
      } else if (auto* s = static_cast<SpotLight*>(Object::CastTo(light, SpotLight::TYPE))) {
        direction = &s->GetDirection();
      }
      if (direction) {
        Write4(out, direction->X, direction->Y, direction->Z, 0.0f);
      } else {
        Write4(out, 1.0f, 0.0f, 0.0f, 0.0f);
      }
      break;
    }
    case 17:  // LIGHT_AMBIENT
      // An off or absent light gives black with alpha 1, the same in all three color cases.
      if (lit) {
        Write4(out, light->GetAmbient().R, light->GetAmbient().G, light->GetAmbient().B, 1.0f);
      } else {
        Write4(out, 0.0f, 0.0f, 0.0f, 1.0f);
      }
      break;
    case 18:  // LIGHT_DIFFUSE
      if (lit) {
        Write4(out, light->GetDiffuse().R, light->GetDiffuse().G, light->GetDiffuse().B, 1.0f);
      } else {
        Write4(out, 0.0f, 0.0f, 0.0f, 1.0f);
      }
      break;
    case 19:  // LIGHT_SPECULAR
      if (lit) {
        Write4(out, light->GetSpecular().R, light->GetSpecular().G, light->GetSpecular().B, 1.0f);
      } else {
        Write4(out, 0.0f, 0.0f, 0.0f, 1.0f);
      }
      break;
    case 20: {  // LIGHT_SPOT
      auto* spot = static_cast<SpotLight*>(Object::CastTo(light, SpotLight::TYPE));
      if (spot) {
        // The stored angle is in degrees, yet its cosine is taken as radians: stored vertex
        // programs expect exactly this value. The third component repeats the cosine.
        const float angle = spot->GetAngle();
        const float cosine = std::cos(angle);
        Write4(out, angle, cosine, cosine, spot->GetExponent());
      } else {
        // Without a spot light: angle 0, both cosines 1 and exponent 1.
        Write4(out, 0.0f, 1.0f, 0.0f, 1.0f);
      }
      break;
    }
    case 21:  // LIGHT_ATTENUATION
      // Written for any light, on or off, with intensity as the fourth value; no light gives all
      // zeros.
      if (light) {
        Write4(out, light->GetAttenuationConstant(), light->GetAttenuationLinear(),
               light->GetAttenuationQuadratic(), light->GetIntensity());
      } else {
        Write4(out, 0.0f, 0.0f, 0.0f, 0.0f);
      }
      break;
    default:  // 3 and above 21: nothing is written
      break;
  }
}

void Renderer::ReleaseShaderEverywhere(Shader* shader) {
  // Calls every live renderer, newest first, including those that never used the shader.
  for (LiveRenderer* node = g_live_renderers; node; node = node->next) {
    node->renderer->ReleaseShader(shader);
  }
}

void Renderer::ReleaseTextureEverywhere(Texture* texture) {
  // Same walk as for shaders, newest renderer first.
  for (LiveRenderer* node = g_live_renderers; node; node = node->next) {
    node->renderer->ReleaseTexture(texture);
  }
}

}  // namespace zel
