// Convex regions, portals and their manager: the region that holds the camera, the regions seen
// through portals, the planes the portals push and take off, and the stream records.

#include "engine/scene/convex_region.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/camera.h"
#include "engine/scene/convex_region_manager.h"
#include "engine/scene/portal.h"
#include "engine/scene/tri_mesh.h"
#include "runtime/frame_budget.h"
#include "tests/foundation/stream_builder.h"
#include "tests/scene/recording_renderer.h"
#include "tests/scene/scene_test_util.h"

using namespace zel;
using zel_test::RecordingRenderer;
using zel_test::StreamBuilder;

namespace {

// A mesh that also notes how many culling planes the camera had when it was drawn, and the far
// and near planes culling took then.
class PlaneProbe : public TriMesh {
 public:
  void Draw(Renderer& renderer) override {
    const Camera& camera = *renderer.GetCamera();
    planes_seen.push_back(camera.GetPlaneQuantity());
    far_seen.push_back(camera.GetCullingPlane(Camera::FAR_PLANE));
    near_seen.push_back(camera.GetCullingPlane(Camera::NEAR_PLANE));
    TriMesh::Draw(renderer);
  }
  std::vector<int32_t> planes_seen;
  std::vector<Plane> far_seen;
  std::vector<Plane> near_seen;

 protected:
  ~PlaneProbe() override = default;
};

// A square portal in the plane x = `x`, centred on (y, 0), two units wide, wound so that the
// planes it pushes face inwards for an eye on its -x side.
Pointer<Portal> SquarePortal(float x, float y, ConvexRegion* adjacent) {
  Pointer<Portal> portal = new Portal();
  portal->SetModelVertices({{x, y + 1, -1}, {x, y - 1, -1}, {x, y - 1, 1}, {x, y + 1, 1}});
  portal->SetAdjacentRegion(adjacent);
  portal->SetOpen(true);
  return portal;
}

// Regions along x split at x = 0 and x = 10: left | middle | right, each holding a probe in
// slot 1, under a manager. Portals are added by the tests.
struct Corridor {
  Pointer<ConvexRegionManager> manager = new ConvexRegionManager();
  Pointer<ConvexRegion> left = new ConvexRegion();
  Pointer<ConvexRegion> middle = new ConvexRegion();
  Pointer<ConvexRegion> right = new ConvexRegion();
  Pointer<PlaneProbe> in_left = new PlaneProbe();
  Pointer<PlaneProbe> in_middle = new PlaneProbe();
  Pointer<PlaneProbe> in_right = new PlaneProbe();

  Corridor() {
    manager->SetModelPlane(Plane(Vector3f(1, 0, 0), 0.0f));
    Pointer<BspNode> split = new BspNode();
    split->SetModelPlane(Plane(Vector3f(1, 0, 0), 10.0f));
    split->SetChild(BspNode::POSITIVE_CHILD, right.Get());
    split->SetChild(BspNode::NEGATIVE_CHILD, middle.Get());
    manager->SetChild(BspNode::POSITIVE_CHILD, split.Get());
    manager->SetChild(BspNode::NEGATIVE_CHILD, left.Get());
    left->SetChild(BspNode::THIRD_CHILD, in_left.Get());
    middle->SetChild(BspNode::THIRD_CHILD, in_middle.Get());
    right->SetChild(BspNode::THIRD_CHILD, in_right.Get());
  }
  void Update() { manager->UpdateWorldState(0.0f); }
};

// A renderer whose camera sits at `location` looking along +x (or -x), far plane at 100.
struct View {
  Pointer<RecordingRenderer> renderer = new RecordingRenderer();
  Pointer<Camera> camera = new Camera();

  explicit View(const Vector3f& location, float direction_x = 1.0f) {
    camera->SetFrustum(1.0f, 100.0f, -0.5f, 0.5f, 0.5f, -0.5f);
    camera->SetFrame(location, Vector3f(0, 0, direction_x), Vector3f(0, 1, 0),
                     Vector3f(direction_x, 0, 0));
    camera->ApplyFrustum();
    camera->ApplyFrame();
    renderer->SetCamera(camera.Get());
  }
  ~View() { renderer->SetCamera(nullptr); }
  std::vector<const void*> Draw(Spatial& root) {
    renderer->Clear();
    root.Draw(*renderer);
    return renderer->ArgumentsOf("DrawTriMesh");
  }
};

}  // namespace

TEST(ConvexRegionManagerTest, DrawsTheCamerasRegionAndWhatItsPortalsShow) {
  Corridor c;
  c.left->AddPortal(SquarePortal(0, 0, c.middle.Get()).Get());
  c.middle->AddPortal(SquarePortal(0, 0, c.left.Get()).Get());
  Pointer<Portal> onwards = SquarePortal(10, 0, c.right.Get());
  c.middle->AddPortal(onwards.Get());
  c.Update();
  const void* L = c.in_left.Get();
  const void* M = c.in_middle.Get();
  const void* R = c.in_right.Get();

  // The portal back into the left region finds it drawing: each region is drawn once.
  View view({-5, 0, 0});
  EXPECT_EQ(view.Draw(*c.manager), (std::vector<const void*>{R, M, L}));
  EXPECT_FALSE(c.left->IsDrawing());

  // The same onward portal moved aside: the frustum alone would let it through, the cone of
  // the first portal does not.
  onwards->SetModelVertices(SquarePortal(10, 4.5f, nullptr)->GetModelVertices());
  c.Update();
  EXPECT_FALSE(view.camera->IsPolygonCulled(4, onwards->GetWorldVertices().data(), true));
  EXPECT_EQ(view.Draw(*c.manager), (std::vector<const void*>{M, L}));
  View from_middle({2.5f, 0, 0});
  EXPECT_EQ(from_middle.Draw(*c.manager), (std::vector<const void*>{R, M}))
      << "seen without the first portal";

  // Facing away, the first portal lies outside a side plane.
  View backwards({-5, 0, 0}, -1.0f);
  EXPECT_EQ(backwards.Draw(*c.manager), std::vector<const void*>{L});

  c.left->GetPortal(0)->SetOpen(false);
  EXPECT_EQ(view.Draw(*c.manager), std::vector<const void*>{L}) << "a closed portal";
}

TEST(ConvexRegionManagerTest, LooksUpTheEyeOrTheNearPointAndFallsBackToTheOutside) {
  Corridor c;
  Pointer<TriMesh> outside = new TriMesh();
  c.manager->SetChild(BspNode::THIRD_CHILD, outside.Get());
  c.Update();
  const void* L = c.in_left.Get();
  const void* R = c.in_right.Get();

  View view({-0.5f, 0, 0});
  EXPECT_EQ(view.Draw(*c.manager), std::vector<const void*>{L});
  c.manager->SetUseNearPoint(true);
  EXPECT_EQ(view.Draw(*c.manager), std::vector<const void*>{c.in_middle.Get()})
      << "the near point lies across the plane";
  EXPECT_EQ(c.manager->GetContainingRegion(Vector3f(20, 0, 0)), c.right.Get());
  c.manager->SetUseNearPoint(false);

  // The lookup ends in a leaf that is a plain BSP node, or in an empty side.
  Pointer<BspNode> plain_leaf = new BspNode();
  Pointer<Spatial> left_region = c.manager->SetChild(BspNode::NEGATIVE_CHILD, plain_leaf.Get());
  EXPECT_EQ(c.manager->GetContainingRegion(Vector3f(-5, 0, 0)), nullptr);
  EXPECT_EQ(view.Draw(*c.manager), std::vector<const void*>{outside.Get()});
  c.manager->DetachChildAt(BspNode::NEGATIVE_CHILD);
  EXPECT_EQ(view.Draw(*c.manager), std::vector<const void*>{outside.Get()});
  c.manager->DetachChildAt(BspNode::THIRD_CHILD);
  EXPECT_TRUE(view.Draw(*c.manager).empty());
  EXPECT_EQ(View({20, 0, 0}).Draw(*c.manager), std::vector<const void*>{R});

  Pointer<RecordingRenderer> without_camera = new RecordingRenderer();
  c.manager->Draw(*without_camera);
  EXPECT_TRUE(without_camera->calls.empty());
}

TEST(ConvexRegionTest, DrawsItsChildrenInSlotOrderAfterItsPortals) {
  Pointer<ConvexRegion> region = new ConvexRegion();
  Pointer<TriMesh> meshes[4] = {new TriMesh(), new TriMesh(), new TriMesh(), new TriMesh()};
  for (int i = 0; i < 4; ++i) region->SetChild(i, meshes[i].Get());
  Pointer<ConvexRegion> beyond = new ConvexRegion();
  Pointer<TriMesh> far_mesh = new TriMesh();
  beyond->SetChild(BspNode::THIRD_CHILD, far_mesh.Get());
  region->AddPortal(SquarePortal(0, 0, beyond.Get()).Get());
  region->UpdateWorldState(0.0f);
  View view({-5, 0, 0});
  EXPECT_EQ(view.Draw(*region),
            (std::vector<const void*>{far_mesh.Get(), meshes[0].Get(), meshes[1].Get(),
                                      meshes[2].Get(), meshes[3].Get()}));
}

TEST(PortalTest, PushesOnePlaneAnEdgeAndTakesOffExactlyThosePushed) {
  struct Row {
    const char* name;
    int32_t planes_before;
    int32_t planes_in_neighbour;
  };
  const Row rows[] = {
      {"room for all four", 6, 10},
      {"room for two", 30, 32},
      {"no room", 32, 32},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Corridor c;
    c.left->AddPortal(SquarePortal(0, 0, c.middle.Get()).Get());
    c.Update();
    View view({-5, 0, 0});
    // The extra planes are zero planes: they cull nothing.
    ASSERT_TRUE(view.camera->SetPlaneQuantity(row.planes_before));
    view.Draw(*c.left);
    EXPECT_EQ(c.in_middle->planes_seen, std::vector<int32_t>{row.planes_in_neighbour});
    EXPECT_EQ(c.in_left->planes_seen, std::vector<int32_t>{row.planes_before});
    EXPECT_EQ(view.camera->GetPlaneQuantity(), row.planes_before);
  }
}

TEST(PortalTest, PlanesPushedBeforeTheLimitSurviveTheNextPortal) {
  // The first portal stores two planes and fills the camera; the second stores none. The
  // middle region, drawn after its portal, must still see the first portal's planes.
  Corridor c;
  c.left->AddPortal(SquarePortal(0, 0, c.middle.Get()).Get());
  c.middle->AddPortal(SquarePortal(10, 0, c.right.Get()).Get());
  c.Update();
  View view({-5, 0, 0});
  ASSERT_TRUE(view.camera->SetPlaneQuantity(30));
  view.Draw(*c.manager);
  EXPECT_EQ(c.in_right->planes_seen, std::vector<int32_t>{32});
  EXPECT_EQ(c.in_middle->planes_seen, std::vector<int32_t>{32});
  EXPECT_EQ(c.in_left->planes_seen, std::vector<int32_t>{30});
  EXPECT_EQ(view.camera->GetPlaneQuantity(), 30);
}

TEST(PortalTest, PushedPlanesHoldTheEyeAndTwoVerticesAndFaceInwards) {
  Corridor c;
  Pointer<Portal> portal = SquarePortal(0, 0, c.middle.Get());
  c.left->AddPortal(portal.Get());
  c.Update();
  View view({-5, 0, 0});
  // Note the planes while the neighbour draws.
  std::vector<Plane> pushed;
  class PlaneCopy : public TriMesh {
   public:
    explicit PlaneCopy(std::vector<Plane>& out) : m_out(out) {}
    void Draw(Renderer& renderer) override {
      Pointer<Camera> camera = renderer.GetCamera();
      for (int32_t i = Camera::FRUSTUM_PLANES; i < camera->GetPlaneQuantity(); ++i) {
        m_out.push_back(camera->GetPlane(i));
      }
    }

   protected:
    ~PlaneCopy() override = default;

   private:
    std::vector<Plane>& m_out;
  };
  c.middle->SetChild(4, new PlaneCopy(pushed));
  view.Draw(*c.left);
  ASSERT_EQ(pushed.size(), 4u);
  const std::vector<Vector3f>& v = portal->GetWorldVertices();
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const Plane& p = pushed[i];
    const Vector3f& previous = v[(i + 3) % 4];
    EXPECT_NEAR(Vector3f::Dot(p.Normal, Vector3f(-5, 0, 0)) - p.Constant, 0.0f, 1e-5f);
    EXPECT_NEAR(Vector3f::Dot(p.Normal, v[i]) - p.Constant, 0.0f, 1e-5f);
    EXPECT_NEAR(Vector3f::Dot(p.Normal, previous) - p.Constant, 0.0f, 1e-5f);
    EXPECT_GT(Vector3f::Dot(p.Normal, Vector3f(0, 0, 0)) - p.Constant, 0.0f) << "the centre";
    EXPECT_NEAR(Vector3f::Length(p.Normal), 1.0f, 1e-5f);
  }
}

TEST(PortalTest, NullPortalsAndMissingNeighboursAreSkipped) {
  Pointer<ConvexRegion> region = new ConvexRegion();
  EXPECT_FALSE(region->AddPortal(nullptr));
  Pointer<Portal> nowhere = SquarePortal(0, 0, nullptr);
  region->AddPortal(nowhere.Get());
  Pointer<PlaneProbe> probe = new PlaneProbe();
  region->SetChild(BspNode::THIRD_CHILD, probe.Get());
  region->UpdateWorldState(0.0f);
  View view({-5, 0, 0});
  EXPECT_EQ(view.Draw(*region), std::vector<const void*>{probe.Get()});
  EXPECT_EQ(view.camera->GetPlaneQuantity(), Camera::FRUSTUM_PLANES);
}

// A stored chain of regions linked by portals without vertices (which nothing culls) is walked
// only to the depth limit: the deepest region reached still draws its children.
TEST(PortalTest, AChainOfRegionsStopsAtTheDepthLimit) {
  constexpr int32_t kRegions = 1000;
  std::vector<Pointer<ConvexRegion>> regions;
  std::vector<Pointer<PlaneProbe>> probes;
  for (int32_t i = 0; i < kRegions; ++i) {
    regions.push_back(new ConvexRegion());
    probes.push_back(new PlaneProbe());
    regions.back()->SetChild(BspNode::THIRD_CHILD, probes.back().Get());
  }
  for (int32_t i = 0; i + 1 < kRegions; ++i) {
    Pointer<Portal> portal = new Portal();
    portal->SetAdjacentRegion(regions[static_cast<size_t>(i + 1)].Get());
    portal->SetOpen(true);
    regions[static_cast<size_t>(i)]->AddPortal(portal.Get());
  }
  regions[0]->UpdateWorldState(0.0f);
  View view({-5, 0, 0});
  EXPECT_EQ(view.Draw(*regions[0]).size(), static_cast<size_t>(ConvexRegion::MAX_PORTAL_DEPTH));
  EXPECT_EQ(probes[ConvexRegion::MAX_PORTAL_DEPTH - 1]->planes_seen.size(), 1u);
  EXPECT_TRUE(probes[ConvexRegion::MAX_PORTAL_DEPTH]->planes_seen.empty());
  // The limit counts the current walk only: a second draw reaches as far.
  EXPECT_EQ(view.Draw(*regions[0]).size(), static_cast<size_t>(ConvexRegion::MAX_PORTAL_DEPTH));
}

namespace {

// n regions in a row, each with two open portals into the next and a probe of its own: a
// region reached again by another chain is drawn again, so a draw from the first enters the
// regions 2^n - 1 times in all.
struct DoubledChain {
  std::vector<Pointer<ConvexRegion>> regions;
  std::vector<Pointer<PlaneProbe>> probes;
  explicit DoubledChain(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      regions.push_back(new ConvexRegion());
      probes.push_back(new PlaneProbe());
      regions.back()->SetChild(BspNode::THIRD_CHILD, probes.back().Get());
    }
    for (int32_t i = 0; i + 1 < n; ++i) {
      for (int32_t k = 0; k < 2; ++k) {
        Pointer<Portal> portal = new Portal();
        portal->SetAdjacentRegion(regions[static_cast<size_t>(i + 1)].Get());
        portal->SetOpen(true);
        regions[static_cast<size_t>(i)]->AddPortal(portal.Get());
      }
    }
    regions[0]->UpdateWorldState(0.0f);
  }
};

}  // namespace

TEST(ConvexRegionTest, RegionsReachedAgainAreDrawnAgainWithinTheBudget) {
  // 8 regions: 255 entries, each drawing its probe; the last region is reached 128 times.
  DoubledChain small(8);
  View view({-5, 0, 0});
  EXPECT_EQ(view.Draw(*small.regions[0]).size(), 255u);
  EXPECT_EQ(small.probes[7]->planes_seen.size(), 128u);

  // 20 regions would be 1,048,575 entries: past the budget a region still draws its own
  // children but no longer its portals, so the count stays near the budget.
  DoubledChain large(20);
  const size_t drawn = view.Draw(*large.regions[0]).size();
  EXPECT_GE(drawn, static_cast<size_t>(ConvexRegion::MAX_REGION_ENTRIES));
  EXPECT_LE(drawn, static_cast<size_t>(ConvexRegion::MAX_REGION_ENTRIES + 2 * 20));
  // Outside a frame the budget belongs to one draw: the next one gets it whole again.
  EXPECT_EQ(view.Draw(*large.regions[0]).size(), drawn);
  EXPECT_EQ(view.Draw(*small.regions[0]).size(), 255u);
}

// Three regions in a row, each with 2,000 open portals into the next: one draw would enter the
// last region 4,000,000 times. Entries: the first region 1, a visit of the middle one 1 + 2,000.
// Two whole visits end at entry 4,003; the third visit is entry 4,004 and enters the last region
// 92 more times, reaching the budget; no portal is drawn after that, here or further up.
TEST(ConvexRegionTest, NoRegionIsEnteredPastTheBudgetHoweverManyPortalsARegionHas) {
  constexpr int32_t kPortals = 2000;
  std::vector<Pointer<ConvexRegion>> regions;
  std::vector<Pointer<PlaneProbe>> probes;
  for (int32_t i = 0; i < 3; ++i) {
    regions.push_back(new ConvexRegion());
    probes.push_back(new PlaneProbe());
    regions.back()->SetChild(BspNode::THIRD_CHILD, probes.back().Get());
  }
  for (size_t i = 0; i + 1 < regions.size(); ++i) {
    for (int32_t k = 0; k < kPortals; ++k) {
      Pointer<Portal> portal = new Portal();
      portal->SetAdjacentRegion(regions[i + 1].Get());
      portal->SetOpen(true);
      regions[i]->AddPortal(portal.Get());
    }
  }
  regions[0]->UpdateWorldState(0.0f);
  View view({-5, 0, 0});
  ASSERT_EQ(ConvexRegion::MAX_REGION_ENTRIES, 4096);
  EXPECT_EQ(view.Draw(*regions[0]).size(), 4096u);
  EXPECT_EQ(probes[0]->planes_seen.size(), 1u);
  EXPECT_EQ(probes[1]->planes_seen.size(), 3u);
  EXPECT_EQ(probes[2]->planes_seen.size(), 4092u);
}

namespace {

// `count` sibling regions under one node, each listing one open portal `repeats` times: a
// polygon of `vertices` corners on the unit circle in the plane x = 0 (wound as SquarePortal),
// into a region of its own that holds a probe and lists no portal. Each sibling holds a probe
// too.
struct Siblings {
  Pointer<Node> root = new Node();
  std::vector<Pointer<ConvexRegion>> regions;
  std::vector<Pointer<ConvexRegion>> beyond;
  Siblings(int32_t count, int32_t vertices, int32_t repeats) {
    std::vector<Vector3f> circle;
    for (int32_t i = 0; i < vertices; ++i) {
      const double angle = -2.0 * M_PI * i / vertices;
      circle.emplace_back(0.0f, static_cast<float>(std::cos(angle)),
                          static_cast<float>(std::sin(angle)));
    }
    for (int32_t i = 0; i < count; ++i) {
      regions.push_back(new ConvexRegion());
      beyond.push_back(new ConvexRegion());
      regions.back()->SetChild(BspNode::THIRD_CHILD, new PlaneProbe());
      beyond.back()->SetChild(BspNode::THIRD_CHILD, new PlaneProbe());
      Pointer<Portal> portal = new Portal();
      portal->SetModelVertices(circle);
      portal->SetAdjacentRegion(beyond.back().Get());
      portal->SetOpen(true);
      for (int32_t k = 0; k < repeats; ++k) regions.back()->AddPortal(portal.Get());
      root->SetChild(i, regions.back().Get());
    }
    root->UpdateWorldState(0.0f);
    for (const Pointer<ConvexRegion>& region : beyond) region->UpdateWorldState(0.0f);
  }
};

}  // namespace

// 100 siblings each listing its portal 256 times would enter 100 x 257 regions. In a frame the
// entries of all of them are one count; each portal drawn takes 1 + its vertices of the frame's
// steps.
// - Squares: siblings 1 to 15 enter 257 regions each (3,855), the 16th itself and 240 regions
//   through its portals, reaching 4,096; the 84 after it enter only themselves. 15 x 256 + 240
//   = 4,080 portals drawn, 5 steps each.
// - Polygons of 9,999 vertices: 10,000 steps a portal, 3,355 of them fit in the 33,554,432
//   steps (4,432 left): 13 siblings' 256 each and 27 of the 14th's; the 86 after it enter only
//   themselves. 13 x 257 + 28 + 86 = 3,455 entries, under the 4,096.
// Outside a frame each sibling counts on its own, and no step is counted.
TEST(ConvexRegionTest, SiblingRegionsOfAFrameShareOneCountOfEntriesAndSteps) {
  struct Row {
    const char* name;
    int32_t vertices;
    bool in_frame;
    size_t drawn;
    int64_t steps;
  };
  const Row rows[] = {
      {"squares in a frame", 4, true, 100 + 4080, 4080 * 5},
      {"polygons of 9,999 vertices in a frame", 9999, true, 100 + 3355, 3355 * 10000},
      {"squares outside a frame", 4, false, 100 * 257, 0},
  };
  ASSERT_EQ(ConvexRegion::MAX_REGION_ENTRIES, 4096);
  ASSERT_EQ(FrameBudgetC::get_limit(FrameBudgetC::STEPS), 33554432);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Siblings siblings(100, row.vertices, 256);
    View view({-5, 0, 0});
    for (int frame = 0; frame < 2; ++frame) {
      SCOPED_TRACE(frame);
      std::unique_ptr<FrameBudgetC::FrameC> scope;
      if (row.in_frame) scope = std::make_unique<FrameBudgetC::FrameC>();
      EXPECT_EQ(view.Draw(*siblings.root).size(), row.drawn);
      if (row.in_frame) {
        EXPECT_EQ(FrameBudgetC::get_used(FrameBudgetC::STEPS), row.steps);
      }
      EXPECT_EQ(view.camera->GetPlaneQuantity(), Camera::FRUSTUM_PLANES);
    }
  }
}

TEST(ConvexRegionTest, AFramesUsedUpPortalWorkIsSaidOnce) {
  // The line and whether it was said are the process's own: the child is a process of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::setenv("SORVANTE_DEBUG", "1", 1);
        Siblings siblings(100, 4, 256);
        View view({-5, 0, 0});
        for (int frame = 0; frame < 2; ++frame) {
          const FrameBudgetC::FrameC scope;
          view.Draw(*siblings.root);
        }
        view.Draw(*siblings.root);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "^Frame budget: the frame's 4096 region entries or its steps are used up, further "
      "portals draw nothing\n$");
}

TEST(ConvexRegionTest, WorldUpdateMovesThePortalsButNotThePlane) {
  Pointer<ConvexRegion> region = new ConvexRegion();
  region->SetModelPlane(Plane(Vector3f(0, 0, 1), 3.0f));
  Pointer<Portal> portal = new Portal();
  portal->SetModelVertices({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  region->AddPortal(portal.Get());
  // Under a parent moved to (10, 20, 30) and scaled by 2, the region turned a quarter about z:
  // x -> y, y -> -x.
  Pointer<Node> parent = new Node();
  parent->SetLocalTranslate(Vector3f(10, 20, 30));
  parent->SetLocalScale(Vector3f(2, 2, 2));
  region->SetLocalRotate(Quaternion::FromAxisAngle(1.5707964f, Vector3f(0, 0, 1)));
  parent->SetChild(0, region.Get());
  parent->UpdateWorldState(0.0f);
  EXPECT_EQ(region->GetWorldPlane(), Plane());
  const std::vector<Vector3f>& world = portal->GetWorldVertices();
  ASSERT_EQ(world.size(), 3u);
  zel_test::ExpectVectorNear(world[0], Vector3f(10, 22, 30));
  zel_test::ExpectVectorNear(world[1], Vector3f(8, 20, 30));
  zel_test::ExpectVectorNear(world[2], Vector3f(10, 20, 32));

  // Each part of the triple changed alone moves the portal again, listed twice or not.
  region->AddPortal(portal.Get());
  struct Row {
    const char* name;
    Vector3f translate;
    float scale;
    float angle;
    Vector3f first;  // where (1, 0, 0) lands
  };
  const Row rows[] = {
      {"translated", {0, 0, 0}, 2, 1.5707964f, {0, 2, 0}},
      {"scaled", {0, 0, 0}, 3, 1.5707964f, {0, 3, 0}},
      {"turned", {0, 0, 0}, 3, 0.0f, {3, 0, 0}},
      {"as it was", {10, 20, 30}, 2, 1.5707964f, {10, 22, 30}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    parent->SetLocalTranslate(row.translate);
    parent->SetLocalScale(Vector3f(row.scale, row.scale, row.scale));
    region->SetLocalRotate(Quaternion::FromAxisAngle(row.angle, Vector3f(0, 0, 1)));
    parent->UpdateWorldState(0.0f);
    zel_test::ExpectVectorNear(world[0], row.first);
  }
}

TEST(ConvexRegionTest, NameSearchReachesThePortalsAfterTheChildren) {
  Pointer<ConvexRegion> region = new ConvexRegion();
  Pointer<Portal> door = new Portal();
  door->SetName("door");
  Pointer<TriMesh> mesh = new TriMesh();
  mesh->SetName("door");
  region->AddPortal(door.Get());
  EXPECT_EQ(region->FindByName("door"), door.Get());
  region->SetChild(BspNode::THIRD_CHILD, mesh.Get());
  EXPECT_EQ(region->FindByName("door"), mesh.Get());
  std::vector<Object*> found;
  region->FindAllByName("door", found);
  EXPECT_EQ(found, (std::vector<Object*>{mesh.Get(), door.Get()}));
}

TEST(ConvexRegionStreamTest, RoundTripKeepsTheGraphOfRegionsAndPortals) {
  Corridor c;
  c.manager->SetUseNearPoint(true);
  c.left->AddPortal(SquarePortal(0, 0, c.middle.Get()).Get());
  Pointer<Portal> back = SquarePortal(0, 0, c.left.Get());
  back->SetOpen(false);
  c.middle->AddPortal(back.Get());
  zel_test::ExpectRoundTrip({c.manager.Get()});

  SceneStream loaded;
  ASSERT_TRUE(zel_test::LoadBytes(loaded, zel_test::SaveObjects({c.manager.Get()})));
  auto* manager = static_cast<ConvexRegionManager*>(
      Object::CastTo(loaded.GetTopLevel(0), ConvexRegionManager::TYPE));
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(manager->GetUseNearPoint());
  manager->UpdateWorldState(0.0f);
  ConvexRegion* left = manager->GetContainingRegion(Vector3f(-5, 0, 0));
  ConvexRegion* middle = manager->GetContainingRegion(Vector3f(5, 0, 0));
  ASSERT_NE(left, nullptr);
  ASSERT_NE(middle, nullptr);
  ASSERT_EQ(left->GetPortalCount(), 1);
  ASSERT_EQ(middle->GetPortalCount(), 1);
  EXPECT_EQ(left->GetPortal(0)->GetAdjacentRegion(), middle);
  EXPECT_TRUE(left->GetPortal(0)->IsOpen());
  EXPECT_EQ(middle->GetPortal(0)->GetAdjacentRegion(), left);
  EXPECT_FALSE(middle->GetPortal(0)->IsOpen());
  EXPECT_EQ(left->GetPortal(0)->GetModelVertices(),
            SquarePortal(0, 0, nullptr)->GetModelVertices());

  EXPECT_EQ(left->GetDiskSize(), left->Node::GetDiskSize() + 20 + 4);
  EXPECT_EQ(left->GetMemorySize(), left->Spatial::GetMemorySize() + 76 + 4 * 3 + 4);
  EXPECT_EQ(manager->GetDiskSize(), manager->Node::GetDiskSize() + 17);
  EXPECT_EQ(manager->GetMemorySize(), manager->Spatial::GetMemorySize() + 68 + 4 * 3);
  Portal* portal = left->GetPortal(0).Get();
  EXPECT_EQ(portal->GetDiskSize(), portal->Object::GetDiskSize() + 9 + 12 * 4);
  EXPECT_EQ(portal->GetMemorySize(), portal->Object::GetMemorySize() + 20 + 24 * 4);
}

namespace {

// A region record (no name, no controllers) after its key: the BSP part, then the portal ids.
StreamBuilder& RegionRecord(StreamBuilder& b, uint32_t id, const std::vector<uint32_t>& children,
                            const std::vector<uint32_t>& portals) {
  zel_test::NodeRecord(b, "ZelConvexRegion", id, children).Float(0).Float(0).Float(0).Float(0);
  b.Int32(static_cast<int32_t>(portals.size()));
  for (uint32_t p : portals) b.UInt32(p);
  return b;
}

StreamBuilder& PortalRecord(StreamBuilder& b, uint32_t id, int32_t vertex_count,
                            uint8_t open, uint32_t adjacent) {
  b.ObjectPart("ZelPortal", id, "", 0, static_cast<int32_t>(id), 0).Int32(vertex_count);
  for (int32_t i = 0; i < vertex_count; ++i) b.Float(0).Float(static_cast<float>(i)).Float(1);
  return b.Byte(open).UInt32(adjacent);
}

}  // namespace

TEST(ConvexRegionStreamTest, UnresolvedPortalsAndNeighboursLoadDrawAndSave) {
  // Portal ids 7 (nothing there) and 3 (a portal whose neighbour id 9 names nothing), and a
  // portal opened by a byte other than 1.
  StreamBuilder b;
  b.TopLevel();
  RegionRecord(b, 1, {0, 2}, {7, 3});
  zel_test::LeafRecord(b, 2, "inside");
  PortalRecord(b, 3, 4, 5, 9);
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  auto* region =
      static_cast<ConvexRegion*>(Object::CastTo(stream.GetTopLevel(0), ConvexRegion::TYPE));
  ASSERT_NE(region, nullptr);
  ASSERT_EQ(region->GetPortalCount(), 2);
  EXPECT_EQ(region->GetPortal(0), nullptr);
  ASSERT_NE(region->GetPortal(1), nullptr);
  EXPECT_TRUE(region->GetPortal(1)->IsOpen());
  EXPECT_EQ(region->GetPortal(1)->GetAdjacentRegion(), nullptr);

  region->UpdateWorldState(0.0f);
  View view({-5, 0, 0});
  view.Draw(*region);
  EXPECT_EQ(view.camera->GetPlaneQuantity(), Camera::FRUSTUM_PLANES);
  EXPECT_NE(region->FindByName("inside"), nullptr);
  EXPECT_EQ(region->FindByName("nothing"), nullptr);
  zel_test::ExpectRoundTrip({region});
}

TEST(ConvexRegionStreamTest, PortalCountsBeyondTheBlockFailTheLoad) {
  struct Row {
    const char* name;
    int32_t vertices;
  };
  const Row rows[] = {{"negative", -1}, {"huge", 0x7fffffff}, {"one past the bytes", 1000}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    StreamBuilder b;
    b.TopLevel();
    b.ObjectPart("ZelPortal", 1, "", 0, 1, 0).Int32(row.vertices).Byte(1).UInt32(0);
    SceneStream stream;
    EXPECT_FALSE(zel_test::LoadBytes(stream, b.bytes));
  }
  StreamBuilder b;
  b.TopLevel();
  RegionRecord(b, 1, {}, {}).bytes.resize(b.bytes.size() - 4);
  b.Int32(0x40000000);
  SceneStream stream;
  EXPECT_FALSE(zel_test::LoadBytes(stream, b.bytes)) << "a region's portal count";
}

TEST(ConvexRegionStreamTest, PortalsOutliveTheRegionWhileStillHeld) {
  // The stream's objects and the region both hold the portal; dropping them in either order
  // frees it once.
  StreamBuilder b;
  b.TopLevel();
  RegionRecord(b, 1, {}, {2});
  PortalRecord(b, 2, 3, 1, 1);
  Pointer<Portal> kept;
  {
    SceneStream stream;
    ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
    auto* region =
        static_cast<ConvexRegion*>(Object::CastTo(stream.GetTopLevel(0), ConvexRegion::TYPE));
    ASSERT_NE(region, nullptr);
    kept = region->GetPortal(0);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetAdjacentRegion(), region) << "a portal back into its own region";
  }
  EXPECT_EQ(kept->GetVertexCount(), 3);
  kept->SetAdjacentRegion(nullptr);
}

TEST(ConvexRegionStreamTest, TextTreesNestTheBaseLevels) {
  struct Row {
    Pointer<Object> object;
    const char* header;
    const char* base_header;
  };
  const Row rows[] = {
      {new ConvexRegion(), "ZelConvexRegion", "ZelBspNode"},
      {new ConvexRegionManager(), "ZelConvexRegionManager", "ZelBspNode"},
      {new Portal(), "ZelPortal", "ZelObject"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.header);
    std::unique_ptr<TextTree> tree = row.object->BuildTextTree(true);
    ASSERT_EQ(tree->GetStringCount(), 1);
    EXPECT_STREQ(tree->GetString(0), row.header);
    ASSERT_EQ(tree->GetChildCount(), 1);
    EXPECT_EQ(std::string(tree->GetChild(0)->GetString(0)).rfind(row.base_header, 0), 0u);
  }
}

namespace {

// World to clip coordinates of a layer that draws from `eye` along `direction` (`up` up, the
// view's right the direction crossed with up) with half-width tan_x and half-height tan_y at
// unit distance, as a symmetric OpenGL perspective does.
Matrix4f DrawnPerspective(const Vector3f& eye, const Vector3f& direction, const Vector3f& up,
                          float tan_x, float tan_y, float n, float f) {
  const Vector3f right = Vector3f::Cross(direction, up);
  const Vector3f back = Vector3f::Scale(direction, -1.0f);
  Matrix4f view = Matrix4f::IDENTITY;
  const Vector3f rows[3] = {right, up, back};
  for (int r = 0; r < 3; ++r) {
    view.m[r][0] = rows[r].X;
    view.m[r][1] = rows[r].Y;
    view.m[r][2] = rows[r].Z;
    view.m[r][3] = -Vector3f::Dot(rows[r], eye);
  }
  Matrix4f projection;
  projection.m[0][0] = 1.0f / tan_x;
  projection.m[1][1] = 1.0f / tan_y;
  projection.m[2][2] = -(f + n) / (f - n);
  projection.m[2][3] = -2.0f * f * n / (f - n);
  projection.m[3][2] = -1.0f;
  return Matrix4f::Multiply(projection, view);
}

}  // namespace

TEST(PortalTest, TheDrawnViewGivesTheCameraItsFrustumPlanes) {
  // Looking along +x from (-5, 0, 0) with a 90-degree view (unit half-sizes), near 1, far 50:
  // left x + z >= -5, right x - z >= -5, bottom x + y >= -5, top x - y >= -5, far -x >= -45,
  // near x >= -4 (normals unit length, constants normal . p on the plane).
  const float k = 1.0f / std::sqrt(2.0f);
  const Plane expected[Camera::FRUSTUM_PLANES] = {
      {{k, 0, k}, -5 * k}, {{k, 0, -k}, -5 * k}, {{k, k, 0}, -5 * k},
      {{k, -k, 0}, -5 * k}, {{-1, 0, 0}, -45}, {{1, 0, 0}, -4}};
  // The stored frustum's far plane: x <= 95.
  const Plane stored_far(Vector3f(-1, 0, 0), -95.0f);
  View view({-5, 0, 0});
  {
    const Camera::DrawnViewScope drawn(
        *view.camera,
        DrawnPerspective({-5, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0f, 1.0f, 1.0f, 50.0f));
    ASSERT_TRUE(drawn.IsSet());
    EXPECT_TRUE(view.camera->HasDrawnView());
    // The frame's own update of the camera does not end the view it is drawn with.
    view.camera->ApplyFrame();
    for (int32_t i = 0; i < Camera::FRUSTUM_PLANES; ++i) {
      SCOPED_TRACE(i);
      const Plane plane = view.camera->GetCullingPlane(i);
      zel_test::ExpectVectorNear(plane.Normal, expected[i].Normal, 1e-5f);
      EXPECT_NEAR(plane.Constant, expected[i].Constant, 1e-3f);
    }
    // The stored planes stay the stored frustum's.
    EXPECT_EQ(view.camera->GetPlane(Camera::FAR_PLANE), stored_far);
  }
  // The frame's end: culling takes the stored planes again.
  EXPECT_FALSE(view.camera->HasDrawnView());
  EXPECT_EQ(view.camera->GetCullingPlane(Camera::FAR_PLANE), stored_far);
  // A view without a side (zero half-width) leaves the planes as they are.
  Matrix4f flat = DrawnPerspective({-5, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0f, 1.0f, 1.0f, 50.0f);
  for (int c = 0; c < 4; ++c) flat.m[0][c] = flat.m[3][c];
  const Camera::DrawnViewScope refused(*view.camera, flat);
  EXPECT_FALSE(refused.IsSet());
  EXPECT_FALSE(view.camera->HasDrawnView());
  EXPECT_EQ(view.camera->GetCullingPlane(Camera::FAR_PLANE), stored_far);
}

TEST(PortalTest, APortalIsCulledAgainstTheViewTheLayerDraws) {
  // The eye at (-5, 0, 0) looking along +x; its stored bounds (0.5 at near 1) see |y| up to
  // 2.5 at the portals' plane x = 0, a 90-degree drawn view up to 5, a 20-degree one up to
  // 5 tan 10 = 0.88.
  struct Row {
    const char* name;
    float portal_y;  // the portal spans y - 1 to y + 1
    float tan_half;  // 0: no drawn view
    bool neighbour_drawn;
  };
  const Row rows[] = {
      {"beside the stored bounds, inside the drawn view", 4.0f, 1.0f, true},
      {"beside the stored bounds, no drawn view", 4.0f, 0.0f, false},
      {"inside the stored bounds, beside a narrow drawn view", 2.0f, 0.17632698f, false},
      {"inside the stored bounds, no drawn view", 2.0f, 0.0f, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Corridor c;
    c.left->AddPortal(SquarePortal(0, row.portal_y, c.middle.Get()).Get());
    c.Update();
    View view({-5, 0, 0});
    if (row.tan_half > 0.0f) {
      ASSERT_TRUE(view.camera->SetDrawnView(DrawnPerspective(
          {-5, 0, 0}, {1, 0, 0}, {0, 1, 0}, row.tan_half, row.tan_half, 1.0f, 100.0f)));
    }
    const std::vector<const void*> drawn = view.Draw(*c.manager);
    const std::vector<const void*> both{c.in_middle.Get(), c.in_left.Get()};
    const std::vector<const void*> own{c.in_left.Get()};
    EXPECT_EQ(drawn, row.neighbour_drawn ? both : own);
  }
}

TEST(PortalTest, WhatADrawnFrameDrawsAfterAPortalIsCulledAgainstTheDrawnView) {
  // A camera storing four planes: the portal pushes its four over planes 4 to 7, where the
  // drawn view's far and near planes stand, and pops them when its neighbour is drawn. The
  // region's own child, drawn after its portals, sees the drawn far (x <= 45) and near
  // (x >= -4) planes again.
  Corridor c;
  c.left->AddPortal(SquarePortal(0, 0, c.middle.Get()).Get());
  c.Update();
  View view({-5, 0, 0});
  ASSERT_TRUE(view.camera->SetPlaneQuantity(4));
  const Camera::DrawnViewScope drawn(
      *view.camera, DrawnPerspective({-5, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0f, 1.0f, 1.0f, 50.0f));
  ASSERT_TRUE(drawn.IsSet());
  view.Draw(*c.manager);
  ASSERT_EQ(c.in_middle->far_seen.size(), 1u);
  EXPECT_EQ(c.in_middle->far_seen[0], view.camera->GetPlane(4));
  ASSERT_EQ(c.in_left->far_seen.size(), 1u);
  zel_test::ExpectVectorNear(c.in_left->far_seen[0].Normal, Vector3f(-1, 0, 0), 1e-5f);
  EXPECT_NEAR(c.in_left->far_seen[0].Constant, -45.0f, 1e-3f);
  zel_test::ExpectVectorNear(c.in_left->near_seen[0].Normal, Vector3f(1, 0, 0), 1e-5f);
  EXPECT_NEAR(c.in_left->near_seen[0].Constant, -4.0f, 1e-3f);
  EXPECT_EQ(view.camera->GetPlaneQuantity(), 4);
}
