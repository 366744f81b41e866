#pragma once

#include <cstdint>

#include "engine/foundation/vector3f.h"

namespace zel {

class Camera;
class TerrainPage;
class TerrainVertex;

// One node of a terrain page's quadtree: nine samples `stride` apart, the squared vertical
// errors of its five non-corner samples and the bounding box of its subtree. Kept in memory
// only; children of block i are 4i + 1 to 4i + 4.
class TerrainBlock {
 public:
  static constexpr uint8_t EVEN = 1;
  static constexpr uint8_t PROCESSED = 2;
  static constexpr uint8_t VISIBLE = 4;
  static constexpr uint8_t TESTED = 8;

  // Sets up this block and its descendants and links their vertex dependencies.
  void Initialize(TerrainPage& page, uint16_t index, uint8_t x, uint8_t y, uint8_t stride,
                  bool even);
  // Deltas, max delta and box of this block and its descendants.
  void ComputeGeometry(TerrainPage& page, uint16_t index);
  // The nine vertex records, row by row.
  void GetVertices(uint16_t size, TerrainVertex* records, TerrainVertex* vertices[9]) const;
  // The nine sample indices, row by row (16-bit arithmetic).
  void GetSampleIndices(uint16_t size, uint16_t samples[9]) const;

  void ComputeIntervalFar(const Vector3f& eye, float tolerance);
  void ComputeIntervalClose(const Vector3f& eye, const Vector3f& direction, float x, float y,
                            float tolerance, float spacing);
  // Sets TESTED, and VISIBLE when the block's box, placed where the page is drawn, meets the
  // view the camera is drawn with (its drawn view when it has one, else its stored frustum).
  void TestVisibility(const TerrainPage& page, const Camera& camera);
  void EnableVertices(TerrainPage& page, const Vector3f& eye, const Vector3f& direction,
                      bool close, float tolerance);
  void DisableVertices(TerrainPage& page);

  bool IsEven() const { return (Flags & EVEN) != 0; }
  bool IsProcessed() const { return (Flags & PROCESSED) != 0; }
  bool IsVisible() const { return (Flags & VISIBLE) != 0; }
  bool IsTested() const { return (Flags & TESTED) != 0; }

  uint8_t X = 0;
  uint8_t Y = 0;
  uint8_t Stride = 0;
  uint8_t Flags = 0;
  float Delta[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  float MaxDelta = 0.0f;
  float IntervalLow = 0.0f;
  float IntervalHigh = 0.0f;
  Vector3f BoxMin;
  Vector3f BoxMax;

 private:
  bool MeetsDrawnView(const TerrainPage& page, const Camera& camera) const;
  bool MeetsStoredFrustum(const TerrainPage& page, const Camera& camera) const;
};

}  // namespace zel
