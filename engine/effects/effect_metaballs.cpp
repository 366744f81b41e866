#include "engine/effects/effect_metaballs.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/effects/effect_family.h"
#include "engine/effects/parameter_keys.h"
#include "engine/foundation/stream_fields.h"
#include "engine/scene/controller.h"
#include "engine/scene/effect_type.h"
#include "runtime/fill_run.h"
#include "runtime/fill_weigher.h"
#include "runtime/frame_budget.h"

namespace zel {

const TypeRecord EffectMetaballs::TYPE("EffectMetaballs", &EffectState::TYPE);

// Alone in a frame, any grid the caps allow is laid out and its field of every ball computed.
static_assert(static_cast<int64_t>(MetaballGrid::MAX_POINTS) * (EffectMetaballs::BALL_COUNT + 2) +
                      2 * static_cast<int64_t>(MetaballGrid::MAX_CELLS) <=
                  FrameBudgetC::FRAME_STEPS,
              "a grid at its caps fits in a frame's effect steps");

bool EffectMetaballs::RegisterStreamFactory() {
  EffectFamily::Register<EffectMetaballs>("ZelEffectMetaballs");
  return false;
}

EffectMetaballs::EffectMetaballs() {
  ParameterKeys keys(*this);
  StreamFields(keys);
}

EffectMetaballs::~EffectMetaballs() = default;

const TypeRecord& EffectMetaballs::GetTypeRecord() const { return TYPE; }

template <class Fields>
void EffectMetaballs::StreamFields(Fields& fields) {
  fields.Values(GridSize, 3);
  fields.Values(MaxResolution, 3);
  fields.Value(DrawGridPoints);
  fields.Values(Resolution, 3);
  fields.Value(IsoLevel);
  fields.Value(TimeShift);
  fields.Value(TimeScale);
  // Every word of a ball is a key of its own, the centre's coordinates too.
  for (Ball& ball : Balls) {
    fields.Value(ball.Active);
    fields.Value(ball.Radius);
    fields.Values(ball.Reserved, 2);
    fields.Values(ball.Centre, 3);
  }
}

void EffectMetaballs::Load(SceneStream& stream, LinkRecord& record) {
  EffectState::Load(stream, record);
  FieldReader fields(stream, record);
  StreamFields(fields);
}

void EffectMetaballs::Save(SceneStream& stream) {
  EffectState::Save(stream);
  FieldWriter fields(stream);
  StreamFields(fields);
}

std::unique_ptr<TextTree> EffectMetaballs::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<EffectMetaballs>, TYPE);
  return EffectFamily::BuildTree(this, TYPE, {});
}

int32_t EffectMetaballs::GetMemorySize() const {
  return EffectFamily::MemorySize(412, GetName());
}

int32_t EffectMetaballs::GetDiskSize() const {
  return EffectState::GetDiskSize() + FieldSizer::Of(*this);
}

int32_t EffectMetaballs::GetEffectType() { return EFFECT_METABALLS; }

bool EffectMetaballs::Update(float time) {
  m_time = time;
  Controller::UpdateAll(GetControllers(), (time + TimeShift) * TimeScale);
  for (int32_t axis = 0; axis < 3; ++axis) {
    Resolution[axis] = std::min(Resolution[axis], MaxResolution[axis]);
  }
  const bool reallocate = !m_grid.IsAllocated() ||
                          !std::equal(GridSize, GridSize + 3, m_allocated_size) ||
                          !std::equal(MaxResolution, MaxResolution + 3, m_allocated_max);
  if (reallocate) {
    m_grid_valid = false;
    std::fill(m_laid_out, m_laid_out + 3, -1);
    if (!m_grid.Allocate(MaxResolution[0], MaxResolution[1], MaxResolution[2])) return true;
    std::copy(GridSize, GridSize + 3, m_allocated_size);
    std::copy(MaxResolution, MaxResolution + 3, m_allocated_max);
  } else if (std::equal(Resolution, Resolution + 3, m_laid_out)) {
    return true;
  }
  // A layout writes every point and cell: frame work, taken whole or tried again next frame.
  if (!FrameBudgetC::take_all(FrameBudgetC::STEPS, LayoutSteps())) {
    std::fill(m_laid_out, m_laid_out + 3, -1);
    m_grid_valid = false;
    return true;
  }
  if (m_grid.Layout(Resolution[0], Resolution[1], Resolution[2], GridSize[0], GridSize[1],
                    GridSize[2])) {
    std::copy(Resolution, Resolution + 3, m_laid_out);
    m_grid_valid = true;
  } else {
    // Forgotten as well, so that going back to the last good resolution lays it out again.
    std::fill(m_laid_out, m_laid_out + 3, -1);
    m_grid_valid = false;
  }
  return true;
}

void EffectMetaballs::ComputeField() {
  m_grid.ClearField();
  for (const Ball& ball : Balls) {
    if (ball.Active == 1) m_grid.AddBall(ball.Radius, ball.Centre);
  }
}

int64_t EffectMetaballs::LayoutSteps() const {
  int64_t points = 1;
  int64_t cells = 1;
  for (int32_t r : Resolution) {
    // Layout refuses such a resolution before it writes anything.
    if (r < 1) return 0;
    points *= static_cast<int64_t>(r) + 1;
    cells *= r;
  }
  return points + cells;
}

int64_t EffectMetaballs::DrawSteps() const {
  int64_t balls = 1;  // the clearing pass
  for (const Ball& ball : Balls) balls += ball.Active == 1 ? 1 : 0;
  return static_cast<int64_t>(m_grid.GetPointCount()) * balls + m_grid.GetCellCount();
}

bool EffectMetaballs::Draw() {
  if (!m_grid_valid) return false;
  // A field is computed whole or not at all.
  if (!FrameBudgetC::take_all(FrameBudgetC::STEPS, DrawSteps())) return false;
  ComputeField();
  // The surface's triangles, then the grid points, each weighing what it fills on screen, as
  // far as the frame's primitives hold them.
  const FillWeigherC weigher = FillWeigherC::current();
  {
    FillRunC run(weigher);
    // A triangle lies inside its cell: in a cell whose bound on screen weighs the least, each
    // one does, unmeasured.
    const bool counting = FrameBudgetC::in_frame();
    bool least = false;
    const auto enter = [&](const MetaballCell& cell) {
      if (!counting) return;
      float low[3] = {HUGE_VALF, HUGE_VALF, HUGE_VALF};
      float high[3] = {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
      for (const int32_t corner : cell.Corners) {
        const float* p = m_grid.PointAt(corner).Position;
        for (int32_t axis = 0; axis < 3; ++axis) {
          low[axis] = std::min(low[axis], p[axis]);
          high[axis] = std::max(high[axis], p[axis]);
        }
      }
      least = weigher.weighs_least_within(low, high);
    };
    glBegin(GL_TRIANGLES);
    m_grid.Polygonise(IsoLevel, enter, [&](const float* const normals[3],
                                           const float* const positions[3]) {
      const float corners[3][3] = {{positions[0][0], positions[0][1], positions[0][2]},
                                   {positions[1][0], positions[1][1], positions[1][2]},
                                   {positions[2][0], positions[2][1], positions[2][2]}};
      if (!(least ? run.fits(FillWeigherC::FACE_WEIGHT) : run.face(corners, 3))) return false;
      for (int32_t k = 0; k < 3; ++k) {
        glNormal3fv(normals[k]);
        glVertex3fv(positions[k]);
      }
      return true;
    });
    glEnd();
  }
  if (DrawGridPoints) {
    FillRunC run(weigher);
    glBegin(GL_POINTS);
    for (int32_t i = 0; i < m_grid.GetPointCount(); ++i) {
      const float* p = m_grid.PointAt(i).Position;
      if (!run.point(p)) break;
      glVertex3fv(p);
    }
    glEnd();
  }
  return true;
}

}  // namespace zel
