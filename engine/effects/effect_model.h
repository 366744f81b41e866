#pragma once

#include <cstdint>
#include <memory>

#include "engine/scene/effect_state.h"
#include "engine/scene/tri_mesh.h"

namespace zel {

// Draws its target mesh's own triangles with the client arrays and states the renderer set up
// for the mesh; the renderer issues no triangles itself, so a plain model carries this effect.
// Only the EffectState part is stored.
class EffectModel : public EffectState {
 public:
  static const TypeRecord TYPE;

  EffectModel();

  const TypeRecord& GetTypeRecord() const override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;

 protected:
  ~EffectModel() override;

 public:
  int32_t GetEffectType() override;
  // Draws the target's triangles when it is a mesh; true.
  bool Draw() override;

  // Draws the mesh's list or strip through its index container, the container's buffer bound
  // around the call (and filled again first when the indices changed); other primitive types,
  // and indices that name a vertex past an array the draw reads, draw nothing. Also the draw of
  // the other effects that show the mesh itself.
  static void DrawMeshTriangles(TriMesh& mesh);
  // The number of indices DrawMeshTriangles passes to OpenGL: 3 per triangle for a list,
  // triangles + 2 for a strip; 0 for an empty mesh or another primitive type, and 0 when the
  // index container holds fewer or any index lies outside the vertices the arrays hold. The
  // indices are gone through again only after they or their count changed.
  static int32_t DrawableIndexCount(const TriMesh& mesh);
  // How many vertices every array enabled for the mesh's draw holds: no index may reach this.
  static int64_t ReadableVertexCount(const TriMesh& mesh);
  // Of the `count` drawable indices, those of the triangles that fit in the frame's primitives
  // while effect nodes draw (each such node draws its object once a pass, and the passes
  // multiply down a chain of nodes) and whenever the mesh's index container draws again in the
  // same frame (through this mesh or another that shares it): each triangle weighs a face, or
  // what it covers on screen when that is more, and the draw stops at the first that does not
  // fit. The first draw in a frame of a container's triangles outside effect nodes is stored
  // geometry drawn once, and all `count`.
  static int32_t FittingIndexCount(TriMesh& mesh, int32_t count);

  static bool RegisterStreamFactory();
};

namespace {
[[maybe_unused]] const bool g_effect_model_registered = EffectModel::RegisterStreamFactory();
}  // namespace

}  // namespace zel
