/*
 * Registers the trail billboard effect, streams its twelve parameters in one field order, and
 * draws a quad at each emitter with fading trail lines behind it. Fill builds the emitter list and
 * quad memory whenever EmitterMode changes, then writes the quads from the view and from an offset
 * computed at m_time. SampleTrail steps the whole tree back in time with the accumulating
 * controllers paused and Update muted by m_sampling. It emits one segment per emitter per step,
 * then restores the tree to m_time. DrawTrails sends those segments to GL as lines until one does
 * not fit, then Draw draws the quads.
 */
#include "engine/effects/effect_billboard_with_trail.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/effects/accumulation_pause.h"
#include "engine/effects/effect_family.h"
#include "engine/effects/float_truncation.h"
#include "engine/effects/held_vertices.h"
#include "engine/effects/parameter_keys.h"
#include "engine/effects/unique_positions.h"
#include "engine/effects/view_axes.h"
#include "engine/foundation/matrix4f.h"
#include "engine/foundation/stream_fields.h"
#include "engine/scene/effect_type.h"
#include "engine/scene/node.h"
#include "platform/system/crt_random.h"
#include "runtime/fill_run.h"
#include "runtime/fill_weigher.h"
#include "runtime/frame_budget.h"

namespace zel {

namespace {

constexpr float kRandScale = 1.0f / 32767.0f;

// One jitter term: uniform in [-a, a].
float RandomTerm(float amplitude) {
  // A generator value of 0 gives -amplitude, 32767 gives +amplitude, and the midpoint gives about
  // zero.
  return (static_cast<float>(platform::crt_rand()) * kRandScale - 0.5f) * amplitude * 2.0f;
}

// The world state of the target's tree at the time: its ancestors root first (which reaches
// every node below them), then the target itself.
void UpdateWorldAt(TriMesh& mesh, float time) {
  // A mesh with no parent is updated only by the two calls below.
  if (Node* parent = mesh.GetParent()) Spatial::UpdateWorldStateFromRoot(parent, time);
  mesh.UpdateWorldState(time);
  mesh.UpdateWorldBound();
}

// The camera's normal in the target's frame, from the column-major modelview.
Vector3f ViewNormal(const float modelview[16]) {
  const ViewAxes axes = ViewAxes::FromModelview(modelview);
  // Unlike the plain billboard, the normal here is the normalised cross of Right and Up rather
  // than the view's facing axis.
  return Vector3f::NormalizedCross(axes.Right, axes.Up);
}

}  // namespace

const TypeRecord EffectBillboardWithTrail::TYPE("EffectBillboardWithTrail", &EffectState::TYPE);

bool EffectBillboardWithTrail::RegisterStreamFactory() {
  EffectFamily::Register<EffectBillboardWithTrail>("ZelEffectBillboardWithTrail");
  return false;
}

EffectBillboardWithTrail::EffectBillboardWithTrail() {
  ParameterKeys keys(*this);
  StreamFields(keys);
}

EffectBillboardWithTrail::~EffectBillboardWithTrail() = default;

const TypeRecord& EffectBillboardWithTrail::GetTypeRecord() const { return TYPE; }

template <class Fields>
void EffectBillboardWithTrail::StreamFields(Fields& fields) {
  fields.Value(EmitterMode);
  fields.Value(SizeX);
  fields.Value(SizeY);
  fields.Value(Rotation);
  fields.Value(Colour);
  fields.Value(LineWidth);
  fields.Value(TrailCount);
  fields.Value(TrailLength);
  fields.Value(OffsetType);
  fields.Value(PhaseShift);
  fields.Value(PhaseSpeed);
  fields.Value(Amplitude);
}

void EffectBillboardWithTrail::Load(SceneStream& stream, LinkRecord& record) {
  EffectState::Load(stream, record);
  FieldReader fields(stream, record);
  StreamFields(fields);
}

void EffectBillboardWithTrail::Save(SceneStream& stream) {
  EffectState::Save(stream);
  FieldWriter fields(stream);
  StreamFields(fields);
}

int32_t EffectBillboardWithTrail::GetDiskSize() const {
  return EffectState::GetDiskSize() + FieldSizer::Of(*this);
}

int32_t EffectBillboardWithTrail::GetMemorySize() const {
  // Sized from the object itself rather than from a fixed constant.
  return EffectFamily::MemorySize(static_cast<int32_t>(sizeof(*this)), GetName());
}

std::unique_ptr<TextTree> EffectBillboardWithTrail::BuildTextTree(bool expanded) {
  if (!expanded) {
    return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<EffectBillboardWithTrail>, TYPE);
  }
  // There are no parameter lines: the expanded tree holds only the header and the EffectState
  // child.
  return EffectFamily::BuildTree(this, TYPE, {});
}

int32_t EffectBillboardWithTrail::GetEffectType() { return EFFECT_BILLBOARD_WITH_TRAIL; }

bool EffectBillboardWithTrail::Update(float time) {
  // The trail's passes over the tree reach this effect too; they must not move its time.
  if (m_sampling) return true;
  EffectState::Update(time);
  m_time = time;
  return true;
}

Vector3f EffectBillboardWithTrail::ComputeOffset(int32_t offset_type, float phase,
                                                 float amplitude) {
  // Types 7 to 13 therefore repeat for equal truncated phases: 2.1 and 2.9 both seed 2 and give
  // the same jitter, which moves to new values as the phase crosses a whole number.
  platform::crt_srand(static_cast<uint32_t>(TruncateTowardZero(phase)));
  const float a = amplitude;
  const float s = a * std::sin(phase);
  const float c = a * std::cos(phase);
  switch (offset_type) {
    // Types 1 to 3 trace a circle in one plane, and 4 to 6 a sine along one axis; type 1 at phase
    // 0 and amplitude 10 gives (0, 10, 0).
    case 1: return {s, c, 0.0f};
    case 2: return {s, 0.0f, c};
    case 3: return {0.0f, s, c};
    case 4: return {s, 0.0f, 0.0f};
    case 5: return {0.0f, s, 0.0f};
    case 6: return {0.0f, 0.0f, s};
    default: break;
  }
  // Type 0, negative types and types above 13 give no offset.
  if (offset_type < 7 || offset_type > 13) return {};
  // Terms are drawn in the order r1, r2, r3 after seeding, so r1 always lands on the last axis the
  // type uses.
  const float r1 = RandomTerm(a);
  if (offset_type == 7) return {r1, 0.0f, 0.0f};
  if (offset_type == 8) return {0.0f, r1, 0.0f};
  if (offset_type == 9) return {0.0f, 0.0f, r1};
  const float r2 = RandomTerm(a);
  if (offset_type == 10) return {r2, r1, 0.0f};
  if (offset_type == 11) return {r2, 0.0f, r1};
  if (offset_type == 12) return {0.0f, r2, r1};
  const float r3 = RandomTerm(a);
  return {r3, r2, r1};
}

void EffectBillboardWithTrail::CollectEmitters(const TriMesh& mesh) {
  if (EmitterMode == 0) {
    // A new list, not the old one assigned: that would keep the old one's capacity.
    m_emitters = std::vector<int32_t>(1, ORIGIN);
  } else if (EmitterMode == 1) {
    // Without room for the grouping there are no emitters: nothing is drawn.
    m_emitters = UniquePositions::Of(ReadVertices(mesh), HeldVertexCount(mesh)).First;
  }
}

void EffectBillboardWithTrail::AllocateQuads() {
  // The old array goes before the new one is taken and made.
  std::vector<InterleavedVertex>().swap(m_quads);
  m_allocated = false;
  const int64_t bytes = static_cast<int64_t>(m_emitters.size()) *
                        static_cast<int64_t>(sizeof(int32_t) + 4 * sizeof(InterleavedVertex));
  if (!m_memory.Take(bytes)) {
    // No emitters then: nothing is drawn.
    std::vector<int32_t>().swap(m_emitters);
    return;
  }
  m_quads.resize(4 * m_emitters.size());
  m_allocated = true;
}

void EffectBillboardWithTrail::FindOffsetControllers(TriMesh& mesh) {
  for (int32_t k = 0; k < OFFSET_KEY_COUNT; ++k) {
    // Keys 10249 to 10251 are those of PhaseShift, PhaseSpeed and Amplitude, so these are the
    // controllers that animate the offset; a slot is null when the lookup finds none or the result
    // is no Controller.
    m_offset_controllers[k] = static_cast<Controller*>(
        CastTo(FindVantController(&mesh, FIRST_OFFSET_KEY + k), Controller::TYPE));
  }
}

Vector3f EffectBillboardWithTrail::EmitterPosition(const TriMesh& mesh, int32_t emitter) const {
  const int32_t vertex = m_emitters[static_cast<size_t>(emitter)];
  // An origin emitter, or one whose vertex lies past the held count, sits at the mesh-local
  // origin.
  if (vertex == ORIGIN || vertex >= HeldVertexCount(mesh)) return {};
  return ReadVertices(mesh)[vertex];
}

bool EffectBillboardWithTrail::Fill(const float modelview[16]) {
  TriMesh* mesh = EffectFamily::TargetAs<TriMesh>(*this);
  if (!mesh) return false;
  // m_built_mode starts at -1, so the first fill always builds; any later change of EmitterMode
  // rebuilds and reallocates.
  if (m_built_mode != EmitterMode) {
    CollectEmitters(*mesh);
    AllocateQuads();
    m_built_mode = EmitterMode;
  }
  const ViewAxes axes = ViewAxes::FromModelview(modelview);
  const Vector3f normal = ViewNormal(modelview);
  Vector3f right = axes.Right;
  Vector3f up = axes.Up;
  if (Rotation != 0.0f) {
    right = ViewAxes::Roll(right, normal, Rotation);
    up = ViewAxes::Roll(up, normal, Rotation);
  }
  const Vector3f a = Vector3f::Scale(right, SizeX * 0.5f);
  const Vector3f b = Vector3f::Scale(up, SizeY * 0.5f);
  FindOffsetControllers(*mesh);
  // One offset serves all emitters; at time 2, with PhaseSpeed 1 and PhaseShift 0.5, the phase is
  // 2.5 radians.
  const Vector3f offset = ComputeOffset(OffsetType, m_time * PhaseSpeed + PhaseShift, Amplitude);
  const float uv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
  for (int32_t e = 0; e < GetEmitterCount(); ++e) {
    const Vector3f c = Vector3f::Add(EmitterPosition(*mesh, e), offset);
    const Vector3f corners[4] = {
        Vector3f::Subtract(Vector3f::Subtract(c, a), b), Vector3f::Subtract(Vector3f::Add(c, a), b),
        Vector3f::Add(Vector3f::Add(c, a), b), Vector3f::Add(Vector3f::Subtract(c, a), b)};
    for (int k = 0; k < 4; ++k) {
      m_quads[4 * static_cast<size_t>(e) + k] = {uv[k][0], uv[k][1], normal.X, normal.Y, normal.Z,
                                                 corners[k].X, corners[k].Y, corners[k].Z};
    }
  }
  return true;
}

int32_t EffectBillboardWithTrail::TakeTrailPasses(int32_t count) const {
  // A pass over the tree is a step, and draws a segment behind each emitter: a pass whose
  // segments could not fit even at their least weight is not made.
  int64_t passes = count;
  // For example, 100 primitives left and a least of 20 give room for 5 passes; asking for 8 marks
  // the budget refused and keeps 5.
  const int64_t least = GetEmitterCount() * FillWeigherC::LINE_WEIGHT;
  if (least > 0) {
    const int64_t room = FrameBudgetC::get_left(FrameBudgetC::PRIMITIVES) / least;
    if (room < passes) {
      FrameBudgetC::refuse(FrameBudgetC::PRIMITIVES);
      passes = room;
    }
  }
  // What the step take returns is the number of passes run.
  return static_cast<int32_t>(FrameBudgetC::take(FrameBudgetC::STEPS, passes));
}

size_t EffectBillboardWithTrail::TakeQuads(const FillWeigherC& weigher) const {
  FillRunC run(weigher);
  return FittingQuads(m_quads, run);
}

void EffectBillboardWithTrail::SampleTrail(const SegmentSink& sink) {
  TriMesh* mesh = EffectFamily::TargetAs<TriMesh>(*this);
  if (TrailCount < 1 || !mesh) return;
  // Cleared only after the pause below has switched its controllers back on.
  m_sampling = 1;
  {
    AccumulationPause pause(mesh);
    const int32_t count = std::min(TrailCount, MAX_TRAIL_COUNT);
    // A TrailLength of 1 over 5 segments gives a dt of 0.2: the passes run at m_time - 0.2, m_time
    // - 0.4 and so on, and fewer passes keep that spacing.
    const float dt = TrailLength / static_cast<float>(count);
    const int32_t passes = TakeTrailPasses(count);
    int32_t made = 0;
    bool taking = true;
    float t = m_time;
    // Starting from the current transform and phase makes the first segment run from now to one
    // step back.
    Matrix4f previous_matrix = mesh->GetWorldTransform();
    FindOffsetControllers(*mesh);
    float previous_phase = t * PhaseSpeed + PhaseShift;
    float previous_amplitude = Amplitude;
    // made also counts the pass in which the sink refused, since the loop's increment runs before
    // the test.
    for (int32_t i = 0; i < passes && taking; ++i, ++made) {
      t -= dt;
      UpdateWorldAt(*mesh, t);
      const Matrix4f current_matrix = mesh->GetWorldTransform();
      for (Controller* controller : m_offset_controllers) {
        // Running these at t gives Amplitude and the phase terms their values at that earlier time
        // before they are read below.
        if (controller) controller->Update(t);
      }
      const float current_phase = t * PhaseSpeed + PhaseShift;
      const float current_amplitude = Amplitude;
      const Vector3f previous_offset =
          ComputeOffset(OffsetType, previous_phase, previous_amplitude);
      const Vector3f current_offset = ComputeOffset(OffsetType, current_phase, current_amplitude);
      // Alpha fades with age: for 5 segments it goes from 1.0 for the newest down to 0.2 for the
      // oldest.
      const float alpha = 1.0f - static_cast<float>(i) / static_cast<float>(count);
      for (int32_t e = 0; e < GetEmitterCount() && taking; ++e) {
        // Each end uses its own time's matrix and offset, but the vertex position as of this pass.
        const Vector3f p = EmitterPosition(*mesh, e);
        const Vector3f from =
            Matrix4f::TransformPoint(previous_matrix, Vector3f::Add(p, previous_offset));
        const Vector3f to =
            Matrix4f::TransformPoint(current_matrix, Vector3f::Add(p, current_offset));
        // A refusal ends both loops.
        taking = sink({from, to, alpha});
      }
      previous_phase = current_phase;
      previous_amplitude = current_amplitude;
      previous_matrix = current_matrix;
    }
    // Steps for passes that never ran go back to the budget.
    FrameBudgetC::give_back(FrameBudgetC::STEPS, passes - made);
    // Back at the frame's own time for whatever is drawn after the trail.
    UpdateWorldAt(*mesh, m_time);
    // Puts the offset parameters back at their frame values before the pause ends and switches the
    // accumulating controllers on again.
    for (Controller* controller : m_offset_controllers) {
      if (controller) controller->Update(m_time);
    }
  }
  m_sampling = 0;
}

void EffectBillboardWithTrail::DrawTrails() {
  if (TrailCount < 1 || !EffectFamily::TargetAs<TriMesh>(*this)) return;
  glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_LINE_BIT);
  float modelview[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  const Vector3f normal = ViewNormal(modelview);
  // The matrix below the target's on the stack is the view alone: the lines are given in
  // world coordinates. Without one the stack is left as it is rather than underflowed.
  glMatrixMode(GL_MODELVIEW);
  GLint depth = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
  // Popping and then pushing keeps the depth and leaves a copy of the matrix below on top;
  // glLoadMatrixf further down puts the target's matrix back.
  if (depth > 1) {
    glPopMatrix();
    glPushMatrix();
  }
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glDisable(GL_TEXTURE_2D);
  glLineWidth(LineWidth);
  // Each segment weighs its length on screen at the line width in effect; the trail ends at the
  // first one that does not fit.
  FillRunC run;
  glBegin(GL_LINES);
  glNormal3f(normal.X, normal.Y, normal.Z);
  SampleTrail([&](const Segment& segment) {
    // The first segment that does not fit ends the trail, so the older segments are the ones
    // dropped.
    if (!run.fits_by([&](const FillWeigherC& weigher) {
          return weigher.segment_of(segment.From, segment.To);
        })) {
      return false;
    }
    // Only alpha varies per segment; the colour takes effect through the colour material set
    // above.
    glColor4f(Colour.R, Colour.G, Colour.B, segment.Alpha);
    glVertex3f(segment.From.X, segment.From.Y, segment.From.Z);
    glVertex3f(segment.To.X, segment.To.Y, segment.To.Z);
    return true;
  });
  glEnd();
  glLoadMatrixf(modelview);
  // Restores the enable, lighting and line state saved at the top, including colour material,
  // texturing and line width.
  glPopAttrib();
}

bool EffectBillboardWithTrail::Draw() {
  float modelview[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  Fill(modelview);
  // Trails go first, so they take from the frame's primitives before the quads do.
  DrawTrails();
  // m_allocated is false before the first build and after a refused memory take; then no quads are
  // drawn.
  if (m_allocated) DrawInterleavedQuads(m_quads, TakeQuads(FillWeigherC::current()));
  return true;
}

}  // namespace zel
