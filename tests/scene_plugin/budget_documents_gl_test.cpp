// Documents whose effects each keep to their own caps but multiply through nested effect
// nodes or add up through lists, stored as the save code stores them and played as the player
// plays them: each is a few kilobytes, and a frame of it keeps to the frame's budget of
// primitives and steps and the document's budget of effect memory, drawing what fits.

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>

#include "engine/effects/effect_metaballs.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/node.h"
#include "plugins/image/image_plugin_descs.h"
#include "plugins/image/render_state_effect.h"
#include "plugins/image/state_param_group.h"
#include "plugins/scene/ulk_scene_importer.h"
#include "runtime/document_memory.h"
#include "runtime/float_param.h"
#include "runtime/frame_budget.h"
#include "runtime/int_param.h"
#include "runtime/param_group.h"
#include "runtime/vector2.h"
#include "tests/scene_plugin/budget_scene_fixture.h"
#include "tests/scene_plugin/fill_scene_fixture.h"
#include "tests/scene_plugin/kept_document_fixture.h"
#include "tests/scene_plugin/ulk_player_fixture.h"
#include "tests/scene_plugin/ulk_scene_fixture.h"

using namespace ulk_player_fixture;

namespace {

class BudgetDocumentsGlTest : public PlayerLayerTest {
 protected:
  void SetUp() override {
    PlayerLayerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_player.register_class(RenderStateDesc());
  }
};

// What a frame of each document takes, worked out from its effects:
// - the nested gloss nodes: 255 node draws (a step each); 256 draws of a 32,000-flare stream
//   (32 primitives a flare), one whole and part of the second, fill the frame's primitives;
// - the four chains: 4 x 255 node draws; one displacement's 81,920 faces whole and the 9,830
//   boxes of five faces that fit of the second, 16 primitives left;
// - one displacement at its cell cap: its 81,920 faces (8 primitives each) whole;
// - eight displacements listed on one mesh: the first whole and 9,830 boxes of the second;
// - the 30 streams: one whole and part of the second;
// - the IK controller: 1,000 joints x (1,000 goals + 1,000 joints) a pass, two passes fit in
//   its 2^22 steps;
// - the metaballs: two 128^3 grids fit in the memory; their layouts (129^3 points and 128^3
//   cells each) and the field of one (129^3 points x 5 for four balls, + 128^3 cells) take the
//   first frame, the field of the second does not fit in it; from the next frame on both
//   fields fit;
// - the thin metaballs: no grid of 4 x (2^21 + 1) points is allocated (past the points' cap
//   and the memory);
// - the curve field: its 2^22 samples (at the first frame; the curves are sampled again only
//   when their range changes), and its first 1,048,576 segments of 64 x 65,535;
// - the metaball field at its cell cap with all eight balls: laid out and computed in its first
//   frame (129^3 points + 128^3 cells, then 129^3 points x 9 + 128^3 cells), computed again
//   in the next;
// - the view-filling stream: each flare covers the 160 x 120 view, 19,200 pixels, and weighs
//   150: 6,990 of its 32,000 flares fill the frame's primitives;
// - the long fragment programs: the square's first draw is whole; each triangle of a model
//   effect's draws fills half the view, 9,600 pixels (75), each pixel weighing 251 under the
//   1,000 instructions, 751 under 3,000: 55 or 18 of them fit.
struct BudgetRow {
  const char* name;
  // At the first frame and the next; -1: some, not worked out here.
  int64_t primitives[2];
  int64_t steps[2];
  int64_t grids;  // metaball grids laid out
  // What its scene takes stored at most: a few kilobytes, or the text of its long programs.
  size_t most_bytes = 16 * 1024;
};

constexpr int64_t kAll = FrameBudgetC::FRAME_PRIMITIVES;
constexpr int64_t kBoxes = 81920 * 8 + 9830 * 5 * 8;
const BudgetRow kBudgetRows[] = {
    {"budget_nested_gloss_stream", {kAll, kAll}, {255, 255}, 0},
    {"budget_gloss_chains_displacement", {kBoxes, kBoxes}, {4 * 255, 4 * 255}, 0},
    {"budget_displacement", {81920 * 8, 81920 * 8}, {0, 0}, 0},
    {"budget_listed_displacements", {kBoxes, kBoxes}, {0, 0}, 0},
    {"budget_streams", {kAll, kAll}, {0, 0}, 0},
    {"budget_ik_listed", {0, 0}, {2 * 1000 * 2000, 2 * 1000 * 2000}, 0},
    {"budget_metaballs",
     {-1, -1},
     {2 * (129 * 129 * 129 + 128 * 128 * 128) + int64_t{129 * 129 * 129} * 5 + 128 * 128 * 128,
      2 * (int64_t{129 * 129 * 129} * 5 + 128 * 128 * 128)},
     2},
    {"budget_thin_metaballs", {0, 0}, {0, 0}, 0},
    {"budget_curve_field", {kAll, kAll}, {int64_t{1} << 22, 0}, 0},
    {"budget_full_metaballs",
     {-1, -1},
     {int64_t{129 * 129 * 129} * 10 + 2 * 128 * 128 * 128,
      int64_t{129 * 129 * 129} * 9 + 128 * 128 * 128},
     1},
    {"budget_view_filling_stream", {6990 * 150, 6990 * 150}, {0, 0}, 0},
    {"budget_fragment_program_1000", {-1, -1}, {0, 0}, 0, 48 * 1024},
    {"budget_fragment_program_3000", {-1, -1}, {0, 0}, 0, 112 * 1024}};

int64_t BudgetGridsLaidOut(zel::Spatial& mesh) {
  int64_t grids = 0;
  for (zel::EffectState* e = mesh.GetEffectStates(); e != nullptr; e = e->GetNext()) {
    auto* balls =
        static_cast<zel::EffectMetaballs*>(zel::Object::CastTo(e, zel::EffectMetaballs::TYPE));
    if (balls != nullptr && balls->IsGridValid()) ++grids;
  }
  return grids;
}

TEST_F(BudgetDocumentsGlTest, EachFrameKeepsToTheBudgetAndDrawsWhatFits) {
  ASSERT_EQ(budget_scenes::kinds().size(), std::size(kBudgetRows));
  // The rows count what fits in 256 MB; the rest of the document's memory is held as a
  // document's pictures would hold it.
  DocumentMemoryC::HoldC pictures;
  ASSERT_TRUE(pictures.take(DocumentMemoryC::get_left() - (int64_t{1} << 28)));
  const int64_t bytes_before = DocumentMemoryC::get_used();
  for (size_t k = 0; k < budget_scenes::kinds().size(); ++k) {
    const budget_scenes::Kind& kind = budget_scenes::kinds()[k];
    const BudgetRow& row = kBudgetRows[k];
    SCOPED_TRACE(kind.name);
    ASSERT_EQ(std::string(kind.name), row.name);
    {
      zel::Pointer<zel::Node> root = kind.build();
      EXPECT_LT(ulk_fixture::scene_body(root.Get()).size(), row.most_bytes);
      close();
      auto document = [&](const LayerSetup& layer, int ticks) {
        return square_document(root.Get(), layer, kBackground, ticks);
      };
      keep_document(kind.name, document);
      open(document(LayerSetup{}, 4096));
    }
    ASSERT_NE(importer(), nullptr);
    ASSERT_TRUE(importer()->GetRoot());
    // The effect memory of the document before went with it.
    EXPECT_EQ(DocumentMemoryC::get_used(), bytes_before);
    for (int frame = 0; frame < 2; ++frame) {
      SCOPED_TRACE(frame);
      draw(frame * 1024);
      const int64_t primitives = FrameBudgetC::get_used(FrameBudgetC::PRIMITIVES);
      EXPECT_LE(primitives, FrameBudgetC::FRAME_PRIMITIVES);
      if (row.primitives[frame] >= 0) {
        EXPECT_EQ(primitives, row.primitives[frame]);
      } else {
        EXPECT_GT(primitives, 0);
      }
      EXPECT_EQ(FrameBudgetC::get_used(FrameBudgetC::STEPS), row.steps[frame]);
      EXPECT_LE(FrameBudgetC::get_used(FrameBudgetC::STEPS), FrameBudgetC::FRAME_STEPS);
      EXPECT_LE(DocumentMemoryC::get_used(),
                DocumentMemoryC::LIMIT);
    }
    zel::Pointer<zel::Spatial> square = importer()->GetRoot()->GetChild(1);
    ASSERT_TRUE(square);
    EXPECT_EQ(BudgetGridsLaidOut(*square), row.grids);
  }
  close();
}

// A Render State layer setting points of 255 px: "Set State" with its "Point State" of size
// 255, within 1 and 255 px, not attenuated.
RenderStateEffect* PointsOf255Pixels() {
  auto* state = new RenderStateEffect();
  StateParamGroup* commands = state->get_commands_group();
  static_cast<IntParamC*>(commands->get_parameter(0))->set_val(0, RenderStateEffect::COMMAND_SET);
  // Toggle 12 is the "Point State".
  static_cast<IntParamC*>(commands->find_parameter(12))->set_val(0, 1);
  ParamGroupC* points = state->get_param_group(1);
  const float values[] = {255.0f, 1.0f, 255.0f, 1.0f, 0.0f, 0.0f, 1.0f};
  for (int i = 0; i < static_cast<int>(std::size(values)); ++i) {
    static_cast<FloatParamC*>(points->get_parameter(i))->set_val(0, values[i]);
  }
  return state;
}

// What a frame of each document of few primitives filling much of the view takes, worked out
// for the 160 x 120 layer; a primitive weighs one for every 128 px it fills, at least 1 for a
// line segment or a point and 8 for a face. The player frame's own clear of the window takes
// its 19,200 px first (150), leaving 1,048,426:
// - the wide curves: each curve's segments of about 80, 1 and 80 px at width 255 weigh 161, 2
//   and 159, 322 a curve; 3,255 curves fill the frame but 316, where the next curve's first
//   two segments (163) fit. Its 262,144 x 4 samples are computed in the first frame;
// - the thin curves: weighed as lines 6 px wide, a thin line's least width for its weight,
//   each curve's segments weigh 4 (480 px), 1 and 4: 116,491 curves of 9 fill the frame but 7,
//   which hold the next curve's first two segments;
// - the grid points: 65,025 px each, 509; 2,059 of them, 467 left. The grid of 1,048,383
//   points and 1,015,808 cells is laid out in the first frame, its field of no ball computed
//   in each;
// - the displacements: a box's front and back faces weigh the view's 19,200 px, 150 each, its
//   three other faces the least: 324 a box, 3,235 boxes fill the frame but 286 (25
//   displacements of 1 x 128 boxes and 35 boxes of the 26th);
// - the metaballs: their 300 x 16 squares across the view each as triangles of 7,200 px (57)
//   and 12,000 px (94), whole. Each grid of 516 points and 128 cells is laid out in the first
//   frame and its field of eight balls computed in each (516 x 9 + 128);
// - the shared triangles: the first mesh's 2,000 are stored geometry, drawn whole; the next
//   three take 2,000 x 150 each, the fifth the 989 that fit in the 148,426 left, the others
//   nothing;
// - the scaled specks: under the vertex program every speck that is counted weighs the whole
//   view, 150, though its stored corners cover under a pixel. Of the 10 or 70 meshes the first
//   draws its 2,000 whole as stored geometry, and the frame then holds what it holds of the
//   shared triangles: 3 x 2,000 and 989 of them;
// - the 2,000 effects on 70 specks: the first effect's draw is the stored geometry, whole; the
//   next 99 take 70 x 150 each, the 101st the 59 that fit in the 8,926 left, the others
//   nothing.
// Every frame but the metaballs' leaves something out, which is refused.
struct FillRow {
  const char* name;
  bool drawn_after_points_state;
  int64_t primitives[2];
  int64_t steps[2];
  size_t stored_kilobytes;  // at most
  bool refuses;             // primitives, in each frame
};

constexpr int64_t kFrameClear = 150;
constexpr int64_t kSharedTriangles = kFrameClear + 3 * 2000 * 150 + 989 * 150;
const FillRow kFillRows[] = {
    {"fill_curve_field_wide",
     false,
     {kFrameClear + 3255 * 322 + 163, kFrameClear + 3255 * 322 + 163},
     {262144 * 4, 0},
     2,
     true},
    {"fill_curve_field_thin",
     false,
     {kFrameClear + 116491 * 9 + 5, kFrameClear + 116491 * 9 + 5},
     {262144 * 4, 0},
     2,
     true},
    {"fill_grid_points",
     true,
     {kFrameClear + 2059 * 509, kFrameClear + 2059 * 509},
     {2 * (1048383 + 1015808), 1048383 + 1015808},
     2,
     true},
    {"fill_displacements", false, {kFrameClear + 3235 * 324, kFrameClear + 3235 * 324}, {0, 0},
     24, true},
    {"fill_metaballs",
     false,
     {kFrameClear + 300 * 16 * (57 + 94), kFrameClear + 300 * 16 * (57 + 94)},
     {300 * (516 + 128 + 516 * 9 + 128), 300 * (516 * 9 + 128)},
     100,
     false},
    {"fill_shared_triangles", false, {kSharedTriangles, kSharedTriangles}, {0, 0}, 40, true},
    {"fill_scaled_specks_10", false, {kSharedTriangles, kSharedTriangles}, {0, 0}, 32, true},
    {"fill_scaled_specks_70", false, {kSharedTriangles, kSharedTriangles}, {0, 0}, 48, true},
    {"fill_scaled_specks_effects",
     false,
     {kFrameClear + 99 * 70 * 150 + 59 * 150, kFrameClear + 99 * 70 * 150 + 59 * 150},
     {0, 0},
     96,
     true}};

TEST_F(BudgetDocumentsGlTest, FramesOfPrimitivesFillingTheViewDrawWhatFitsOfTheirFill) {
  ASSERT_EQ(fill_scenes::kinds().size(), std::size(kFillRows));
  for (size_t k = 0; k < fill_scenes::kinds().size(); ++k) {
    const fill_scenes::Kind& kind = fill_scenes::kinds()[k];
    const FillRow& row = kFillRows[k];
    SCOPED_TRACE(kind.name);
    ASSERT_EQ(std::string(kind.name), row.name);
    {
      zel::Pointer<zel::Node> root = kind.build();
      EXPECT_LT(ulk_fixture::scene_body(root.Get()).size(), row.stored_kilobytes * 1024u);
      close();
      auto document = [&](const LayerSetup& layer, int ticks) {
        return row.drawn_after_points_state
                   ? square_document_after(root.Get(), PointsOf255Pixels(), layer, kBackground,
                                           ticks)
                   : square_document(root.Get(), layer, kBackground, ticks);
      };
      keep_document(kind.name, document);
      open(document(LayerSetup{}, 4096));
    }
    ASSERT_NE(importer(), nullptr);
    ASSERT_TRUE(importer()->GetRoot());
    for (int frame = 0; frame < 2; ++frame) {
      SCOPED_TRACE(frame);
      const int64_t refusals = FrameBudgetC::get_refusal_count(FrameBudgetC::PRIMITIVES);
      m_player.draw_frame(*m_device, frame * 1024, m_time);
      EXPECT_EQ(FrameBudgetC::get_used(FrameBudgetC::PRIMITIVES), row.primitives[frame]);
      EXPECT_EQ(FrameBudgetC::get_used(FrameBudgetC::STEPS), row.steps[frame]);
      EXPECT_EQ(FrameBudgetC::get_refusal_count(FrameBudgetC::PRIMITIVES) > refusals,
                row.refuses);
    }
  }
  close();
}

}  // namespace
