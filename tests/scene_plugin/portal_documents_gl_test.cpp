// Documents of sibling convex regions that list their portals again and again, stored as the
// save code stores them and played as the player plays them: a frame's region entries are one
// count over every region it draws from outside any region, each portal drawn takes its culling
// work from the frame's steps, and the frame shows what the regions hold.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/scene/convex_region.h"
#include "engine/scene/node.h"
#include "engine/scene/portal.h"
#include "engine/scene/spatial.h"
#include "runtime/frame_budget.h"
#include "tests/scene_plugin/kept_document_fixture.h"
#include "tests/scene_plugin/ulk_player_fixture.h"

using namespace ulk_player_fixture;

namespace {

// The portal: a polygon of 1,497 corners on a circle of radius 4.5 at z = 0, wound
// counter-clockwise as the camera at z = 5 sees it, so that the planes it pushes face inwards.
constexpr int32_t kPortalVertices = 1497;

std::vector<zel::Vector3f> PortalPolygon() {
  std::vector<zel::Vector3f> circle;
  for (int32_t i = 0; i < kPortalVertices; ++i) {
    const double angle = 2.0 * M_PI * i / kPortalVertices;
    circle.emplace_back(static_cast<float>(4.5 * std::cos(angle)),
                        static_cast<float>(4.5 * std::sin(angle)), 0.0f);
  }
  return circle;
}

enum class Portals {
  NONE,       // the squares are plain children of the node
  NEXT,       // each region's portal leads into the next sibling (the last into the first)
  ONE_SHARED  // every region lists one portal, into the first sibling
};

// The square scene without its square, and in slot 2 a node of `count` siblings, each holding
// a square of its own colour (drawn by its model effect) in a 10 x 10 grid across the view.
// As regions, each lists its portal `repeats` times.
zel::Node* SiblingScene(int32_t count, int32_t repeats, Portals portals) {
  zel::Node* root = square_scene(SceneSetup{});
  root->DetachChildAt(1);
  auto* siblings = new zel::Node();
  std::vector<zel::ConvexRegion*> made;
  for (int32_t i = 0; i < count; ++i) {
    SceneSetup setup;
    setup.half_side = 0.3f;
    setup.model_effect = true;
    setup.color = zel::ColorRGB(static_cast<float>(i % 10) / 9.0f,
                                static_cast<float>(i / 10) / 9.0f, 0.5f);
    zel::Pointer<zel::Node> holder = square_scene(setup);
    zel::Pointer<zel::Spatial> square = holder->DetachChildAt(1);
    square->SetLocalTranslate(zel::Vector3f(-4.5f + static_cast<float>(i % 10),
                                            -3.375f + 0.75f * static_cast<float>(i / 10), 0.0f));
    if (portals == Portals::NONE) {
      siblings->SetChild(i, square.Get());
      continue;
    }
    auto* region = new zel::ConvexRegion();
    region->SetChild(zel::BspNode::THIRD_CHILD, square.Get());
    siblings->SetChild(i, region);
    made.push_back(region);
  }
  zel::Pointer<zel::Portal> portal;
  for (size_t i = 0; i < made.size(); ++i) {
    if (!portal || portals == Portals::NEXT) {
      portal = new zel::Portal();
      portal->SetModelVertices(PortalPolygon());
      portal->SetAdjacentRegion(made[portals == Portals::NEXT ? (i + 1) % made.size() : 0]);
      portal->SetOpen(true);
    }
    for (int32_t k = 0; k < repeats; ++k) made[i]->AddPortal(portal.Get());
  }
  root->SetChild(2, siblings);
  return root;
}

class PortalDocumentsGlTest : public PlayerLayerTest {
 protected:
  // The frame of the document open at the tick, read back whole; the frame's steps in `steps`.
  std::vector<uint8_t> Frame(int tick, int64_t& steps) {
    draw(tick);
    steps = FrameBudgetC::get_used(FrameBudgetC::STEPS);
    std::vector<uint8_t> rgb(static_cast<size_t>(kWidth * kHeight * 3));
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
  }
  void Open(zel::Node* root) {
    close();
    open(square_document(root, LayerSetup{}, kBackground, 100000));
  }
};

// Each portal drawn takes 1 + 1,497 steps: 22,399 portals fill the frame's 33,554,432 steps
// (730 left).
// - 100 siblings listing their portal 256 times: the first sibling's chain reaches the 63rd
//   region after it (the depth limit) and then spends the frame's 4,096 entries, 4,095 of them
//   through portals; the 99 after it enter only themselves and draw their squares.
// - 10 siblings listing it once: each enters the 9 after it through 9 portals, and a tenth
//   portal finds it drawing; 100 entries, under the 4,096.
// - 100 siblings listing one shared portal 256 times, into the first: the first draws its 256,
//   each finding itself drawing. The second enters the first through each of its own, 257
//   portals a visit: 86 visits and a 87th of 1 + 40 portals spend the 22,143 left. 187 entries.
// Either way every square is drawn: the frame is the one of the squares without regions.
TEST_F(PortalDocumentsGlTest, SiblingRegionsShareTheFramesPortalWorkAndShowWhatTheyHold) {
  struct Row {
    const char* name;
    int32_t count;
    int32_t repeats;
    Portals portals;
    int64_t steps;
  };
  const Row rows[] = {
      {"portal_siblings", 100, 256, Portals::NEXT, 4095 * (1 + kPortalVertices)},
      {"portal_ring_of_ten", 10, 1, Portals::NEXT, 10 * 10 * (1 + kPortalVertices)},
      {"portal_shared", 100, 256, Portals::ONE_SHARED, 22399 * (1 + kPortalVertices)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    zel::Pointer<zel::Node> regions = SiblingScene(row.count, row.repeats, row.portals);
    keep_document(row.name, [&](const LayerSetup& layer, int ticks) {
      return square_document(regions.Get(), layer, kBackground, ticks);
    });
    zel::Pointer<zel::Node> plain = SiblingScene(row.count, row.repeats, Portals::NONE);
    Open(plain.Get());
    int64_t steps = -1;
    const std::vector<uint8_t> expected = Frame(0, steps);
    EXPECT_EQ(steps, 0);
    Open(regions.Get());
    for (int frame = 0; frame < 2; ++frame) {
      SCOPED_TRACE(frame);
      const std::vector<uint8_t> drawn = Frame(frame * 1024, steps);
      EXPECT_EQ(steps, row.steps);
      EXPECT_TRUE(drawn == expected) << "the frame differs from the squares drawn plainly";
    }
  }
  close();
}

}  // namespace
