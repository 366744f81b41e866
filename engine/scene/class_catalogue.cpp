/*
 * Gives one function that enters every scene-library class, plus the foundation's Object, in the
 * factory map by calling each class's RegisterStreamFactory. The headers are included for those
 * calls, and including them also runs each header's own static registration object. The function
 * returns nothing, and the result of each call is dropped. The shown registrations always answer
 * false, so that value carries no outcome.
 */
#include "engine/scene/class_catalogue.h"

#include "engine/foundation/object.h"
#include "engine/scene/alpha_state.h"
#include "engine/scene/ambient_light.h"
#include "engine/scene/billboard_node.h"
#include "engine/scene/blending_state.h"
#include "engine/scene/bsp_node.h"
#include "engine/scene/bsp_tree.h"
#include "engine/scene/bump_map.h"
#include "engine/scene/camera.h"
#include "engine/scene/camera_node.h"
#include "engine/scene/camera_target_node.h"
#include "engine/scene/cgfx_state.h"
#include "engine/scene/controller.h"
#include "engine/scene/convex_region.h"
#include "engine/scene/convex_region_manager.h"
#include "engine/scene/cull_state.h"
#include "engine/scene/directional_light.h"
#include "engine/scene/dither_state.h"
#include "engine/scene/dlod_node.h"
#include "engine/scene/effect_state.h"
#include "engine/scene/fog_state.h"
#include "engine/scene/geometry.h"
#include "engine/scene/gloss_map.h"
#include "engine/scene/image.h"
#include "engine/scene/light.h"
#include "engine/scene/light_node.h"
#include "engine/scene/light_state.h"
#include "engine/scene/light_target_node.h"
#include "engine/scene/material_state.h"
#include "engine/scene/node.h"
#include "engine/scene/particles.h"
#include "engine/scene/pixel_shader.h"
#include "engine/scene/planar_reflection.h"
#include "engine/scene/planar_shadow.h"
#include "engine/scene/point_light.h"
#include "engine/scene/polygon_offset_state.h"
#include "engine/scene/polyline.h"
#include "engine/scene/polypoint.h"
#include "engine/scene/portal.h"
#include "engine/scene/render_state.h"
#include "engine/scene/renderer.h"
#include "engine/scene/screen_polygon.h"
#include "engine/scene/shade_state.h"
#include "engine/scene/shader.h"
#include "engine/scene/shader_const.h"
#include "engine/scene/shader_constants.h"
#include "engine/scene/smart_color_rgb_data_container.h"
#include "engine/scene/smart_data_container.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/smart_vector2f_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "engine/scene/spatial.h"
#include "engine/scene/spot_light.h"
#include "engine/scene/switch_node.h"
#include "engine/scene/texture.h"
#include "engine/scene/texture_state.h"
#include "engine/scene/tri_mesh.h"
#include "engine/scene/vertex_color_state.h"
#include "engine/scene/vertex_shader.h"
#include "engine/scene/wireframe_state.h"
#include "engine/scene/zbuffer_state.h"

namespace zel {

// The catalogue of the engine classes, in the order of their keys. Every class listed here is
// registered by this unit's static initialisation too (through its header).
void RegisterSceneClasses() {
  // Keep new classes in key order. Each key is the class name behind the same prefix
  // (ZelController, ZelConvexRegion, ZelCgFXState), so key order is the alphabetical order of the
  // class names.
  AlphaState::RegisterStreamFactory();
  AmbientLight::RegisterStreamFactory();
  BillboardNode::RegisterStreamFactory();
  BlendingState::RegisterStreamFactory();
  BspNode::RegisterStreamFactory();
  BspTree::RegisterStreamFactory();
  BumpMap::RegisterStreamFactory();
  Camera::RegisterStreamFactory();
  CameraNode::RegisterStreamFactory();
  CameraTargetNode::RegisterStreamFactory();
  // Registration only enters ZelCgFXState. The class's default object and its DefaultRenderStates
  // entry come from CgFXState::CreateDefault, which is called separately.
  CgFXState::RegisterStreamFactory();
  // The controller entry pairs CreateNothingFromStream with CreateNothing. Only concrete
  // subclasses registered under their own keys supply objects.
  Controller::RegisterStreamFactory();
  // This entry creates objects through CreateFromStreamOf<ConvexRegion>. It sorts after Controller
  // because "ConvexRegion" follows "Controller" letter by letter.
  ConvexRegion::RegisterStreamFactory();
  ConvexRegionManager::RegisterStreamFactory();
  CullState::RegisterStreamFactory();
  DirectionalLight::RegisterStreamFactory();
  DitherState::RegisterStreamFactory();
  DlodNode::RegisterStreamFactory();
  // EffectState's target and next links are followed by ChainWalk in the same way as a
  // controller's object and next links.
  EffectState::RegisterStreamFactory();
  FogState::RegisterStreamFactory();
  Geometry::RegisterStreamFactory();
  GlossMap::RegisterStreamFactory();
  Image::RegisterStreamFactory();
  Light::RegisterStreamFactory();
  LightNode::RegisterStreamFactory();
  LightState::RegisterStreamFactory();
  LightTargetNode::RegisterStreamFactory();
  MaterialState::RegisterStreamFactory();
  Node::RegisterStreamFactory();
  // Object belongs to the foundation library but is listed here in alphabetical order with the
  // scene classes. A single call therefore covers both libraries.
  Object::RegisterStreamFactory();
  Particles::RegisterStreamFactory();
  PixelShader::RegisterStreamFactory();
  PlanarReflection::RegisterStreamFactory();
  PlanarShadow::RegisterStreamFactory();
  PointLight::RegisterStreamFactory();
  PolygonOffsetState::RegisterStreamFactory();
  Polyline::RegisterStreamFactory();
  Polypoint::RegisterStreamFactory();
  Portal::RegisterStreamFactory();
  // RenderState is the base class of CgFXState and the other states, and its entry is registered
  // like any leaf class.
  RenderState::RegisterStreamFactory();
  Renderer::RegisterStreamFactory();
  ScreenPolygon::RegisterStreamFactory();
  ShadeState::RegisterStreamFactory();
  Shader::RegisterStreamFactory();
  ShaderConst::RegisterStreamFactory();
  ShaderConstants::RegisterStreamFactory();
  SmartColorRGBDataContainer::RegisterStreamFactory();
  SmartDataContainer::RegisterStreamFactory();
  SmartIntDataContainer::RegisterStreamFactory();
  SmartVector2fDataContainer::RegisterStreamFactory();
  SmartVector3fDataContainer::RegisterStreamFactory();
  Spatial::RegisterStreamFactory();
  SpotLight::RegisterStreamFactory();
  SwitchNode::RegisterStreamFactory();
  Texture::RegisterStreamFactory();
  TextureState::RegisterStreamFactory();
  TriMesh::RegisterStreamFactory();
  VertexColorState::RegisterStreamFactory();
  VertexShader::RegisterStreamFactory();
  WireframeState::RegisterStreamFactory();
  // This is the last key in alphabetical order. A class missing from this list is still registered
  // whenever its header is included somewhere.
  ZBufferState::RegisterStreamFactory();
}

}  // namespace zel
