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
#include "engine/scene/geometry.h"
#include "engine/scene/texture_state.h"
#include "engine/scene/tri_mesh.h"
#include "engine/scene/vertex_shader.h"
#include "plugins/scene/opengl_renderer.h"

namespace zel {

namespace {

// OpenGL reads a per-vertex array for every vertex the draw names, so an array shorter than
// the vertex array would be read past its end.
bool CoversVertices(const SmartDataContainer* container, int32_t vertex_count) {
  return container != nullptr && vertex_count > 0 &&
         container->GetElementCount() >= vertex_count;
}

// Hands the container's array to `set_pointer` with the container's buffer bound, so the
// pointer is an offset into the buffer object when the container has one.
template <class SetPointer>
void SetArrayPointer(SmartDataContainer& container, SetPointer set_pointer) {
  container.BindBuffer();
  set_pointer(container.GetArrayPointer());
  container.UnbindBuffer();
}

}  // namespace

void OpenGLRenderer::DrawTriMesh(TriMesh& mesh) {
  // Meshes are drawn only inside a host frame: the record carries the shader matrices.
  HostContext* context = GetHostContext();
  if (context == nullptr) return;

  glMatrixMode(GL_MODELVIEW);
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

  if (HasVertexBufferObjects) glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

BumpMap* OpenGLRenderer::GetCurrentBumpMap() const {
  return static_cast<BumpMap*>(Object::CastTo(PassObject, BumpMap::TYPE));
}

void OpenGLRenderer::SetVertexArrays(TriMesh& mesh) {
  SmartVector3fDataContainer* vertices = mesh.GetVertexContainer();
  const int32_t vertex_count = vertices ? vertices->GetQuantity() : 0;
  if (vertex_count > 0) {
    glEnableClientState(GL_VERTEX_ARRAY);
    SetArrayPointer(*vertices, [](void* p) { glVertexPointer(3, GL_FLOAT, 0, p); });
  } else {
    // A pointer left from an earlier mesh may point at freed data.
    glDisableClientState(GL_VERTEX_ARRAY);
  }

  // During a bump pass the light vectors in the colours do the lighting: no normals.
  BumpMap* bump = GetCurrentBumpMap();
  SmartVector3fDataContainer* normals = mesh.GetNormalContainer();
  if (bump == nullptr && CoversVertices(normals, vertex_count)) {
    glEnableClientState(GL_NORMAL_ARRAY);
    SetArrayPointer(*normals, [](void* p) { glNormalPointer(GL_FLOAT, 0, p); });
  } else {
    glDisableClientState(GL_NORMAL_ARRAY);
  }

  SetColorArray(mesh, vertex_count, bump);
  SetTextureCoordinateArrays(mesh, vertex_count, bump);
}

void OpenGLRenderer::SetColorArray(TriMesh& mesh, int32_t vertex_count, BumpMap* bump) {
  SmartColorRGBDataContainer* colors = mesh.GetColorContainer();
  if (!CoversVertices(colors, vertex_count)) {
    glDisableClientState(GL_COLOR_ARRAY);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    return;
  }
  glEnableClientState(GL_COLOR_ARRAY);
  if (bump != nullptr) {
    if (m_light_vectors.size() < static_cast<size_t>(vertex_count)) {
      m_light_vectors.resize(static_cast<size_t>(vertex_count));
    }
    if (bump->ComputeLightVectors(mesh, m_light_vectors.data(), vertex_count)) {
      // Client memory: no buffer object may be bound while the pointer is set.
      if (HasVertexBufferObjects) glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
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
    SelectClientTextureUnit(unit);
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
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      SetArrayPointer(*coordinates, [](void* p) { glTexCoordPointer(2, GL_FLOAT, 0, p); });
      m_coordinate_array_counts[unit] = coordinates->GetReadableElementCount();
    } else if ((TextureUnitMask & (1 << unit)) == 0 ||
               m_coordinate_array_counts[unit] < vertex_count) {
      // A reserved unit keeps the array an earlier mesh gave it only while OpenGL can read it
      // for every vertex of this one.
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      m_coordinate_array_counts[unit] = 0;
    }
  }
  if (units > 1) SelectClientTextureUnit(0);
}

void OpenGLRenderer::DrawEffectPasses(TriMesh& mesh, HostContext& context) {
  CgFXEffect* effect = CurrentCgFXState ? CurrentCgFXState->GetEffect() : nullptr;
  if (effect == nullptr) {
    mesh.DrawEffectStates(*this);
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
}

}  // namespace zel
