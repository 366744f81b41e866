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
#include "engine/scene/effect_budget.h"
#include "engine/scene/node.h"
#include "plugins/scene/ulk_scene_importer.h"
#include "tests/scene_plugin/budget_scene_fixture.h"
#include "tests/scene_plugin/ulk_player_fixture.h"
#include "tests/scene_plugin/ulk_scene_fixture.h"

using namespace ulk_player_fixture;

namespace {

class BudgetDocumentsGlTest : public PlayerLayerTest {};

// What a frame of each document takes, worked out from its effects:
// - the nested gloss nodes: 255 node draws (a step each); 256 draws of a 32,000-flare stream
//   (32 primitives a flare), one whole and part of the second, fill the frame's primitives;
// - the four chains: 4 x 255 node draws; one displacement's 81,920 faces whole and part of the
//   second;
// - one displacement at its cell cap: its 81,920 faces (8 primitives each) whole;
// - eight displacements listed on one mesh: the first whole and part of the second;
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
//   150: 6,990 of its 32,000 flares fill the frame's primitives.
struct BudgetRow {
  const char* name;
  // At the first frame and the next; -1: some, not worked out here.
  int64_t primitives[2];
  int64_t steps[2];
  int64_t grids;  // metaball grids laid out
};

constexpr int64_t kAll = zel::EffectBudget::FRAME_PRIMITIVES;
const BudgetRow kBudgetRows[] = {
    {"budget_nested_gloss_stream", {kAll, kAll}, {255, 255}, 0},
    {"budget_gloss_chains_displacement", {kAll, kAll}, {4 * 255, 4 * 255}, 0},
    {"budget_displacement", {81920 * 8, 81920 * 8}, {0, 0}, 0},
    {"budget_listed_displacements", {kAll, kAll}, {0, 0}, 0},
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
    {"budget_view_filling_stream", {6990 * 150, 6990 * 150}, {0, 0}, 0}};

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
  const int64_t bytes_before = zel::EffectBudget::Used(zel::EffectBudget::BYTES);
  for (size_t k = 0; k < budget_scenes::kinds().size(); ++k) {
    const budget_scenes::Kind& kind = budget_scenes::kinds()[k];
    const BudgetRow& row = kBudgetRows[k];
    SCOPED_TRACE(kind.name);
    ASSERT_EQ(std::string(kind.name), row.name);
    {
      zel::Pointer<zel::Node> root = kind.build();
      // A few stored kilobytes.
      EXPECT_LT(ulk_fixture::scene_body(root.Get()).size(), 16u * 1024u);
      close();
      open(square_document(root.Get(), LayerSetup{}, kBackground, 4096));
    }
    ASSERT_NE(importer(), nullptr);
    ASSERT_TRUE(importer()->GetRoot());
    // The effect memory of the document before went with it.
    EXPECT_EQ(zel::EffectBudget::Used(zel::EffectBudget::BYTES), bytes_before);
    for (int frame = 0; frame < 2; ++frame) {
      SCOPED_TRACE(frame);
      draw(frame * 1024);
      const int64_t primitives = zel::EffectBudget::Used(zel::EffectBudget::PRIMITIVES);
      EXPECT_LE(primitives, zel::EffectBudget::FRAME_PRIMITIVES);
      if (row.primitives[frame] >= 0) {
        EXPECT_EQ(primitives, row.primitives[frame]);
      } else {
        EXPECT_GT(primitives, 0);
      }
      EXPECT_EQ(zel::EffectBudget::Used(zel::EffectBudget::STEPS), row.steps[frame]);
      EXPECT_LE(zel::EffectBudget::Used(zel::EffectBudget::STEPS), zel::EffectBudget::FRAME_STEPS);
      EXPECT_LE(zel::EffectBudget::Used(zel::EffectBudget::BYTES),
                zel::EffectBudget::DOCUMENT_BYTES);
    }
    zel::Pointer<zel::Spatial> square = importer()->GetRoot()->GetChild(1);
    ASSERT_TRUE(square);
    EXPECT_EQ(BudgetGridsLaidOut(*square), row.grids);
  }
  close();
}

}  // namespace
