#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/scene/geometry.h"

namespace zel {

class Camera;
class TriMesh;

// Each vertex is the centre of a square facing the camera, sized by its own size times the
// size adjust. A triangle mesh of four corners and two triangles per particle is built once at
// load; its corners are rewritten before every draw. Made by the scene stream only.
class Particles : public Geometry {
 public:
  static const TypeRecord TYPE;

  // Texture sets the quads can carry corner coordinates for: 0 to 3 and the bump set.
  static constexpr int32_t USE_TEXTURE_FLAGS = 5;
  static constexpr int32_t BUMP_FLAG = 4;

  // Active quantity 0, no sizes, size adjust 0, no quad mesh, no texture flags.
  Particles();

  const TypeRecord& GetTypeRecord() const override;
  // Reads the record, then builds the quad mesh.
  void Load(SceneStream& stream, LinkRecord& record) override;
  // Geometry's links, then the quad mesh again with the linked normals and colours.
  void Link(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~Particles() override;

 public:
  // Generates the quads for the renderer's camera (nothing is drawn without one), then
  // shaders and resolved states when present and the renderer's DrawParticles.
  void Draw(Renderer& renderer) override;

  // Rewrites the corners of the first active-quantity quads to face the camera, in the
  // particles' model space. Quads of later particles keep their corners.
  void GenerateParticles(const Camera& camera);
  // Builds the quad mesh from the vertex quantity, colours, normals and texture flags.
  void BuildQuadMesh();

  int32_t GetActiveQuantity() const { return m_active_quantity; }
  // Kept within 0 .. vertex quantity.
  void SetActiveQuantity(int32_t quantity);
  // One per vertex after a load; code that builds particles keeps it so (Save writes them all).
  std::vector<float>& GetSizes() { return m_sizes; }
  float GetSizeAdjust() const { return m_size_adjust; }
  void SetSizeAdjust(float adjust) { m_size_adjust = adjust; }
  // Set 0 to 3, or BUMP_FLAG for the bump set; false outside them.
  bool GetUseTexture(int32_t set) const;
  void SetUseTexture(int32_t set, bool use);
  // The quads, for the renderer to draw; null before a load.
  Pointer<TriMesh> GetQuadMesh() const;

  template <class Fields>
  void StreamFields(Fields& fields);

  static bool RegisterStreamFactory();

 private:
  int32_t m_active_quantity = 0;
  std::vector<float> m_sizes;
  float m_size_adjust = 0.0f;
  Pointer<TriMesh> m_quad_mesh;
  uint8_t m_use_texture[USE_TEXTURE_FLAGS] = {};
};

namespace {
[[maybe_unused]] const bool g_particles_registered = Particles::RegisterStreamFactory();
}  // namespace

}  // namespace zel
