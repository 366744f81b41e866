/*
 * Sizes, lays out and fills the metaball grid. Allocate reserves point and cell arrays for a
 * maximum resolution, charged to the effect memory. Layout places an equal or smaller resolution
 * inside those arrays and builds each cell's corner indices. ClearField, followed by one AddBall
 * per ball, builds the field and gradient that Polygonise reads. Layout needs a successful
 * Allocate first, and the field calls only touch points below the laid-out count.
 */
#include "engine/effects/metaball_grid.h"

#include <algorithm>
#include <new>

namespace zel {

bool MetaballGrid::Allocate(int32_t mx, int32_t my, int32_t mz) {
  // Freeing first means any failed call leaves the grid empty rather than at its old size.
  Free();
  if (mx < 1 || my < 1 || mz < 1) return false;
  const size_t x = static_cast<size_t>(mx);
  const size_t y = static_cast<size_t>(my);
  const size_t z = static_cast<size_t>(mz);
  // Each axis is checked first, so the product cannot wrap.
  if (x > MAX_CELLS || y > MAX_CELLS || z > MAX_CELLS || x * y * z > MAX_CELLS) return false;
  // There is one more point than cells along each axis, so 2 x 2 x 2 cells have 27 points.
  const size_t point_count = (x + 1) * (y + 1) * (z + 1);
  if (point_count > MAX_POINTS) return false;
  // Thin grids have up to four points a cell: the points are counted, not only the cells.
  if (!m_memory.Take(static_cast<int64_t>(point_count * sizeof(MetaballPoint) +
                                          x * y * z * sizeof(MetaballCell)))) {
    return false;
  }
  // Left unwritten here; Layout zeroes the points it reaches first.
  m_points.reset(new (std::nothrow) MetaballPoint[point_count]);
  m_cells.reset(new (std::nothrow) MetaballCell[x * y * z]);
  if (!m_points || !m_cells) {
    Free();
    return false;
  }
  m_max[0] = mx;
  m_max[1] = my;
  m_max[2] = mz;
  return true;
}

void MetaballGrid::Free() {
  m_points.reset();
  m_cells.reset();
  m_memory.Release();
  m_zeroed_points = 0;
  m_max[0] = m_max[1] = m_max[2] = 0;
  m_point_count = 0;
  m_cell_count = 0;
}

bool MetaballGrid::Layout(int32_t nx, int32_t ny, int32_t nz, float sx, float sy, float sz) {
  if (nx < 1 || ny < 1 || nz < 1) return false;
  if (nx > m_max[0] || ny > m_max[1] || nz > m_max[2]) return false;
  // Points this layout reaches for the first time start from zero, as if the whole array
  // had been zero-filled at allocation.
  const size_t points = static_cast<size_t>(nx + 1) * static_cast<size_t>(ny + 1) *
                        static_cast<size_t>(nz + 1);
  // m_zeroed_points only grows. A later, smaller layout zeroes nothing, and the points it reuses
  // keep the field values an earlier frame left.
  if (points > m_zeroed_points) {
    std::fill(m_points.get() + m_zeroed_points, m_points.get() + points, MetaballPoint{});
    m_zeroed_points = points;
  }
  int32_t index = 0;
  for (int32_t i = 0; i <= nx; ++i) {
    for (int32_t j = 0; j <= ny; ++j) {
      for (int32_t k = 0; k <= nz; ++k) {
        float* p = m_points[static_cast<size_t>(index++)].Position;
        // The coordinates span the box from -sx/2 to sx/2. With sx = 2 and nx = 4, x runs -1,
        // -0.5, 0, 0.5, 1.
        p[0] = sx * static_cast<float>(i) / static_cast<float>(nx) - sx / 2.0f;
        p[1] = sy * static_cast<float>(j) / static_cast<float>(ny) - sy / 2.0f;
        p[2] = sz * static_cast<float>(k) / static_cast<float>(nz) - sz / 2.0f;
      }
    }
  }
  m_point_count = index;
  // Gives the index in the order the loop above filled the points: k fastest, then j, then i. With
  // ny = nz = 1, point(1, 0, 0) is 4.
  auto point = [ny, nz](int32_t i, int32_t j, int32_t k) { return (i * (ny + 1) + j) * (nz + 1) + k; };
  index = 0;
  for (int32_t i = 0; i < nx; ++i) {
    for (int32_t j = 0; j < ny; ++j) {
      for (int32_t k = 0; k < nz; ++k) {
        int32_t* corners = m_cells[static_cast<size_t>(index++)].Corners;
        // Corners 0 to 3 walk the face at i through k, k + 1, then j + 1. Corners 4 to 7 repeat
        // the same walk at i + 1.
        corners[0] = point(i, j, k);
        corners[1] = point(i, j, k + 1);
        corners[2] = point(i, j + 1, k + 1);
        corners[3] = point(i, j + 1, k);
        corners[4] = point(i + 1, j, k);
        corners[5] = point(i + 1, j, k + 1);
        corners[6] = point(i + 1, j + 1, k + 1);
        corners[7] = point(i + 1, j + 1, k);
      }
    }
  }
  m_cell_count = index;
  return true;
}

void MetaballGrid::ClearField() {
  for (int32_t i = 0; i < m_point_count; ++i) {
    MetaballPoint& p = m_points[static_cast<size_t>(i)];
    p.Value = 0.0f;
    p.Gradient[0] = p.Gradient[1] = p.Gradient[2] = 0.0f;
  }
}

void MetaballGrid::AddBall(float radius, const float centre[3]) {
  const float r2 = radius * radius;
  for (int32_t i = 0; i < m_point_count; ++i) {
    MetaballPoint& p = m_points[static_cast<size_t>(i)];
    const float dx = p.Position[0] - centre[0];
    const float dy = p.Position[1] - centre[1];
    const float dz = p.Position[2] - centre[2];
    float d2 = dx * dx + dy * dy + dz * dz;
    // A point exactly at a centre would divide by zero, so it is treated as being at squared
    // distance 0.001 instead.
    if (d2 == 0.0f) d2 = 0.001f;
    p.Value += r2 / d2;
    float q = d2 * d2;
    // q can still be zero when d2 is so small that its square underflows.
    if (q == 0.0f) q = 0.001f;
    // With r = 1 and a point 2 along x, the field adds 0.25 and the gradient 2 / 16 = 0.125 along
    // +x.
    const float g = r2 / q;
    p.Gradient[0] += dx * g;
    p.Gradient[1] += dy * g;
    p.Gradient[2] += dz * g;
  }
}

}  // namespace zel
