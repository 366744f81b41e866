// Effects of one frame share one budget of primitives and steps, and the effects of one
// document one budget of memory: the budget's own counts (frame counts start afresh with each
// outermost frame and apply only inside one; memory is held by owners that give it back), then
// documents of the kinds that each keep to their own caps but add up past any sensible frame,
// built from the engine's classes and counted.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/effects/effect_billboard_with_trail.h"
#include "engine/effects/effect_metaballs.h"
#include "engine/effects/effect_stream.h"
#include "engine/effects/effect_tcb_curve_field.h"
#include "engine/effects/view_axes.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/effect_memory.h"
#include "engine/scene/node.h"
#include "runtime/document_memory.h"
#include "runtime/fill_weigher.h"
#include "runtime/frame_budget.h"
#include "tests/effects/point_mesh.h"

using namespace zel;

namespace {

constexpr float kBudgetIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// A view of 16 x 16 pixels: no flare fills more of it than a small quad's weight covers.
const FillWeigherC kBudgetSmallView(ScreenFillC(kBudgetIdentity, kBudgetIdentity, 16, 16));

// A stream at its caps: 16 full threads of 2,000 flares.
Pointer<EffectStream> BudgetFullStream(Node& target) {
  Pointer<EffectStream> stream = new EffectStream();
  stream->SetTarget(&target);
  stream->ThreadCount = EffectStream::MAX_THREADS;
  stream->FlareCount = 1000000;
  return stream;
}

int64_t BudgetFlaresOf(EffectStream& stream) {
  int64_t flares = 0;
  stream.GenerateFlares(ViewAxes::FromModelview(kBudgetIdentity), kBudgetSmallView,
                        ColorRGB{1.0f, 1.0f, 1.0f},
                        [&](const EffectStream::Flare&) { ++flares; });
  return flares;
}

// A metaball effect whose grid is allocated for `mx` x `my` x `mz` cells and laid out small,
// so that the test touches little of what it allocates.
Pointer<EffectMetaballs> BudgetMetaballs(int32_t mx, int32_t my, int32_t mz) {
  Pointer<EffectMetaballs> effect = new EffectMetaballs();
  effect->MaxResolution[0] = mx;
  effect->MaxResolution[1] = my;
  effect->MaxResolution[2] = mz;
  for (int32_t& r : effect->Resolution) r = 1;
  return effect;
}

}  // namespace

namespace {

TEST(EffectBudgetTest, TakesWhatIsLeftAndNoMore) {
  struct Row {
    FrameBudgetC::KindE kind;
    int64_t limit;
  };
  const Row rows[] = {{FrameBudgetC::PRIMITIVES, FrameBudgetC::FRAME_PRIMITIVES},
                      {FrameBudgetC::STEPS, FrameBudgetC::FRAME_STEPS}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    EXPECT_EQ(FrameBudgetC::get_limit(row.kind), row.limit);
    // Outside a frame nothing is counted or refused.
    EXPECT_FALSE(FrameBudgetC::in_frame());
    EXPECT_EQ(FrameBudgetC::take(row.kind, 3 * row.limit), 3 * row.limit);
    EXPECT_TRUE(FrameBudgetC::take_all(row.kind, 3 * row.limit));
    {
      FrameBudgetC::FrameC frame;
      EXPECT_EQ(FrameBudgetC::get_used(row.kind), 0);
      EXPECT_EQ(FrameBudgetC::take(row.kind, row.limit - 10), row.limit - 10);
      const int64_t refusals = FrameBudgetC::get_refusal_count(row.kind);
      EXPECT_FALSE(FrameBudgetC::take_all(row.kind, 11));
      EXPECT_EQ(FrameBudgetC::get_refusal_count(row.kind), refusals + 1);
      EXPECT_EQ(FrameBudgetC::get_left(row.kind), 10);
      {
        // A frame inside another shares its counts.
        FrameBudgetC::FrameC inner;
        EXPECT_EQ(FrameBudgetC::take(row.kind, 25), 10);
      }
      EXPECT_EQ(FrameBudgetC::take(row.kind, 1), 0);
      FrameBudgetC::give_back(row.kind, 4);
      EXPECT_EQ(FrameBudgetC::take(row.kind, 5), 4);
      EXPECT_EQ(FrameBudgetC::get_used(row.kind), row.limit);
      EXPECT_EQ(FrameBudgetC::take(row.kind, -5), 0);
      EXPECT_TRUE(FrameBudgetC::take_all(row.kind, 0));
    }
    FrameBudgetC::FrameC next;
    EXPECT_EQ(FrameBudgetC::get_used(row.kind), 0);
    EXPECT_EQ(FrameBudgetC::get_left(row.kind), row.limit);
  }
}

TEST(EffectBudgetTest, MemoryIsHeldUntilItsOwnerLetsGo) {
  const int64_t before = DocumentMemoryC::get_used();
  {
    EffectMemory a;
    EXPECT_TRUE(a.Take(1000));
    EXPECT_EQ(a.Held(), 1000);
    // Taking again gives back the old amount first.
    EXPECT_TRUE(a.Take(300));
    EXPECT_EQ(DocumentMemoryC::get_used(), before + 300);
    EffectMemory b;
    // The count holds outside frames too; a refusal leaves nothing held.
    EXPECT_FALSE(b.Take(DocumentMemoryC::LIMIT - before));
    EXPECT_EQ(b.Held(), 0);
    EXPECT_TRUE(b.Take(DocumentMemoryC::LIMIT - before - 300));
    EXPECT_EQ(DocumentMemoryC::get_left(), 0);
    EXPECT_FALSE(a.Take(301));
    EXPECT_EQ(a.Held(), 0);
    EXPECT_TRUE(a.Take(300));
    b.Release();
    EXPECT_EQ(DocumentMemoryC::get_used(), before + 300);
  }
  EXPECT_EQ(DocumentMemoryC::get_used(), before);
}

}  // namespace

TEST(EffectBudgetTest, StreamsOfOneFrameShareItsPrimitives) {
  constexpr int64_t kFull = int64_t{EffectStream::MAX_THREADS} * EffectStream::MAX_FLARES;
  Pointer<Node> node = new Node();
  std::vector<Pointer<EffectStream>> streams;
  for (int i = 0; i < 30; ++i) streams.push_back(BudgetFullStream(*node));
  // 1,048,576 primitives, 32 a flare: one whole stream of 32,000 (1,024,000), then 768
  // flares, then none.
  const int64_t refusals = FrameBudgetC::get_refusal_count(FrameBudgetC::PRIMITIVES);
  std::vector<int64_t> drawn;
  {
    FrameBudgetC::FrameC frame;
    for (Pointer<EffectStream>& stream : streams) drawn.push_back(BudgetFlaresOf(*stream));
    EXPECT_EQ(FrameBudgetC::get_used(FrameBudgetC::PRIMITIVES), FrameBudgetC::FRAME_PRIMITIVES);
  }
  ASSERT_EQ(drawn.size(), 30u);
  EXPECT_EQ(drawn[0], kFull);
  EXPECT_EQ(drawn[1], FrameBudgetC::FRAME_PRIMITIVES / FillWeigherC::QUAD_WEIGHT - kFull);
  EXPECT_EQ(drawn[1], 768);
  for (size_t i = 2; i < 30; ++i) EXPECT_EQ(drawn[i], 0) << i;
  EXPECT_GT(FrameBudgetC::get_refusal_count(FrameBudgetC::PRIMITIVES), refusals);

  // The next frame starts afresh, and outside a frame nothing is counted.
  {
    FrameBudgetC::FrameC frame;
    EXPECT_EQ(BudgetFlaresOf(*streams[0]), kFull);
    EXPECT_EQ(FrameBudgetC::get_used(FrameBudgetC::PRIMITIVES), 1024000);
  }
  EXPECT_EQ(BudgetFlaresOf(*streams[29]), kFull);
}

TEST(EffectBudgetTest, FlaresPastTheBudgetAreTheLastOnesNotOthers) {
  // What is drawn of a stream the budget cuts short is the start of its full draw, and the
  // first flare that does not fit ends it: no thread goes on to ask for more.
  Pointer<Node> node = new Node();
  Pointer<EffectStream> stream = BudgetFullStream(*node);
  std::vector<float> whole;
  stream->GenerateFlares(ViewAxes::FromModelview(kBudgetIdentity), kBudgetSmallView,
                         ColorRGB{1.0f, 1.0f, 1.0f},
                         [&](const EffectStream::Flare& f) { whole.push_back(f.Corners[0].Z); });
  // Outside a frame the whole draw, so that the cut one below is compared within it.
  ASSERT_EQ(whole.size(), size_t{EffectStream::MAX_THREADS} * EffectStream::MAX_FLARES);
  FrameBudgetC::FrameC frame;
  // 80,002 primitives left: 2,500 flares of 32, and two left over.
  ASSERT_EQ(FrameBudgetC::take(FrameBudgetC::PRIMITIVES, FrameBudgetC::FRAME_PRIMITIVES - 80002),
            FrameBudgetC::FRAME_PRIMITIVES - 80002);
  const int64_t refusals = FrameBudgetC::get_refusal_count(FrameBudgetC::PRIMITIVES);
  std::vector<float> cut;
  stream->GenerateFlares(ViewAxes::FromModelview(kBudgetIdentity), kBudgetSmallView,
                         ColorRGB{1.0f, 1.0f, 1.0f},
                         [&](const EffectStream::Flare& f) { cut.push_back(f.Corners[0].Z); });
  ASSERT_EQ(cut.size(), 2500u);
  EXPECT_TRUE(std::equal(cut.begin(), cut.end(), whole.begin()));
  EXPECT_EQ(FrameBudgetC::get_left(FrameBudgetC::PRIMITIVES), 2);
  EXPECT_EQ(FrameBudgetC::get_refusal_count(FrameBudgetC::PRIMITIVES), refusals + 1);
}

TEST(EffectBudgetTest, MetaballGridsShareTheDocumentsMemoryByTheirPoints) {
  // The document's pictures and Scene to Image buffers take from the same memory: with all of
  // it but 256 MB held by them, the grids have 256 MB.
  DocumentMemoryC::HoldC others;
  ASSERT_TRUE(others.take(DocumentMemoryC::get_left() - (int64_t{1} << 28)));
  const int64_t before = DocumentMemoryC::get_used();
  struct Row {
    int32_t mx, my, mz;
    int count;
    int fitting;
  };
  // 128^3 cells: 129^3 points of 28 bytes and 128^3 cells of 32, 127.2 MB a grid, two in
  // 256 MB; 256 x 256 x 32, as many cells and 2,179,617 points, 128.1 MB: two as well.
  // 2^19 x 1 x 1: a quarter as many cells, but 4 x (2^19 + 1) points, 75.5 MB: three. 64^3:
  // 16.1 MB, sixteen. Past the points' cap none, though one would fit in the memory:
  // 1024 x 1024 x 2 (at the cells' cap, 3,151,875 points) and 2^20 x 1 x 1; 2^21 x 1 x 1 (302
  // MB) fits in neither.
  const Row rows[] = {{128, 128, 128, 16, 2},  {256, 256, 32, 3, 2},  {1 << 19, 1, 1, 8, 3},
                      {64, 64, 64, 16, 16},    {1024, 1024, 2, 2, 0}, {1 << 20, 1, 1, 8, 0},
                      {1 << 21, 1, 1, 8, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mx);
    const int64_t grid_bytes = (int64_t{row.mx} + 1) * (row.my + 1) * (row.mz + 1) * 28 +
                               int64_t{row.mx} * row.my * row.mz * 32;
    std::vector<Pointer<EffectMetaballs>> effects;
    int valid = 0;
    for (int i = 0; i < row.count; ++i) {
      effects.push_back(BudgetMetaballs(row.mx, row.my, row.mz));
      effects.back()->Update(0.0f);
      if (effects.back()->IsGridValid()) {
        ++valid;
        EXPECT_EQ(effects.back()->GetGrid().GetHeldBytes(), grid_bytes);
      }
    }
    EXPECT_EQ(valid, row.fitting);
    EXPECT_EQ(DocumentMemoryC::get_used() - before, grid_bytes * row.fitting);
    EXPECT_LE(DocumentMemoryC::get_used(), DocumentMemoryC::LIMIT);
    // A grid let go of gives its memory back to the next one.
    if (row.fitting > 0 && row.fitting < row.count) {
      for (Pointer<EffectMetaballs>& e : effects) {
        if (e->IsGridValid()) {
          e = nullptr;
          break;
        }
      }
      Pointer<EffectMetaballs> again = BudgetMetaballs(row.mx, row.my, row.mz);
      again->Update(0.0f);
      EXPECT_TRUE(again->IsGridValid());
    }
  }
  EXPECT_EQ(DocumentMemoryC::get_used(), before);
}

TEST(EffectBudgetTest, TheMetaballFieldIsComputedWithinTheFramesSteps) {
  // 64^3 cells and all eight balls: 65^3 x 9 + 64^3 = 2,733,769 steps a draw, twelve of them
  // in a frame of 2^25 steps.
  Pointer<EffectMetaballs> effect = BudgetMetaballs(64, 64, 64);
  for (int32_t& r : effect->Resolution) r = 64;
  for (EffectMetaballs::Ball& ball : effect->Balls) ball.Active = 1;
  // Its layout writes 65^3 points and 64^3 cells: with fewer steps left in the frame it
  // waits for the next one.
  EXPECT_EQ(effect->LayoutSteps(), 65 * 65 * 65 + 64 * 64 * 64);
  {
    FrameBudgetC::FrameC frame;
    FrameBudgetC::take(FrameBudgetC::STEPS, FrameBudgetC::FRAME_STEPS - effect->LayoutSteps() + 1);
    effect->Update(0.0f);
    EXPECT_FALSE(effect->IsGridValid());
    EXPECT_TRUE(effect->GetGrid().IsAllocated());
  }
  {
    FrameBudgetC::FrameC frame;
    effect->Update(0.0f);
    EXPECT_TRUE(effect->IsGridValid());
    EXPECT_EQ(FrameBudgetC::get_used(FrameBudgetC::STEPS), effect->LayoutSteps());
    // Laid out once: the next update has nothing to do.
    effect->Update(0.0f);
    EXPECT_EQ(FrameBudgetC::get_used(FrameBudgetC::STEPS), effect->LayoutSteps());
  }
  EXPECT_EQ(effect->DrawSteps(), int64_t{65 * 65 * 65} * 9 + 64 * 64 * 64);
}

TEST(EffectBudgetTest, ACurveFieldAtItsSampleCapIsSampledWithinTheFramesSteps) {
  Pointer<TriMesh> mesh = effects_test::MakePointMesh({{0, 0, 0}, {1, 0, 0}});
  auto field_of = [&](int32_t curves, int32_t samples) {
    Pointer<EffectTCBCurveField> field = new EffectTCBCurveField();
    field->SetTarget(mesh.Get());
    field->Parameters.CurveCount = curves;
    field->Parameters.SampleCount = samples;
    return field;
  };
  // 2^22 samples are 4,194,304 steps; with all but two fields' worth of the frame's steps
  // taken, two fields are sampled and the third waits for the next frame.
  constexpr int64_t kSamples = int64_t{1} << 22;
  std::vector<Pointer<EffectTCBCurveField>> fields;
  for (int i = 0; i < 3; ++i) fields.push_back(field_of(64, 1 << 16));
  const int64_t before = DocumentMemoryC::get_used();
  {
    FrameBudgetC::FrameC frame;
    FrameBudgetC::take(FrameBudgetC::STEPS, FrameBudgetC::FRAME_STEPS - 2 * kSamples);
    for (Pointer<EffectTCBCurveField>& f : fields) ASSERT_TRUE(f->Refresh());
    EXPECT_EQ(FrameBudgetC::get_used(FrameBudgetC::STEPS), FrameBudgetC::FRAME_STEPS);
  }
  EXPECT_TRUE(fields[0]->GetCurveSet().IsSampled());
  EXPECT_TRUE(fields[1]->GetCurveSet().IsSampled());
  EXPECT_FALSE(fields[2]->GetCurveSet().IsSampled());
  // The next frame samples the one that waited, and no other again.
  {
    FrameBudgetC::FrameC frame;
    for (Pointer<EffectTCBCurveField>& f : fields) f->Refresh();
    EXPECT_EQ(FrameBudgetC::get_used(FrameBudgetC::STEPS), kSamples);
  }
  EXPECT_TRUE(fields[2]->GetCurveSet().IsSampled());
  EXPECT_EQ(fields[2]->GetCurveSet().GetSampleRunCount(), 1);
  // Each holds its keys (64 curves x 9 keys x 28 bytes) and its samples (12 bytes each).
  const int64_t held = fields[0]->GetCurveSet().GetHeldBytes();
  EXPECT_GE(held, 64 * 9 * 28 + kSamples * 12);
  EXPECT_EQ(DocumentMemoryC::get_used() - before, 3 * held);
  fields.clear();
  EXPECT_EQ(DocumentMemoryC::get_used(), before);
}

TEST(EffectBudgetTest, TrailsOfOneFrameAreShortenedToItsPrimitives) {
  // 1,000 emitters with trails of 1,000 segments: a million segments and a thousand passes
  // over the tree, which a frame holds whole at a segment's least weight. With 131,072 of its
  // primitives left no more than 131 passes are made; the segments are the sink's to weigh.
  std::vector<Vector3f> positions;
  for (int i = 0; i < 1000; ++i) positions.push_back({static_cast<float>(i), 0.0f, 0.0f});
  Pointer<TriMesh> mesh = effects_test::MakePointMesh(positions);
  Pointer<Node> root = new Node();
  root->SetChild(0, mesh.Get());
  Pointer<EffectBillboardWithTrail> effect = new EffectBillboardWithTrail();
  effect->SetTarget(mesh.Get());
  effect->EmitterMode = 1;
  effect->TrailCount = EffectBillboardWithTrail::MAX_TRAIL_COUNT;
  const int64_t before = DocumentMemoryC::get_used();
  ASSERT_TRUE(effect->Fill(kBudgetIdentity));
  ASSERT_EQ(effect->GetEmitterCount(), 1000);
  EXPECT_EQ(DocumentMemoryC::get_used() - before, 1000 * (4 + 4 * 32));
  std::vector<EffectBillboardWithTrail::Segment> whole;
  effect->SampleTrail([&](const EffectBillboardWithTrail::Segment& s) {
    whole.push_back(s);
    return true;
  });
  ASSERT_EQ(whole.size(), 1000000u);
  {
    FrameBudgetC::FrameC frame;
    size_t segments = 0;
    effect->SampleTrail([&](const EffectBillboardWithTrail::Segment&) {
      ++segments;
      return true;
    });
    EXPECT_EQ(segments, 1000000u);
    EXPECT_EQ(FrameBudgetC::get_used(FrameBudgetC::STEPS), 1000);
    EXPECT_EQ(FrameBudgetC::get_used(FrameBudgetC::PRIMITIVES), 0);
  }
  std::vector<EffectBillboardWithTrail::Segment> cut;
  {
    FrameBudgetC::FrameC frame;
    FrameBudgetC::take(FrameBudgetC::PRIMITIVES, FrameBudgetC::FRAME_PRIMITIVES - 131072);
    const int64_t refusals = FrameBudgetC::get_refusal_count(FrameBudgetC::PRIMITIVES);
    effect->SampleTrail([&](const EffectBillboardWithTrail::Segment& s) {
      cut.push_back(s);
      return true;
    });
    EXPECT_EQ(FrameBudgetC::get_used(FrameBudgetC::STEPS), 131);
    // The trail is noted as cut, and nothing is taken for the pass that was not made.
    EXPECT_EQ(FrameBudgetC::get_refusal_count(FrameBudgetC::PRIMITIVES), refusals + 1);
    EXPECT_EQ(FrameBudgetC::get_left(FrameBudgetC::PRIMITIVES), 131072);
  }
  ASSERT_EQ(cut.size(), 131000u);
  // The newest segments, as far back as before.
  for (size_t i = 0; i < cut.size(); i += 97) {
    EXPECT_EQ(cut[i].From.X, whole[i].From.X);
    EXPECT_EQ(cut[i].To.Y, whole[i].To.Y);
    EXPECT_EQ(cut[i].Alpha, whole[i].Alpha);
  }
  // A sink that stops taking in the fourth pass ends the trail there: the passes not made go
  // back to the frame's steps.
  {
    FrameBudgetC::FrameC frame;
    size_t segments = 0;
    effect->SampleTrail(
        [&](const EffectBillboardWithTrail::Segment&) { return ++segments <= 3500; });
    EXPECT_EQ(segments, 3501u);
    EXPECT_EQ(FrameBudgetC::get_used(FrameBudgetC::STEPS), 4);
  }
  effect = nullptr;
  EXPECT_EQ(DocumentMemoryC::get_used(), before);
}

TEST(EffectBudgetTest, ACurveSetWhoseShapeChangeWasRefusedSamplesItInTheNextFrame) {
  Pointer<TriMesh> mesh = effects_test::MakePointMesh({{0, 0, 0}, {1, 0, 0}});
  Pointer<EffectTCBCurveField> field = new EffectTCBCurveField();
  field->SetTarget(mesh.Get());
  field->Parameters.CurveCount = 4;
  field->Parameters.SampleCount = 100;
  {
    FrameBudgetC::FrameC frame;
    ASSERT_TRUE(field->Refresh());
  }
  ASSERT_TRUE(field->GetCurveSet().IsSampled());
  const Vector3f first = field->GetCurveSet().GetSamples()[0][50];
  // A new seed in a frame with fewer steps left than the 400 samples: built, not sampled.
  field->Parameters.Seed = 7;
  {
    FrameBudgetC::FrameC frame;
    FrameBudgetC::take(FrameBudgetC::STEPS, FrameBudgetC::FRAME_STEPS - 399);
    field->Refresh();
  }
  EXPECT_EQ(field->GetCurveSet().GetBuildCount(), 2);
  EXPECT_FALSE(field->GetCurveSet().IsSampled());
  // The next frame, the range as it was, samples the new curves; the one after has nothing to
  // do.
  for (int frame_count = 0; frame_count < 2; ++frame_count) {
    FrameBudgetC::FrameC frame;
    field->Refresh();
    EXPECT_EQ(FrameBudgetC::get_used(FrameBudgetC::STEPS), frame_count == 0 ? 400 : 0);
  }
  ASSERT_TRUE(field->GetCurveSet().IsSampled());
  EXPECT_EQ(field->GetCurveSet().GetSampleRunCount(), 2);
  const Vector3f again = field->GetCurveSet().GetSamples()[0][50];
  EXPECT_FALSE(again.X == first.X && again.Y == first.Y && again.Z == first.Z);
}
