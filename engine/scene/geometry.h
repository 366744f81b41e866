#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

#include "engine/foundation/bounding_sphere.h"
#include "engine/foundation/color_rgb.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/vector2f.h"
#include "engine/foundation/vector3f.h"
#include "engine/scene/render_state.h"
#include "engine/scene/smart_color_rgb_data_container.h"
#include "engine/scene/smart_vector2f_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "engine/scene/spatial.h"

namespace zel {

class PixelShader;
class ShaderConstants;
class VertexShader;

// Abstract leaf of the hierarchy that carries vertex data: the vertex quantity, counted
// references to up to eight shared containers (any of which may be null or empty), the
// model-space bound, the render states resolved for it and its shader programs with their
// constants. Concrete classes (meshes, lines, points, particles) add their renderer draw call.
class Geometry : public Spatial {
 public:
  static const TypeRecord TYPE;

  // Units whose coordinate sets the geometry carries.
  static constexpr int32_t TEXTURE_SETS = 4;

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Link(SceneStream& stream, LinkRecord& record) override;
  bool Register(SceneStream& stream) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  // Eight empty containers, zero bound, no shaders.
  Geometry();
  // Stores every reference as given (null stays null); bump coordinates without colours get a
  // sized colour container for the bump pass to write; then FitModelBound.
  Geometry(int32_t vertex_quantity, SmartVector3fDataContainer* vertices,
           SmartVector3fDataContainer* normals, SmartColorRGBDataContainer* colors,
           SmartVector2fDataContainer* texture0, SmartVector2fDataContainer* texture1,
           SmartVector2fDataContainer* texture2, SmartVector2fDataContainer* texture3,
           SmartVector2fDataContainer* bump_texture, VertexShader* vertex_shader,
           PixelShader* pixel_shader, ShaderConstants* vertex_constants,
           ShaderConstants* pixel_constants);
  ~Geometry() override;

 public:
  // Sets shaders and resolved states on the renderer when the states were resolved; the
  // concrete classes then call their renderer draw operation.
  void Draw(Renderer& renderer) override;
  // Spatial's update, then the controllers of both shader-constant sets.
  void UpdateWorldState(float time) override;
  // The model bound placed by the local rotate, translate and largest scale factor.
  void UpdateWorldBound() override;
  void UpdateRenderState(RenderStateStack& stack) override;

  // Own virtual operations, after Spatial's, in this order.
  // The bound of the first vertex-quantity positions; the zero sphere without vertices.
  virtual void FitModelBound();
  virtual void ComputeNormals();
  // STATIC on every non-empty container; DYNAMIC on vertices and normals when a morph or skin
  // controller drives the geometry.
  virtual void SelectBufferUsage();

  // New sized containers of `vertex_quantity` elements in all eight slots (none for 0 or less).
  void Reallocate(int32_t vertex_quantity);

  // First element of the container, or null when it is null or empty.
  Vector3f* GetVertices() const;
  Vector3f* GetNormals() const;
  ColorRGB* GetColors() const;

  int32_t GetVertexQuantity() const { return m_vertex_quantity; }
  void SetVertexQuantity(int32_t quantity) { m_vertex_quantity = quantity; }
  const Sphere& GetModelBound() const { return m_model_bound; }
  void SetModelBound(const Sphere& bound) { m_model_bound = bound; }

  SmartVector3fDataContainer* GetVertexContainer() const { return m_vertices.Get(); }
  SmartVector3fDataContainer* GetNormalContainer() const { return m_normals.Get(); }
  SmartColorRGBDataContainer* GetColorContainer() const { return m_colors.Get(); }
  // Set `unit` (0 to 3), or null outside them.
  SmartVector2fDataContainer* GetTextureContainer(int32_t unit) const;
  SmartVector2fDataContainer* GetBumpTextureContainer() const { return m_bump_texture.Get(); }
  void SetVertexContainer(SmartVector3fDataContainer* vertices);
  void SetNormalContainer(SmartVector3fDataContainer* normals);
  void SetColorContainer(SmartColorRGBDataContainer* colors);
  // Ignored for a unit outside 0 to 3.
  void SetTextureContainer(int32_t unit, SmartVector2fDataContainer* coordinates);
  void SetBumpTextureContainer(SmartVector2fDataContainer* coordinates);

  VertexShader* GetVertexShader() const { return m_vertex_shader.Get(); }
  PixelShader* GetPixelShader() const { return m_pixel_shader.Get(); }
  ShaderConstants* GetVertexShaderConstants() const { return m_vertex_constants.Get(); }
  ShaderConstants* GetPixelShaderConstants() const { return m_pixel_constants.Get(); }
  void SetVertexShader(VertexShader* shader);
  void SetPixelShader(PixelShader* shader);
  void SetVertexShaderConstants(ShaderConstants* constants);
  void SetPixelShaderConstants(ShaderConstants* constants);

  // The effective states by RenderStateType; all null until UpdateRenderState resolved them.
  Pointer<RenderState> (&GetResolvedStates())[RenderState::TYPE_COUNT] { return m_states; }
  bool HasResolvedStates() const { return static_cast<bool>(m_states[0]); }

  template <class Fields>
  void StreamFields(Fields& fields);

  // Register's walker for geometry: an empty container is not registered (its id is written
  // but names no record, so it comes back null); everything else as FieldRegistrar does.
  class NonEmptyRegistrar : public FieldRegistrar {
   public:
    using FieldRegistrar::FieldRegistrar;
    using FieldRegistrar::Link;

    template <class T>
    void Link(const Pointer<T>& object) {
      if constexpr (std::is_base_of_v<SmartDataContainer, T>) {
        if (!object || object->IsEmpty()) return;
      }
      FieldRegistrar::Link(object);
    }
  };

  // The buffer-usage pass of a scene stream, entered into the stream at start-up.
  static void SelectBufferUsageOf(Object* object);

  // Enters "ZelGeometry" (abstract) in the factory map; always false.
  static bool RegisterStreamFactory();

 protected:
  // Sets shaders and states without dispatching to a subclass's Draw.
  void ApplyShadersAndStates(Renderer& renderer);
  // The eight containers in member order (vertices, normals, colours, sets 0 to 3, bump).
  SmartDataContainer* ContainerAt(int32_t slot) const;
  static constexpr int32_t CONTAINER_SLOTS = 8;
  // Memory of the Geometry part's own fields.
  static constexpr int32_t OWN_MEMORY_SIZE = 140;

 private:
  int32_t m_vertex_quantity = 0;
  Pointer<SmartVector3fDataContainer> m_vertices;
  Pointer<SmartVector3fDataContainer> m_normals;
  Pointer<SmartColorRGBDataContainer> m_colors;
  Pointer<SmartVector2fDataContainer> m_textures[TEXTURE_SETS];
  Pointer<SmartVector2fDataContainer> m_bump_texture;
  Sphere m_model_bound;
  Pointer<RenderState> m_states[RenderState::TYPE_COUNT];
  Pointer<VertexShader> m_vertex_shader;
  Pointer<PixelShader> m_pixel_shader;
  Pointer<ShaderConstants> m_vertex_constants;
  Pointer<ShaderConstants> m_pixel_constants;
};

namespace {
[[maybe_unused]] const bool g_geometry_registered = Geometry::RegisterStreamFactory();
}  // namespace

}  // namespace zel
