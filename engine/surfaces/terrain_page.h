#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/vector2f.h"
#include "engine/foundation/vector3f.h"
#include "engine/scene/effect_memory.h"
#include "engine/scene/tri_mesh.h"
#include "engine/surfaces/terrain_block.h"
#include "engine/surfaces/terrain_vertex.h"

namespace zel {

class Camera;

// A square height field of size x size 16-bit samples in the model x-y plane, drawn as a
// triangle mesh that is regenerated from a quadtree of blocks after each simplification. The
// ring queue holds the blocks of the current partition.
class TerrainPage : public TriMesh {
 public:
  static const TypeRecord TYPE;

  // Elevation of height 65535 relative to height 0, per unit of height.
  static constexpr float HEIGHT_STEP = 1.5259022e-5f;
  static constexpr float OUTSIDE = 3.4028235e38f;
  static constexpr uint16_t UNUSED = 0xFFFF;

  // For loading: every field zero or empty.
  TerrainPage();
  // Takes the heights (size x size, row by row). A size other than 2^n + 1 in 3 to 129, or
  // heights of another count, makes an empty page that draws nothing.
  TerrainPage(uint16_t size, std::vector<uint16_t> heights, const Vector2f& origin,
              float min_elevation, float max_elevation, float spacing);

  // Sizes that a page supports: 2^n + 1 in 3 to 129.
  static bool IsValidSize(uint32_t size);

  const TypeRecord& GetTypeRecord() const override;
  // Another size than IsValidSize allows fails the stream.
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~TerrainPage() override;

 public:
  // Simplifies for the renderer's camera (when it has one), rebuilds after a simplification,
  // then draws the triangles.
  void Draw(Renderer& renderer) override;
  // Every rebuild rewrites the positions, texture coordinates and indices, so their buffer
  // objects are filled anew at each bind.
  void SelectBufferUsage() override;

  // Derived data and quadtree set-up; the queue then holds the root.
  void Initialize();
  // Elevation at model (x, y); OUTSIDE off the page (the far edges included).
  float GetHeight(float x, float y) const;

  // Regenerates the mesh data from the visible queued blocks and enabled vertices. Containers
  // too small for the page leave the mesh without triangles.
  void Rebuild();
  void RenderBlock(const TerrainBlock& block);
  void RenderTriangle(uint16_t apex, uint16_t left, uint16_t right);

  // Vertex dependencies across the edge where B's top edge meets A's bottom edge, or B's right
  // edge A's left edge; pages of different sizes are not stitched.
  static void StitchBottom(TerrainPage& a, TerrainPage& b);
  static void UnstitchBottom(TerrainPage& a, TerrainPage& b);
  static void StitchLeft(TerrainPage& a, TerrainPage& b);
  static void UnstitchLeft(TerrainPage& a, TerrainPage& b);

  // --- block simplification ---
  // Undoes the previous pass and marks every queued block unprocessed.
  void ResetBlocks();
  // One pass for the renderer's camera with the eye and view direction in model coordinates;
  // nothing without a camera.
  void Simplify(Renderer& renderer, bool close, const Vector3f& eye, const Vector3f& direction);
  // ResetBlocks and Simplify from the camera's place, taken into model coordinates through the
  // page's render transform; false (nothing done) without a camera or with a singular transform.
  bool SimplifyForCamera(Renderer& renderer);
  bool IsVisible(const Camera& camera);
  void ComputeWorldTolerance(const Renderer& renderer, float pixel_tolerance);
  void SimplifyBlocks(const Camera& camera, const Vector3f& eye, const Vector3f& direction,
                      bool close);
  void EnableVertices(const Vector3f& eye, const Vector3f& direction, bool close);
  uint16_t PopBlock();
  void PushBlock(uint16_t block);
  uint16_t PeekBlock(uint16_t offset) const;

  // --- data ---
  uint16_t GetSize() const { return m_size; }
  const std::vector<uint16_t>& GetHeights() const { return m_heights; }
  const Vector2f& GetOrigin() const { return m_origin; }
  float GetMinElevation() const { return m_min_elevation; }
  float GetMaxElevation() const { return m_max_elevation; }
  float GetSpacing() const { return m_spacing; }
  float GetPixelTolerance() const { return m_pixel_tolerance; }
  void SetPixelTolerance(float tolerance) { m_pixel_tolerance = tolerance; }
  float GetWorldTolerance() const { return m_world_tolerance; }
  void SetWorldTolerance(float tolerance) { m_world_tolerance = tolerance; }
  bool NeedsRebuild() const { return m_needs_rebuild != 0; }
  uint16_t GetBlockCount() const { return m_block_count; }
  TerrainBlock* GetBlocks() { return m_blocks.data(); }
  const TerrainBlock* GetBlocks() const { return m_blocks.data(); }
  TerrainVertex* GetVertexRecords() { return m_vertices.data(); }
  uint16_t GetQueueCapacity() const { return m_queue_capacity; }
  uint16_t GetQueued() const { return m_queued; }
  uint16_t GetUnprocessed() const { return m_unprocessed; }
  int32_t GetIndexCount() const { return m_index_count; }

  // Elevation of sample i (no range check: i < size x size).
  float GetElevation(uint16_t sample) const;
  // Model position of sample (column, row).
  Vector3f GetModelPosition(uint8_t column, uint8_t row) const;

  static bool RegisterStreamFactory();

 private:
  void CreateMeshContainers();
  // The block's interval for the pass: close or far as the flag says.
  void ComputeInterval(TerrainBlock& block, const Vector3f& eye, const Vector3f& direction,
                       bool close);
  bool NeedsRefinement(uint16_t block, const Vector3f& eye, const Vector3f& direction, bool close);
  uint16_t QueueEntry(uint16_t place) const;
  void AppendSample(uint16_t sample);
  bool ContainersFit() const;

  uint16_t m_size = 0;
  uint16_t m_size_minus_one = 0;
  std::vector<uint16_t> m_heights;
  Vector2f m_origin;
  float m_min_elevation = 0.0f;
  float m_max_elevation = 0.0f;
  float m_spacing = 0.0f;
  float m_inverse_spacing = 0.0f;
  float m_inverse_size = 0.0f;
  float m_height_scale = 0.0f;
  float m_pixel_tolerance = 0.0f;
  float m_world_tolerance = 0.0f;
  uint8_t m_needs_rebuild = 0;
  std::vector<uint16_t> m_index_map;
  int32_t m_index_count = 0;
  std::vector<TerrainVertex> m_vertices;
  uint16_t m_block_count = 0;
  std::vector<TerrainBlock> m_blocks;
  std::vector<uint16_t> m_queue;
  // The index map, vertex records, blocks and queue, in the document's memory.
  EffectMemory m_memory;
  uint16_t m_queue_capacity = 0;
  uint16_t m_queue_front = 0;
  uint16_t m_queue_rear = 0;
  uint16_t m_unprocessed = 0;
  uint16_t m_queued = 0;
};

namespace {
[[maybe_unused]] const bool g_terrain_page_registered = TerrainPage::RegisterStreamFactory();
}  // namespace

}  // namespace zel
