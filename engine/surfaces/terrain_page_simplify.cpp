// The block simplification of a terrain page: which blocks form the partition and which
// vertices are enabled for one eye.

#include <cmath>

#include "engine/foundation/matrix4f.h"
#include "engine/scene/camera.h"
#include "engine/scene/renderer.h"
#include "engine/surfaces/terrain_page.h"

namespace zel {

uint16_t TerrainPage::QueueEntry(uint16_t place) const {
  return m_queue[(static_cast<uint32_t>(m_queue_front) + place) % m_queue_capacity];
}

uint16_t TerrainPage::PopBlock() {
  const uint16_t block = m_queue[m_queue_front];
  m_queue_front = static_cast<uint16_t>((m_queue_front + 1) % m_queue_capacity);
  --m_queued;
  return block;
}

void TerrainPage::PushBlock(uint16_t block) {
  // A partition never holds more blocks than there are leaves, which is the capacity.
  if (m_queued >= m_queue_capacity) return;
  m_queue[m_queue_rear] = block;
  m_queue_rear = static_cast<uint16_t>((m_queue_rear + 1) % m_queue_capacity);
  ++m_queued;
}

uint16_t TerrainPage::PeekBlock(uint16_t offset) const { return QueueEntry(offset); }

void TerrainPage::ResetBlocks() {
  if (m_queue_capacity == 0) return;
  m_unprocessed = m_queued;
  for (uint16_t k = 0; k < m_queued; ++k) {
    TerrainBlock& block = m_blocks[QueueEntry(k)];
    if (block.Flags & (TerrainBlock::PROCESSED | TerrainBlock::VISIBLE | TerrainBlock::TESTED)) {
      block.DisableVertices(*this);
      block.Flags &= TerrainBlock::EVEN;
    }
  }
}

void TerrainPage::ComputeWorldTolerance(const Renderer& renderer, float pixel_tolerance) {
  // From the stored bounds, not the drawn view: the width is the renderer's own, not the
  // layer's pixels, so the drawn view alone would not make this a truer pixel measure, and its
  // aspect may change every frame, which would change the land's detail with it.
  m_pixel_tolerance = pixel_tolerance;
  Pointer<Camera> camera = renderer.GetCamera();
  if (!camera) return;
  const float factor = 2.0f * camera->GetFrustumRight() * pixel_tolerance /
                       (static_cast<float>(renderer.Width) * camera->GetNear());
  m_world_tolerance = factor * factor;
}

void TerrainPage::Simplify(Renderer& renderer, bool close, const Vector3f& eye,
                           const Vector3f& direction) {
  Pointer<Camera> camera = renderer.GetCamera();
  if (!camera || m_queue_capacity == 0) return;
  if (m_world_tolerance == -1.0f) ComputeWorldTolerance(renderer, m_pixel_tolerance);
  SimplifyBlocks(*camera, eye, direction, close);
  EnableVertices(eye, direction, close);
  m_needs_rebuild = 1;
}

bool TerrainPage::SimplifyForCamera(Renderer& renderer) {
  Pointer<Camera> camera = renderer.GetCamera();
  if (!camera) return false;
  // The page is drawn through its render transform (a 4x4 that may scale unevenly).
  Vector3f eye;
  Vector3f direction;
  if (!GetModelRay(camera->GetLocation(), camera->GetDirection(), eye, direction)) return false;
  // Only the close measure reads the direction, and it wants a unit one; the far measure used
  // here reads the eye alone.
  Vector3f::Normalize(direction);
  ResetBlocks();
  Simplify(renderer, false, eye, direction);
  return true;
}

bool TerrainPage::IsVisible(const Camera& camera) {
  if (m_blocks.empty()) return false;
  TerrainBlock& root = m_blocks[0];
  root.TestVisibility(*this, camera);
  const bool visible = root.IsVisible();
  root.Flags &= TerrainBlock::EVEN;
  return visible;
}

void TerrainPage::ComputeInterval(TerrainBlock& block, const Vector3f& eye,
                                  const Vector3f& direction, bool close) {
  if (close) {
    block.ComputeIntervalClose(eye, direction,
                               m_origin.X + static_cast<float>(block.X) * m_spacing,
                               m_origin.Y + static_cast<float>(block.Y) * m_spacing,
                               m_world_tolerance, m_spacing);
  } else {
    block.ComputeIntervalFar(eye, m_world_tolerance);
  }
}

bool TerrainPage::NeedsRefinement(uint16_t index, const Vector3f& eye, const Vector3f& direction,
                                  bool close) {
  TerrainBlock& block = m_blocks[index];
  ComputeInterval(block, eye, direction, close);
  return block.MaxDelta > block.IntervalLow;
}

void TerrainPage::SimplifyBlocks(const Camera& camera, const Vector3f& eye,
                                 const Vector3f& direction, bool close) {
  while (m_unprocessed > 0) {
    const uint16_t b = PopBlock();
    TerrainBlock& block = m_blocks[b];
    if (block.IsProcessed()) {
      PushBlock(b);
      continue;
    }
    --m_unprocessed;

    // Merge four siblings that all lie together at the front.
    if (b > 0 && (b - 1) % 4 == 0 && m_queued >= 3) {
      const uint16_t parent = static_cast<uint16_t>((b - 1) / 4);
      if ((PeekBlock(2) - 1) / 4 == parent && PeekBlock(2) > 0) {
        bool refine = false;
        for (uint16_t k = 0; k < 4 && !refine; ++k) {
          refine = NeedsRefinement(static_cast<uint16_t>(b + k), eye, direction, close);
        }
        if (!refine) {
          for (int32_t k = 0; k < 3; ++k) {
            TerrainBlock& sibling = m_blocks[PopBlock()];
            if (!sibling.IsProcessed() && m_unprocessed > 0) --m_unprocessed;
            sibling.Flags &= TerrainBlock::EVEN;
          }
          PushBlock(parent);
          ++m_unprocessed;
          continue;
        }
      }
    }

    if (!block.IsTested()) block.TestVisibility(*this, camera);
    if (block.Stride > 1 && block.IsVisible()) {
      const uint16_t first = static_cast<uint16_t>(4 * b + 1);
      bool refine = false;
      for (uint16_t k = 0; k < 4 && !refine; ++k) {
        refine = NeedsRefinement(static_cast<uint16_t>(first + k), eye, direction, close);
      }
      if (refine) {
        for (uint16_t k = 0; k < 4; ++k) PushBlock(static_cast<uint16_t>(first + k));
        m_unprocessed = static_cast<uint16_t>(m_unprocessed + 4);
        continue;
      }
    }
    block.Flags |= TerrainBlock::PROCESSED;
    PushBlock(b);
  }
}

void TerrainPage::EnableVertices(const Vector3f& eye, const Vector3f& direction, bool close) {
  for (uint16_t k = 0; k < m_queued; ++k) {
    TerrainBlock& block = m_blocks[QueueEntry(k)];
    if (block.IsVisible()) block.EnableVertices(*this, eye, direction, close, m_world_tolerance);
  }
}

}  // namespace zel
