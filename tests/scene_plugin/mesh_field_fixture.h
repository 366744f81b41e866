#pragma once

// A scene of many small meshes for measuring what the renderer sends a mesh: `node_count`
// nodes under one root, `meshes_per_node` meshes under each. Every mesh is a square of four
// vertices with normals, drawn by the model effect, laid out on a grid over clip space (so it
// shows under identity matrices); the meshes of a node share one material state, and their
// containers have the buffer usage an import gives them (too small for buffer objects).

#include <cstdint>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/scene/camera.h"
#include "engine/scene/node.h"
#include "engine/scene/tri_mesh.h"

namespace zel {
class OpenGLRenderer;
}

namespace scene_plugin_test {

struct MeshField {
  zel::Pointer<zel::Node> root;
  std::vector<zel::TriMesh*> meshes;  // held by the nodes, in draw order
  int32_t columns = 0;                // of the grid, which fills rows from the bottom left
  zel::Pointer<zel::Camera> camera;   // the renderer's while a frame is drawn
};

MeshField MakeMeshField(int32_t node_count, int32_t meshes_per_node);
// One such square, from the origin to (side, side), with its states not yet resolved.
zel::Pointer<zel::TriMesh> MakeSquare(float side);

// The frame the scene player draws for a 3D layer, with the renderer's camera set and
// identity matrices, inside a host frame record.
void DrawSceneFrame(zel::OpenGLRenderer& renderer, zel::Spatial& root, zel::Camera& camera);
void DrawFieldFrame(zel::OpenGLRenderer& renderer, const MeshField& field);

// The same meshes as a bare loop over their arrays: the world matrix, the vertex and normal
// pointers and the triangles, nothing else (the arrays enabled once before).
void DrawFieldBare(const MeshField& field);

}  // namespace scene_plugin_test
