#include "engine/effects/effect_model.h"

#include <GL/gl.h>

#include <algorithm>

#include "engine/effects/effect_family.h"
#include "engine/scene/culled_reference.h"
#include "engine/scene/effect_type.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "runtime/fill_run.h"
#include "runtime/fill_weigher.h"
#include "runtime/frame_budget.h"

namespace zel {

const TypeRecord EffectModel::TYPE("EffectModel", &EffectState::TYPE);

bool EffectModel::RegisterStreamFactory() {
  EffectFamily::Register<EffectModel>("ZelEffectModel");
  return false;
}

EffectModel::EffectModel() = default;

EffectModel::~EffectModel() = default;

const TypeRecord& EffectModel::GetTypeRecord() const { return TYPE; }

std::unique_ptr<TextTree> EffectModel::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<EffectModel>, TYPE);
  return EffectFamily::BuildTree(this, TYPE, {});
}

int32_t EffectModel::GetEffectType() { return EFFECT_MODEL; }

bool EffectModel::Draw() {
  TriMesh* mesh = EffectFamily::TargetAs<TriMesh>(*this);
  if (mesh == nullptr || mesh->GetTriangleQuantity() == 0) return true;
  DrawMeshTriangles(*mesh);
  return true;
}

int32_t EffectModel::DrawableIndexCount(const TriMesh& mesh) {
  const int64_t triangles = mesh.GetTriangleQuantity();
  if (triangles <= 0) return 0;
  int64_t count = 0;
  if (mesh.GetPrimitiveType() == TriMesh::TRIANGLES) {
    count = 3 * triangles;
  } else if (mesh.GetPrimitiveType() == TriMesh::TRIANGLE_STRIP) {
    count = triangles + 2;
  } else {
    return 0;
  }
  const SmartIntDataContainer* indices = mesh.GetIndexContainer();
  if (indices == nullptr || indices->GetQuantity() < count) return 0;
  // The indices are gone through only when they changed; the arrays are measured at each draw.
  const int64_t largest = indices->GetLargestIndex(static_cast<int32_t>(count));
  return largest >= 0 && largest < ReadableVertexCount(mesh) ? static_cast<int32_t>(count) : 0;
}

int64_t EffectModel::ReadableVertexCount(const TriMesh& mesh) {
  // OpenGL reads, for every index, one element of each array enabled for the draw. The
  // renderer's mesh draw enables the vertex array and only those other per-vertex arrays that
  // hold as many elements as the vertex container; an array in a buffer object holds what was
  // last filled into it.
  const SmartVector3fDataContainer* vertices = mesh.GetVertexContainer();
  if (vertices == nullptr) return 0;
  const int32_t vertex_count = vertices->GetQuantity();
  int64_t readable = std::min(mesh.GetVertexQuantity(), vertices->GetReadableElementCount());
  const SmartDataContainer* others[] = {
      mesh.GetNormalContainer(),      mesh.GetColorContainer(),
      mesh.GetTextureContainer(0),    mesh.GetTextureContainer(1),
      mesh.GetTextureContainer(2),    mesh.GetTextureContainer(3),
      mesh.GetBumpTextureContainer()};
  for (const SmartDataContainer* other : others) {
    if (other != nullptr && other->GetElementCount() >= vertex_count) {
      readable = std::min<int64_t>(readable, other->GetReadableElementCount());
    }
  }
  return readable;
}

int32_t EffectModel::FittingIndexCount(TriMesh& mesh, int32_t count) {
  SmartIntDataContainer* indices = mesh.GetIndexContainer();
  if (count <= 0 || indices == nullptr || !FrameBudgetC::in_frame()) return count;
  // The first draw in a frame of the triangles an index container lists, outside effect
  // nodes, is stored geometry, drawn whole; every draw after it (through another mesh that
  // links the container, another layer or nested scene showing it, another reference to it,
  // another model effect on it) multiplies that geometry and is counted.
  const bool again = indices->MarkDrawnInFrame();
  if (DrawGuard::Nesting() == 0 && !again) return count;
  const SmartVector3fDataContainer* vertices = mesh.GetVertexContainer();
  if (vertices == nullptr) return 0;
  const bool strip = mesh.GetPrimitiveType() == TriMesh::TRIANGLE_STRIP;
  const int32_t triangles = strip ? count - 2 : count / 3;
  FillRunC run;
  const int32_t fitting = static_cast<int32_t>(
      run.count_fitting(static_cast<size_t>(triangles), [&](const FillWeigherC& weigher, size_t t) {
        const int32_t first = strip ? static_cast<int32_t>(t) : 3 * static_cast<int32_t>(t);
        Vector3f corners[3];
        for (int32_t k = 0; k < 3; ++k) {
          const int32_t* index = indices->At(first + k);
          const Vector3f* corner = index != nullptr ? vertices->At(*index) : nullptr;
          // A triangle that names no vertex draws nothing, but is weighed as the worst.
          if (corner == nullptr) return weigher.whole_view();
          corners[k] = *corner;
        }
        return weigher.face_of(corners, 3);
      }));
  if (fitting == 0) return 0;
  return strip ? fitting + 2 : 3 * fitting;
}

void EffectModel::DrawMeshTriangles(TriMesh& mesh) {
  SmartIntDataContainer* indices = mesh.GetIndexContainer();
  if (indices == nullptr) return;
  const GLenum mode =
      mesh.GetPrimitiveType() == TriMesh::TRIANGLE_STRIP ? GL_TRIANGLE_STRIP : GL_TRIANGLES;
  const int32_t count = FittingIndexCount(mesh, DrawableIndexCount(mesh));
  indices->BindBuffer();
  if (count > 0) glDrawElements(mode, count, GL_UNSIGNED_INT, indices->GetArrayPointer());
  indices->UnbindBuffer();
}

}  // namespace zel
