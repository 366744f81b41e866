#include "engine/effects/effect_model.h"

#include <GL/gl.h>

#include <algorithm>

#include "engine/effects/effect_family.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"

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

int32_t EffectModel::GetEffectType() { return 0; }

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
  SmartIntDataContainer* indices = mesh.GetIndexContainer();
  if (indices == nullptr || indices->GetQuantity() < count) return 0;
  // OpenGL reads every vertex an index names from the client arrays, which hold no more than
  // the vertex container's elements.
  const SmartVector3fDataContainer* vertices = mesh.GetVertexContainer();
  const int64_t vertex_count =
      vertices ? std::min<int64_t>(mesh.GetVertexQuantity(), vertices->GetQuantity()) : 0;
  const int32_t* data = indices->At(0);
  for (int64_t i = 0; i < count; ++i) {
    // Indices are unsigned to OpenGL: a negative one names a vertex past the end as well.
    if (data[i] < 0 || data[i] >= vertex_count) return 0;
  }
  return static_cast<int32_t>(count);
}

void EffectModel::DrawMeshTriangles(TriMesh& mesh) {
  SmartIntDataContainer* indices = mesh.GetIndexContainer();
  if (indices == nullptr) return;
  const GLenum mode =
      mesh.GetPrimitiveType() == TriMesh::TRIANGLE_STRIP ? GL_TRIANGLE_STRIP : GL_TRIANGLES;
  const int32_t count = DrawableIndexCount(mesh);
  indices->BindBuffer();
  if (count > 0) glDrawElements(mode, count, GL_UNSIGNED_INT, indices->GetArrayPointer());
  indices->UnbindBuffer();
}

}  // namespace zel
