// The multi-pass node draws of OpenGLRenderer: planar reflection and shadow through the stencil
// buffer, bump and gloss maps through repeated draws of one object under pass flags. Each pass
// puts back the renderer flags it changes before it returns. The passes set OpenGL state of
// their own between the renderer's, so each sends everything and leaves nothing known.

#include <GL/glew.h>

#include <algorithm>

#include "engine/foundation/matrix3f.h"
#include "engine/foundation/vector3f.h"
#include "engine/scene/blending_state.h"
#include "engine/scene/bump_map.h"
#include "engine/scene/directional_light.h"
#include "engine/scene/gloss_map.h"
#include "engine/scene/planar_reflection.h"
#include "engine/scene/planar_shadow.h"
#include "engine/scene/point_light.h"
#include "engine/scene/texture_state.h"
#include "engine/scene/tri_mesh.h"
#include "plugins/scene/opengl_renderer.h"

namespace zel {

namespace {

// What a shadow leaves of the plane's colour.
constexpr float kShadowLight = 0.5f;

// The plane, when it is a mesh that may be drawn now: another effect node holding it
// force-culled keeps it out of this pass too.
TriMesh* DrawablePlane(Spatial* plane) {
  auto* mesh = static_cast<TriMesh*>(Object::CastTo(plane, TriMesh::TYPE));
  if (mesh == nullptr || mesh->IsForceCulled() || !mesh->IsVisible()) return nullptr;
  return mesh;
}

// The node's plane (model normal and point) in world space, where the plane mesh is drawn:
// (a, b, c, d) with a x + b y + c z + d = 0.
void WorldPlane(const Spatial& plane, const Vector3f& normal, const Vector3f& point,
                double out[4]) {
  const UniformPlacement placement = plane.GetRenderPlacement();
  const Vector3f n = Matrix3f::Transform(placement.Rotate, normal);
  const Vector3f p = Vector3f::Add(
      Matrix3f::Transform(placement.Rotate, Vector3f::Scale(point, placement.Scale)),
      placement.Translate);
  out[0] = n.X;
  out[1] = n.Y;
  out[2] = n.Z;
  out[3] = -(static_cast<double>(n.X) * p.X + static_cast<double>(n.Y) * p.Y +
             static_cast<double>(n.Z) * p.Z);
}

// The light in homogeneous form: toward the light (w 0) for a directional one, its place (w 1)
// for a point or spot light; false for any other.
bool LightPosition(const Light* light, double out[4]) {
  if (light == nullptr) return false;
  Light* l = const_cast<Light*>(light);
  if (light->GetLightType() == Light::DIRECTIONAL) {
    auto* d = static_cast<DirectionalLight*>(Object::CastTo(l, DirectionalLight::TYPE));
    if (d == nullptr) return false;
    out[0] = -d->GetDirection().X;
    out[1] = -d->GetDirection().Y;
    out[2] = -d->GetDirection().Z;
    out[3] = 0.0;
    return true;
  }
  if (light->GetLightType() == Light::POINT || light->GetLightType() == Light::SPOT) {
    auto* p = static_cast<PointLight*>(Object::CastTo(l, PointLight::TYPE));
    if (p == nullptr) return false;
    out[0] = p->GetLocation().X;
    out[1] = p->GetLocation().Y;
    out[2] = p->GetLocation().Z;
    out[3] = 1.0;
    return true;
  }
  return false;
}

// Switches a blending state on for a pass and off again, leaving its stored flag as found.
class BlendingPass {
 public:
  BlendingPass(Renderer& renderer, BlendingState* state) : m_renderer(renderer), m_state(state) {
    if (!m_state) return;
    m_enabled = m_state->Enabled;
    m_state->Enabled = 1;
    m_renderer.SetBlendingState(*m_state);
  }
  ~BlendingPass() {
    if (!m_state) return;
    m_state->Enabled = 0;
    m_renderer.SetBlendingState(*m_state);
    m_state->Enabled = m_enabled;
  }
  BlendingPass(const BlendingPass&) = delete;
  BlendingPass& operator=(const BlendingPass&) = delete;

 private:
  Renderer& m_renderer;
  BlendingState* m_state;
  uint8_t m_enabled = 0;
};

}  // namespace

void OpenGLRenderer::ApplyPlaneStates(TriMesh& plane) {
  if (!plane.HasResolvedStates()) return;
  SetShaders(&plane);
  ApplyRenderStates(plane.GetResolvedStates());
}

void OpenGLRenderer::DrawPlanarReflection(PlanarReflection& node) {
  const UntrackedStretch untracked(m_gl);
  Spatial* object = node.GetReflectedObject();
  TriMesh* plane = DrawablePlane(node.GetPlane());
  if (!HasStencilBuffer) {
    if (plane) Spatial::DrawIfVisible(plane, *this);
    Spatial::DrawIfVisible(object, *this);
    return;
  }
  // A mirror seen in a mirror gets no stencil pass of its own.
  if (InReflectionPass) {
    Spatial::DrawIfVisible(object, *this);
    if (plane) {
      ApplyPlaneStates(*plane);
      DrawTriMesh(*plane);
    }
    return;
  }
  if (!plane) {
    Spatial::DrawIfVisible(object, *this);
    return;
  }
  const GLint stencil = node.StencilValue;
  GLdouble depth_range[2] = {0.0, 1.0};
  glGetDoublev(GL_DEPTH_RANGE, depth_range);

  // The mirror's pixels take the stencil value.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_ALWAYS, stencil, ~0u);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  glStencilMask(~0u);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthMask(GL_FALSE);
  DrawTriMesh(*plane);
  ApplyPlaneStates(*plane);

  // The mirror's depth goes to the far value, so the image behind it can be drawn.
  glDepthRange(1.0, 1.0);
  glDepthFunc(GL_ALWAYS);
  glStencilFunc(GL_EQUAL, stencil, ~0u);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  DrawTriMesh(*plane);
  glDepthFunc(GL_LESS);
  glDepthRange(depth_range[0], depth_range[1]);

  double p[4];
  WorldPlane(*plane, node.Normal, node.PointOnPlane, p);
  // I - 2 n n^T with the translation -2 d n, column-major.
  GLfloat reflection[16] = {};
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) {
      reflection[c * 4 + r] = static_cast<GLfloat>((r == c ? 1.0 : 0.0) - 2.0 * p[r] * p[c]);
    }
    reflection[12 + c] = static_cast<GLfloat>(-2.0 * p[c] * p[3]);
  }
  reflection[15] = 1.0f;

  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glMultMatrixf(reflection);
  glClipPlane(GL_CLIP_PLANE0, p);
  glEnable(GL_CLIP_PLANE0);
  const bool reverse_cull = ReverseCullFace;
  ReverseCullFace = true;
  InReflectionPass = true;
  glStencilFunc(GL_EQUAL, stencil, ~0u);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  Spatial::DrawIfVisible(object, *this);
  InReflectionPass = false;
  ReverseCullFace = reverse_cull;
  glDisable(GL_CLIP_PLANE0);
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();

  // The plane over its image, the image weighted by the reflectance; each pixel once.
  ApplyPlaneStates(*plane);
  glEnable(GL_BLEND);
  glBlendColor(0.0f, 0.0f, 0.0f, node.Reflectance);
  glBlendFunc(GL_ONE_MINUS_CONSTANT_ALPHA, GL_CONSTANT_ALPHA);
  glStencilFunc(GL_EQUAL, stencil, ~0u);
  glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  DrawTriMesh(*plane);
  glDisable(GL_BLEND);
  glDisable(GL_STENCIL_TEST);

  Spatial::DrawIfVisible(object, *this);
}

void OpenGLRenderer::DrawPlanarShadow(PlanarShadow& node) {
  const UntrackedStretch untracked(m_gl);
  Spatial* caster = node.GetCaster();
  TriMesh* plane = DrawablePlane(node.GetPlane());
  if (!HasStencilBuffer || !plane) {
    if (plane) Spatial::DrawIfVisible(plane, *this);
    Spatial::DrawIfVisible(caster, *this);
    return;
  }
  const GLint stencil = node.StencilValue;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  Spatial::DrawIfVisible(caster, *this);

  // The plane's visible pixels (the caster's own excluded) take the stencil value.
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_ALWAYS, stencil, ~0u);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  glStencilMask(~0u);
  ApplyPlaneStates(*plane);
  DrawTriMesh(*plane);

  double p[4];
  double l[4];
  if (LightPosition(node.GetLight(), l)) {
    WorldPlane(*plane, node.Normal, node.PointOnPlane, p);
    // The projection from the light onto the plane: (p . l) I - l p^T, column-major.
    const double along = p[0] * l[0] + p[1] * l[1] + p[2] * l[2] + p[3] * l[3];
    GLfloat shadow[16];
    for (int c = 0; c < 4; ++c) {
      for (int r = 0; r < 4; ++r) {
        shadow[c * 4 + r] = static_cast<GLfloat>((r == c ? along : 0.0) - l[r] * p[c]);
      }
    }
    // The flattened caster darkens each marked pixel once, whatever its own colours and
    // states; the mark decides where, so depth plays no part.
    const bool override_states = OverrideStates;
    OverrideStates = true;
    glDisable(GL_DEPTH_TEST);
    glStencilFunc(GL_EQUAL, stencil, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_ZERO);
    glEnable(GL_BLEND);
    glBlendColor(0.0f, 0.0f, 0.0f, kShadowLight);
    glBlendFunc(GL_ZERO, GL_CONSTANT_ALPHA);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMultMatrixf(shadow);
    Spatial::DrawIfVisible(caster, *this);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);
    OverrideStates = override_states;
  }
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_BLEND);
}

void OpenGLRenderer::DrawBumpMap(BumpMap& node) {
  const UntrackedStretch untracked(m_gl);
  Spatial* object = node.GetObject();
  if (object == nullptr) return;
  if (!CanDot3BumpMap || PassObject != nullptr) {
    Spatial::DrawIfVisible(object, *this);
    return;
  }
  const int32_t pass_mode = PassMode;
  const bool keep_texture = KeepTexture;
  const bool keep_blending = KeepBlending;

  // Light vectors as colours, the node's texture state, lighting off.
  PassObject = &node;
  PassMode = 1;
  KeepTexture = true;
  Spatial::DrawIfVisible(object, *this);
  KeepTexture = keep_texture;
  PassObject = nullptr;

  // The object again, blended over the first pass.
  KeepBlending = true;
  {
    BlendingPass blending(*this, node.Blending.Get());
    Spatial::DrawIfVisible(object, *this);
  }
  KeepBlending = keep_blending;
  PassMode = pass_mode;
}

void OpenGLRenderer::DrawGlossMap(GlossMap& node) {
  const UntrackedStretch untracked(m_gl);
  Spatial* object = node.GetObject();
  if (object == nullptr) return;
  const int32_t unit = node.TextureUnit;
  if (unit < 0 || unit >= std::min(TextureUnitCount, MAX_TEXTURE_UNITS)) {
    Spatial::DrawIfVisible(object, *this);
    return;
  }
  const int32_t pass_mode = PassMode;
  const bool keep_blending = KeepBlending;

  PassMode = 2;  // specular only
  Spatial::DrawIfVisible(object, *this);
  {
    BlendingPass blending(*this, node.Blending.Get());
    // A unit another pass holds stays that pass's to release.
    const bool reserved = AllocateTextureUnit(unit) == unit;
    if (TextureState* state = node.GlossTextureState.Get()) SetTextureState(*state);
    PassMode = 3;  // all but specular
    KeepBlending = true;
    Spatial::DrawIfVisible(object, *this);
    PassMode = pass_mode;
    KeepBlending = keep_blending;
    if (reserved) TextureUnitMask &= ~(1 << unit);
  }
}

}  // namespace zel
