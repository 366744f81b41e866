#pragma once

#include <cstdint>

#include "engine/foundation/color_rgb.h"
#include "engine/foundation/quaternion.h"
#include "engine/foundation/vector3f.h"
#include "engine/scene/node.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/smart_vector2f_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "engine/scene/tri_mesh.h"
#include "engine/scene/zbuffer_state.h"

class FileHandleC;

namespace zel {
class CameraNode;
class KeyframeController;
class MaterialState;
class RenderState;
class Spatial;
class TextureState;
}  // namespace zel

// The builders the show's 3D scenes share: state-holding nodes, keyed transforms, materials,
// the camera and the plain meshes.
namespace scene_parts {

// A scene object that takes render states in code; it is stored as its base class.
template <class Base>
class WithStates : public Base {
 public:
  using Base::Base;
  void Attach(zel::RenderState* state) { this->RenderStateEntries().push_back(state); }

 protected:
  ~WithStates() override = default;
};

using StateNode = WithStates<zel::Node>;

// A new state node of the name holding the one state.
StateNode* group(const char* name, zel::RenderState* state);

zel::Quaternion turn(float degrees, const zel::Vector3f& axis);

// Keys the spatial's transform over `period` seconds, repeated as `repeat` says.
zel::KeyframeController* keyed(zel::Spatial* spatial, float period, int32_t repeat);
// Keys the spatial's transform through one cycle of `period` seconds, repeated.
zel::KeyframeController* cycle(zel::Spatial* spatial, float period);

// How a material answers light: the share of the diffuse colour it keeps in ambient light,
// the grey of its highlight and the highlight's shininess.
struct Finish {
  float ambient_share;
  float specular;
  float shininess;
};

zel::MaterialState* material(const zel::ColorRGB& diffuse, const Finish& finish);

// A depth test that lets a surface through where it lies at or in front of what is drawn;
// with `writes` the surface then hides what lies behind it. A surface without one is drawn
// over everything before it and hides nothing after it.
zel::ZBufferState* depth_test(bool writes);

// The picture's file name in the document, or the fallback when the show has no such picture.
const char* picture_name(FileHandleC* picture, const char* fallback);

// The picture on texture unit 0, filtered linearly and applied as `apply` says.
zel::TextureState* picture_texture(const char* picture, const char* texture_name, int32_t apply);

// Camera node "Cam" with the scenes' lens: a quarter turn of view, clipped from 1 to 40.
zel::CameraNode* camera_node();
// The same camera fixed on the z axis at the distance, looking at the origin.
zel::CameraNode* camera_at(float distance);

// The 24 face corners of a box of the half sizes, four a face, in the order box() makes them.
zel::SmartVector3fDataContainer* box_corners(float hx, float hy, float hz);
// A box of the half sizes with a normal per face corner, drawn by its model effect.
zel::TriMesh* box(const char* name, float hx, float hy, float hz);
// A ball of the radius about the origin with a normal per vertex, drawn by its model effect:
// `rings` bands from pole to pole, `sides` segments around.
zel::TriMesh* ball(const char* name, float radius, int32_t rings, int32_t sides);

// A square of the half side facing the camera, the whole picture across it; undrawn until an
// effect is attached.
template <class Mesh = zel::TriMesh>
Mesh* textured_square(float h, const char* name) {
  auto* vertices = new zel::SmartVector3fDataContainer(4);
  auto* uvs = new zel::SmartVector2fDataContainer(4);
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int32_t k = 0; k < 4; ++k) {
    vertices->Set(k, zel::Vector3f(h * corners[k][0], h * corners[k][1], 0.0f));
    uvs->Set(k, zel::Vector2f(0.5f * (corners[k][0] + 1), 0.5f * (corners[k][1] + 1)));
  }
  auto* indices = new zel::SmartIntDataContainer(6);
  int32_t i = 0;
  for (int32_t k : {0, 1, 2, 0, 2, 3}) indices->Set(i++, k);
  auto* mesh = new Mesh(4, vertices, nullptr, nullptr, uvs, 2, indices, nullptr, nullptr,
                        nullptr, nullptr, nullptr, nullptr, nullptr);
  mesh->SetName(name);
  return mesh;
}

}  // namespace scene_parts
