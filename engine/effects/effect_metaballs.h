#pragma once

#include <cfloat>
#include <cstdint>
#include <memory>

#include "engine/effects/metaball_grid.h"
#include "engine/scene/effect_state.h"

namespace zel {

// An iso-surface of up to eight balls, polygonised by marching cubes on a grid centred on the
// local origin of the mesh whose chain holds the effect; it needs no target data.
class EffectMetaballs : public EffectState {
 public:
  static const TypeRecord TYPE;
  static constexpr int32_t BALL_COUNT = 8;

  // A field source; it counts only while Active is exactly 1. The reserved words are stored
  // and keyed but not used.
  struct Ball {
    int32_t Active = 0;
    float Radius = 0.0f;
    int32_t Reserved[2] = {0, 0};
    float Centre[3] = {0.0f, 0.0f, 0.0f};
  };

  EffectMetaballs();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~EffectMetaballs() override;

 public:
  int32_t GetEffectType() override;
  // Runs the controllers at the shifted and scaled time, then (re)allocates and lays out the
  // grid as the sizes and resolution ask (a layout that does not fit in the frame's effect
  // budget waits for a later frame, the grid not valid meanwhile); true.
  bool Update(float time) override;
  // Polygonises the balls' field; false (nothing drawn) while the grid is not valid or the
  // frame's effect budget cannot take the field's steps. The triangles, then the grid points,
  // are drawn as far as the frame's primitives hold them: a triangle weighs what it fills on
  // screen, a point the square of the point size in effect.
  bool Draw() override;
  // The field's steps a draw takes: points times (active balls + 1), plus cells.
  int64_t DrawSteps() const;
  // The steps a layout of the current resolution takes: its points plus its cells.
  int64_t LayoutSteps() const;

  // The stored parameters, in stream order; also the order of their keys.
  template <class Fields>
  void StreamFields(Fields& fields);

  bool IsGridValid() const { return m_grid_valid; }
  const MetaballGrid& GetGrid() const { return m_grid; }
  // Recomputes the field of the active balls on the laid-out grid.
  void ComputeField();

  static bool RegisterStreamFactory();

  float GridSize[3] = {100.0f, 100.0f, 100.0f};
  int32_t MaxResolution[3] = {64, 64, 64};
  uint8_t DrawGridPoints = 0;
  int32_t Resolution[3] = {64, 64, 64};
  float IsoLevel = 1.0f;
  float TimeShift = 0.0f;
  float TimeScale = 1.0f;
  Ball Balls[BALL_COUNT];

 private:
  MetaballGrid m_grid;
  // What the arrays were allocated and the grid laid out for.
  float m_allocated_size[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
  int32_t m_allocated_max[3] = {-1, -1, -1};
  int32_t m_laid_out[3] = {-1, -1, -1};
  bool m_grid_valid = false;
  float m_time = 0.0f;
};

namespace {
[[maybe_unused]] const bool g_effect_metaballs_registered =
    EffectMetaballs::RegisterStreamFactory();
}  // namespace

}  // namespace zel
