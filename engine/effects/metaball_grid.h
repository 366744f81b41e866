#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/effects/marching_cubes.h"
#include "engine/scene/effect_memory.h"

namespace zel {

// A grid point: its position, the field there and the field's gradient.
struct MetaballPoint {
  float Position[3];
  float Value;
  float Gradient[3];
};

// A grid cell: the indices of its eight corner points, in marching-cubes corner order.
struct MetaballCell {
  int32_t Corners[8];
};

// The regular grid the metaballs are polygonised on, centred on the origin. The arrays are
// sized for a maximum resolution once, so that a smaller resolution is laid out inside them
// without allocating. They read as zero-filled, but each point is zeroed when a layout first
// reaches it: a grid allocated for 64^3 cells and laid out at 28^3 writes the memory of the
// 28^3 it uses, where filling both whole arrays took 16 MB of writes at the first update.
// Points and cells are only ever looked at below the laid-out counts.
class MetaballGrid {
 public:
  // More cells than this are refused as an allocation failure: a stored resolution must not
  // be able to ask for gigabytes.
  static constexpr size_t MAX_CELLS = size_t{1} << 21;
  // More points than a quarter over MAX_CELLS are refused too. A thin grid has up to four
  // points a cell, and every point is computed once for each ball every frame: within both
  // caps a layout and a field of all eight balls fit in one frame's effect steps, whatever the
  // grid's shape (128^3 cells have 129^3 points; 256 x 256 x 32 cells 2,179,617).
  static constexpr size_t MAX_POINTS = MAX_CELLS + MAX_CELLS / 4;

  // Frees the arrays, then sizes them for mx x my x mz cells, zero-filled as far as any layout
  // reaches; false (and empty) unless every axis is at least 1, the cells stay within
  // MAX_CELLS, the points within MAX_POINTS, and both fit in the document's effect memory.
  bool Allocate(int32_t mx, int32_t my, int32_t mz);
  void Free();
  // Lays out nx x ny x nz cells over a box of the given sizes; false (and nothing laid out)
  // unless every axis is from 1 to the allocated maximum.
  bool Layout(int32_t nx, int32_t ny, int32_t nz, float sx, float sy, float sz);

  // Sets every point's field and gradient to 0.
  void ClearField();
  // Adds the field r^2 / d^2 of one ball and its gradient, which points away from the ball.
  void AddBall(float radius, const float centre[3]);

  // Calls emit(normals, positions) for each triangle of the surface at `iso` in cell order,
  // three of each, the triangle wound counter-clockwise seen from the lower field values,
  // until it answers false.
  template <class Emit>
  void Polygonise(float iso, Emit&& emit) const {
    Polygonise(iso, [](const MetaballCell&) {}, emit);
  }
  // The same, calling enter(cell) before the triangles of each cell that has any.
  template <class Enter, class Emit>
  void Polygonise(float iso, Enter&& enter, Emit&& emit) const;

  int32_t GetPointCount() const { return m_point_count; }
  int32_t GetCellCount() const { return m_cell_count; }
  const MetaballPoint& PointAt(int32_t index) const { return m_points[index]; }
  MetaballPoint& PointAt(int32_t index) { return m_points[index]; }
  const MetaballCell& CellAt(int32_t index) const { return m_cells[index]; }
  bool IsAllocated() const { return m_cells != nullptr; }
  // What the arrays take of the document's effect memory.
  int64_t GetHeldBytes() const { return m_memory.Held(); }

 private:
  std::unique_ptr<MetaballPoint[]> m_points;
  std::unique_ptr<MetaballCell[]> m_cells;
  // Points below this index have been zeroed since the arrays were allocated. Cells need no
  // zeroing: a layout writes every corner of every cell it counts.
  size_t m_zeroed_points = 0;
  int32_t m_max[3] = {0, 0, 0};
  int32_t m_point_count = 0;
  int32_t m_cell_count = 0;
  EffectMemory m_memory;
};

template <class Enter, class Emit>
void MetaballGrid::Polygonise(float iso, Enter&& enter, Emit&& emit) const {
  float positions[MarchingCubes::EDGE_COUNT][3];
  float normals[MarchingCubes::EDGE_COUNT][3];
  for (int32_t c = 0; c < m_cell_count; ++c) {
    const MetaballCell& cell = m_cells[static_cast<size_t>(c)];
    uint8_t cube_index = 0;
    for (int32_t k = 0; k < 8; ++k) {
      if (m_points[static_cast<size_t>(cell.Corners[k])].Value < iso) cube_index |= 1u << k;
    }
    const uint16_t edge_mask = MarchingCubes::EdgeMask(cube_index);
    if (edge_mask == 0) continue;
    enter(cell);
    for (int32_t e = 0; e < MarchingCubes::EDGE_COUNT; ++e) {
      if ((edge_mask & (1u << e)) == 0) continue;
      const MetaballPoint& a =
          m_points[static_cast<size_t>(cell.Corners[MarchingCubes::EDGE_CORNERS[e][0]])];
      const MetaballPoint& b =
          m_points[static_cast<size_t>(cell.Corners[MarchingCubes::EDGE_CORNERS[e][1]])];
      const float mu = (iso - a.Value) / (b.Value - a.Value);
      for (int32_t axis = 0; axis < 3; ++axis) {
        positions[e][axis] = a.Position[axis] + mu * (b.Position[axis] - a.Position[axis]);
        normals[e][axis] = a.Gradient[axis] + mu * (b.Gradient[axis] - a.Gradient[axis]);
      }
    }
    // The grid's corners mirror the table's axes, so first, third, second restores the
    // winding.
    const int8_t* row = MarchingCubes::TriangleRow(cube_index);
    for (int32_t t = 0; t < 15 && row[t] >= 0; t += 3) {
      const int8_t edges[3] = {row[t], row[t + 2], row[t + 1]};
      const float* const triangle_normals[3] = {normals[edges[0]], normals[edges[1]],
                                                normals[edges[2]]};
      const float* const triangle_positions[3] = {positions[edges[0]], positions[edges[1]],
                                                  positions[edges[2]]};
      if (!emit(triangle_normals, triangle_positions)) return;
    }
  }
}

}  // namespace zel
