// The mesh draw of OpenGLRenderer: the mesh's arrays go to OpenGL as client arrays (from buffer
// objects where the containers made them) and the mesh's effect states issue the primitives.

#include <GL/glew.h>

#include <algorithm>

#include "engine/foundation/host_context.h"
#include "engine/foundation/host_context_stack.h"
#include "engine/foundation/matrix4f.h"
#include "engine/scene/bump_map.h"
#include "engine/scene/cgfx_effect.h"
#include "engine/scene/cgfx_state.h"
#include "engine/scene/effect_state.h"
#include "engine/scene/effect_type.h"
#include "engine/scene/geometry.h"
#include "engine/scene/texture_state.h"
#include "engine/scene/tri_mesh.h"
#include "engine/scene/vertex_shader.h"
#include "plugins/scene/opengl_renderer.h"

namespace zel {

namespace {

using Shadow = OpenGLRendererStateShadow;

// OpenGL reads a per-vertex array for every vertex the draw names, so an array shorter than
// the vertex array would be read past its end.
bool CoversVertices(const SmartDataContainer* container, int32_t vertex_count) {
  return container != nullptr && vertex_count > 0 &&
         container->GetElementCount() >= vertex_count;
}

}  // namespace

template <class SetPointer>
void OpenGLRenderer::SetArrayPointer(SmartDataContainer& container, SetPointer set_pointer) {
  if (container.GetBufferId() == 0) {
    // Client memory: no buffer object may be bound while the pointer is set.
    if (HasVertexBufferObjects) m_gl.BindArrayBuffer(0);
    set_pointer(container.GetArrayPointer());
    return;
  }
  container.BindBuffer();
  set_pointer(container.GetArrayPointer());
  container.UnbindBuffer();
  m_gl.NoteArrayBuffer(0);
}

void OpenGLRenderer::DrawTriMesh(TriMesh& mesh) {
  // Meshes are drawn only inside a host frame: the record carries the shader matrices.
  HostContext* context = GetHostContext();
  if (context == nullptr) return;

  m_gl.MatrixMode(GL_MODELVIEW);
  glPushMatrix();
  const Matrix4f& world =
      mesh.HasWorldSpaceData() ? Matrix4f::IDENTITY : mesh.GetRenderTransform();
  context->SetShaderMatrix(HostContext::MATRIX_WORLD, world);
  const Matrix4f opengl_world = Matrix4f::Transpose(world);
  std::copy(opengl_world.Data(), opengl_world.Data() + 16, CurrentWorldMatrix);
  glMultMatrixf(CurrentWorldMatrix);

  UploadShaderConstants(&mesh);
  SetVertexArrays(mesh);
  // The bump pass draws with its node's texture state in place of the mesh's.
  if (BumpMap* bump = GetCurrentBumpMap()) {
    TextureState* state =
        bump->Modulated ? bump->SecondTextureState.Get() : bump->FirstTextureState.Get();
    if (state) SetTextureState(*state);
  }
  DrawEffectPasses(mesh, *context);

  if (HasVertexBufferObjects) m_gl.BindArrayBuffer(0);
  m_gl.MatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

BumpMap* OpenGLRenderer::GetCurrentBumpMap() const {
  return static_cast<BumpMap*>(Object::CastTo(PassObject, BumpMap::TYPE));
}

void OpenGLRenderer::SetVertexArrays(TriMesh& mesh) {
  SmartVector3fDataContainer* vertices = mesh.GetVertexContainer();
  const int32_t vertex_count = vertices ? vertices->GetQuantity() : 0;
  if (vertex_count > 0) {
    m_gl.EnableClientState(Shadow::VERTEX_ARRAY, true);
    SetArrayPointer(*vertices, [](void* p) { glVertexPointer(3, GL_FLOAT, 0, p); });
  } else {
    // A pointer left from an earlier mesh may point at freed data.
    m_gl.EnableClientState(Shadow::VERTEX_ARRAY, false);
  }

  // During a bump pass the light vectors in the colours do the lighting: no normals.
  BumpMap* bump = GetCurrentBumpMap();
  SmartVector3fDataContainer* normals = mesh.GetNormalContainer();
  if (bump == nullptr && CoversVertices(normals, vertex_count)) {
    m_gl.EnableClientState(Shadow::NORMAL_ARRAY, true);
    SetArrayPointer(*normals, [](void* p) { glNormalPointer(GL_FLOAT, 0, p); });
  } else {
    m_gl.EnableClientState(Shadow::NORMAL_ARRAY, false);
  }

  SetColorArray(mesh, vertex_count, bump);
  SetTextureCoordinateArrays(mesh, vertex_count, bump);
}

void OpenGLRenderer::SetColorArray(TriMesh& mesh, int32_t vertex_count, BumpMap* bump) {
  SmartColorRGBDataContainer* colors = mesh.GetColorContainer();
  if (!CoversVertices(colors, vertex_count)) {
    m_gl.EnableClientState(Shadow::COLOR_ARRAY, false);
    m_gl.Color({1.0f, 1.0f, 1.0f, 1.0f});
    return;
  }
  m_gl.EnableClientState(Shadow::COLOR_ARRAY, true);
  if (bump != nullptr) {
    if (m_light_vectors.size() < static_cast<size_t>(vertex_count)) {
      m_light_vectors.resize(static_cast<size_t>(vertex_count));
    }
    if (bump->ComputeLightVectors(mesh, m_light_vectors.data(), vertex_count)) {
      // Client memory: no buffer object may be bound while the pointer is set.
      if (HasVertexBufferObjects) m_gl.BindArrayBuffer(0);
      glColorPointer(3, GL_FLOAT, 0, m_light_vectors.data());
      return;
    }
  }
  SetArrayPointer(*colors, [](void* p) { glColorPointer(3, GL_FLOAT, 0, p); });
}

void OpenGLRenderer::SetTextureCoordinateArrays(Geometry& mesh, int32_t vertex_count,
                                                BumpMap* bump) {
  const int32_t units = std::min(TextureUnitCount, MAX_TEXTURE_UNITS);
  const VertexShader* shader = CurrentVertexShader;
  for (int32_t unit = 0; unit < units; ++unit) {
    ChooseClientTextureUnit(unit);
    // A bump pass feeds unit 0 the bump coordinates and the other units nothing.
    SmartVector2fDataContainer* coordinates = nullptr;
    if (bump == nullptr) {
      coordinates = mesh.GetTextureContainer(unit);
    } else if (unit == 0) {
      coordinates = mesh.GetBumpTextureContainer();
    }
    // A bound program that takes no coordinates for the unit gets none.
    const bool wanted = shader == nullptr || shader->TexCoordRegisterHints[unit] != -1;
    if (wanted && CoversVertices(coordinates, vertex_count)) {
      m_gl.EnableTexCoordArray(true);
      // The pointer goes to the client unit chosen.
      m_gl.ActivateChosenClientUnit();
      SetArrayPointer(*coordinates, [](void* p) { glTexCoordPointer(2, GL_FLOAT, 0, p); });
      m_coordinate_array_counts[unit] = coordinates->GetReadableElementCount();
    } else if ((TextureUnitMask & (1 << unit)) == 0 ||
               m_coordinate_array_counts[unit] < vertex_count) {
      // A reserved unit keeps the array an earlier mesh gave it only while OpenGL can read it
      // for every vertex of this one.
      m_gl.EnableTexCoordArray(false);
      m_coordinate_array_counts[unit] = 0;
    }
  }
  if (units > 1) SelectClientTextureUnit(0);
}

void OpenGLRenderer::DrawEffectPasses(TriMesh& mesh, HostContext& context) {
  CgFXEffect* effect = CurrentCgFXState ? CurrentCgFXState->GetEffect() : nullptr;
  if (effect == nullptr) {
    mesh.DrawEffectStates(*this);
    ForgetStatesAfterEffects(mesh);
    return;
  }
  CurrentCgFXState->UpdateSemanticParameters(&context);
  CurrentCgFXState->FlushParameters();
  const int32_t passes = effect->Begin();
  for (int32_t pass = 0; pass < passes; ++pass) {
    effect->BeginPass(pass);
    mesh.DrawEffectStates(*this);
  }
  effect->End();
  // The effect's passes set states of their own.
  m_gl.Forget();
}

void OpenGLRenderer::ForgetStatesAfterEffects(TriMesh& mesh) {
  // Effects reach OpenGL only in their draws, the renderer only between them, so looking at
  // the chain once it has drawn is as good as after each effect.
  for (EffectState* e = mesh.GetEffectStates(); e != nullptr; e = e->GetNext()) {
    // Only the model effect is known to leave OpenGL's state as it found it: it draws the
    // mesh's triangles with the arrays and states set up for it (and binds nothing but its own
    // index buffer, which it unbinds).
    if (e->GetEffectType() != EFFECT_MODEL) {
      m_gl.Forget();
      return;
    }
  }
  m_gl.ForgetColorAfterDraw();
}

}  // namespace zel
