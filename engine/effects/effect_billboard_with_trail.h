#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/effects/interleaved_quads.h"
#include "engine/foundation/color_rgb.h"
#include "engine/foundation/vector3f.h"
#include "engine/scene/controller.h"
#include "engine/scene/effect_memory.h"
#include "engine/scene/effect_state.h"
#include "engine/scene/tri_mesh.h"

class FillWeigherC;

namespace zel {

// A camera-facing quad at every emitter of the target mesh (its origin, or each distinct vertex
// position) and behind each a trail of fading lines through where the emitter was in the last
// trail length of seconds. The earlier places come from world-state passes of the whole tree at
// earlier times; those passes leave the accumulating controllers as they were, and the tree is
// put back at the frame's own time before anything else is drawn. Every emitter moves by a
// common animated offset: a circle, a sine along one axis or a random jitter.
class EffectBillboardWithTrail : public EffectState {
 public:
  static const TypeRecord TYPE;

  static constexpr int32_t FIRST_OFFSET_KEY = 10249;
  static constexpr int32_t OFFSET_KEY_COUNT = 3;
  // Longer trails are sampled with this many segments: each costs a pass over the whole tree.
  static constexpr int32_t MAX_TRAIL_COUNT = 1000;

  // One trail segment of one emitter, in world coordinates.
  struct Segment {
    Vector3f From;
    Vector3f To;
    float Alpha = 1.0f;
  };
  // Takes a segment; false when it takes no more.
  using SegmentSink = std::function<bool(const Segment&)>;

  EffectBillboardWithTrail();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~EffectBillboardWithTrail() override;

 public:
  int32_t GetEffectType() override;
  // Ignored while the trail is sampled; otherwise runs the effect's controllers and keeps the
  // time. True.
  bool Update(float time) override;
  // The trail, then the quads, as far as the frame's primitives hold them: a segment weighs its
  // length on screen times the line width, a quad what it fills; true.
  bool Draw() override;

  // The emitter offset of the type (0 to 13, others none) at the phase in radians; reseeds the
  // shared generator with the truncated phase, whatever the type.
  static Vector3f ComputeOffset(int32_t offset_type, float phase, float amplitude);

  // With a mesh target: rebuilds the emitters when the mode changed since the last build, then
  // writes the quads for the view of the column-major modelview and the current time. False
  // (nothing changed) without a mesh target.
  bool Fill(const float modelview[16]);
  // Samples the trail behind every emitter of the last fill, newest segment first, and hands
  // each segment over while the sink takes it; nothing for a trail count below 1 or without a
  // mesh target. Past the frame's effect budget the trail is shorter: fewer passes, each one as
  // far back as before. The tree is back at the time of the last update afterwards, its
  // accumulating controllers untouched.
  void SampleTrail(const SegmentSink& sink);
  // Of the quads of the last fill, the first ones the frame's budget takes, each weighed by what
  // it fills of the screen as `weigher` weighs it: how many.
  size_t TakeQuads(const FillWeigherC& weigher) const;

  // 4 vertices per emitter; empty before the first build.
  const std::vector<InterleavedVertex>& GetQuads() const { return m_quads; }
  bool HasQuads() const { return m_allocated; }
  int32_t GetEmitterCount() const { return static_cast<int32_t>(m_emitters.size()); }
  float GetTime() const { return m_time; }
  bool IsSampling() const { return m_sampling != 0; }

  template <class Fields>
  void StreamFields(Fields& fields);

  static bool RegisterStreamFactory();

  int32_t EmitterMode = 0;              // key 10240: 0 origin, 1 distinct vertex positions
  float SizeX = 5.0f;                   // key 10241
  float SizeY = 5.0f;                   // key 10242
  float Rotation = 0.0f;                // key 10243, degrees
  ColorRGB Colour{1.0f, 1.0f, 1.0f};    // key 10244, of the trail lines
  float LineWidth = 1.0f;               // key 10245
  int32_t TrailCount = 5;               // key 10246, segments per emitter
  float TrailLength = 1.0f;             // key 10247, seconds
  int32_t OffsetType = 0;               // key 10248
  float PhaseShift = 0.0f;              // key 10249
  float PhaseSpeed = 1.0f;              // key 10250, per second
  float Amplitude = 10.0f;              // key 10251

 private:
  // The vertex an emitter stands on; the origin emitter has none.
  static constexpr int32_t ORIGIN = -1;

  void CollectEmitters(const TriMesh& mesh);
  void AllocateQuads();
  void FindOffsetControllers(TriMesh& mesh);
  // The emitter's position in the mesh's current vertex data; the origin when its vertex is no
  // longer held.
  Vector3f EmitterPosition(const TriMesh& mesh, int32_t emitter) const;
  void DrawTrails();
  // Of `count` passes, those the frame's budget takes: a step each, and no more than the
  // frame's primitives hold at a segment of the least weight per emitter.
  int32_t TakeTrailPasses(int32_t count) const;

  int32_t m_built_mode = -1;
  bool m_allocated = false;
  std::vector<int32_t> m_emitters;
  std::vector<InterleavedVertex> m_quads;
  float m_time = 0.0f;
  uint8_t m_sampling = 0;
  // The emitters and quads, in the document's effect memory.
  EffectMemory m_memory;
  // Found again at every fill and trail, used only within it; not held.
  Controller* m_offset_controllers[OFFSET_KEY_COUNT] = {nullptr, nullptr, nullptr};
};

namespace {
[[maybe_unused]] const bool g_effect_billboard_with_trail_registered =
    EffectBillboardWithTrail::RegisterStreamFactory();
}  // namespace

}  // namespace zel
