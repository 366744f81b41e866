// Spatial: world and render transforms, bounds, controller passes by mode, render-state
// propagation, drawing through DrawIfVisible, the stream record and the text tree.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/camera.h"
#include "engine/scene/cull_state.h"
#include "engine/scene/default_render_states.h"
#include "engine/scene/node.h"
#include "engine/scene/wireframe_state.h"
#include "tests/foundation/stream_builder.h"
#include "tests/foundation/tree_dump.h"
#include "tests/scene/recording_renderer.h"
#include "tests/scene/scene_test_util.h"
#include "tests/scene/spatial_leaf.h"
#include "tests/scene/test_controllers.h"

using namespace zel;
using zel_test::ExpectMatrixNear;
using zel_test::RecordingRenderer;
using zel_test::SpatialPart;
using zel_test::StatesNode;
using zel_test::StreamBuilder;
using zel_test::TestController;
using zel_test::TestEffect;
using zel_test::TestLeaf;

namespace {

// kHalf is both cos 45° and sin 45°, so each quaternion below, given as (w, x, y, z), is a
// 90-degree turn about one axis.
const float kHalf = std::sqrt(0.5f);
const Quaternion kAboutX90(kHalf, kHalf, 0, 0);
const Quaternion kAboutY90(kHalf, 0, kHalf, 0);
const Quaternion kAboutZ90(kHalf, 0, 0, kHalf);

// Root R: at (1, 2, 3) turned 90 degrees about Z. Middle M: 2 along R's X, scaled 2 along its
// own X, with an offset turn about Y that must not reach its children. Leaf L: 1 along M's Y,
// turned 90 degrees about X, scaled 3 along Z, drawn 5 further along its Z. Leaf L2: under R at
// (2, 1, 10), which R's turn takes to (0, 4, 13) in world space.
struct Hierarchy {
  // Each node is made with new straight into a Pointer; the constructor links the children, so the
  // graph exists before any test updates it.
  Pointer<Node> root = new Node();
  Pointer<Node> middle = new Node();
  Pointer<TestLeaf> leaf = new TestLeaf();
  Pointer<TestLeaf> leaf2 = new TestLeaf();

  Hierarchy() {
    root->SetLocalTranslate(Vector3f(1, 2, 3));
    root->SetLocalRotate(kAboutZ90);
    middle->SetLocalTranslate(Vector3f(2, 0, 0));
    middle->SetLocalScale(Vector3f(2, 1, 1));
    // The offset turn reaches only middle's render transform; the expected rows show leaf's world
    // transform unaffected by it.
    middle->SetOffsetRotate(kAboutY90);
    leaf->SetLocalTranslate(Vector3f(0, 1, 0));
    leaf->SetLocalRotate(kAboutX90);
    leaf->SetLocalScale(Vector3f(1, 1, 3));
    // The offset moves what is drawn 5 along leaf's own Z, whose world direction has length 3
    // along X; 5 × 3 = 15 is the gap between leaf's world and render translations.
    leaf->SetOffsetTranslate(Vector3f(0, 0, 5));
    leaf2->SetLocalTranslate(Vector3f(2, 1, 10));
    root->SetChild(0, middle.Get());
    root->SetChild(1, leaf2.Get());
    middle->SetChild(0, leaf.Get());
  }
};

}  // namespace

// One UpdateWorldState from the root fills every row; world and render matrices differ only on
// nodes that carry an offset.
TEST(SpatialTransform, ComposesWorldAndRenderTransformsDownThreeLevels) {
  Hierarchy h;
  h.root->UpdateWorldState(0.0f);
  h.root->UpdateWorldBound();

  struct Row {
    const char* name;
    Spatial* node;
    Matrix4f world;
    Matrix4f render;
  };
  // Worked by hand: rotation columns times the scales, translations through the parents.
  const Row rows[] = {
      {"root", h.root.Get(),
       Matrix4f(0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1),
       Matrix4f(0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1)},
      {"middle", h.middle.Get(),
       Matrix4f(0, -1, 0, 1, 2, 0, 0, 4, 0, 0, 1, 3, 0, 0, 0, 1),
       Matrix4f(0, -1, 0, 1, 0, 0, 2, 4, -1, 0, 0, 3, 0, 0, 0, 1)},
      {"leaf", h.leaf.Get(),
       Matrix4f(0, 0, 3, 0, 2, 0, 0, 4, 0, 1, 0, 3, 0, 0, 0, 1),
       Matrix4f(0, 0, 3, 15, 2, 0, 0, 4, 0, 1, 0, 3, 0, 0, 0, 1)},
      {"leaf2", h.leaf2.Get(),
       Matrix4f(0, -1, 0, 0, 1, 0, 0, 4, 0, 0, 1, 13, 0, 0, 0, 1),
       Matrix4f(0, -1, 0, 0, 1, 0, 0, 4, 0, 0, 1, 13, 0, 0, 0, 1)},
  };
  // Example, middle: its 2 along X, turned by root's Rz, becomes (0, 2, 0); added to root's (1, 2,
  // 3) it gives the translation (1, 4, 3), and its X column doubles to (0, 2, 0).
  for (const Row& row : rows) {
    // SCOPED_TRACE tags each failure with the row's name, since all rows share one loop.
    SCOPED_TRACE(row.name);
    ExpectMatrixNear(row.node->GetWorldTransform(), row.world);
    ExpectMatrixNear(row.node->GetRenderTransform(), row.render);
  }
}

// World rotate, translate and uniform scale are checked against hand values and against the
// translation column of the matching 4x4 frame, so triple and matrix agree on where the model
// origin lands.
TEST(SpatialTransform, TheWorldTripleFollowsTheParents) {
  // Root: at (1, 2, 3), turned 90 degrees about Z, scaled 2. Middle: 1 along the root's X,
  // turned 90 degrees about X, scaled 3. Leaf: 1 along the middle's Y, drawn 1 further along
  // its own Z, turned 90 degrees about Y and stretched 2 along Y.
  Pointer<Node> root = new Node();
  Pointer<Node> middle = new Node();
  Pointer<TestLeaf> leaf = new TestLeaf();
  root->SetLocalTranslate(Vector3f(1, 2, 3));
  root->SetLocalRotate(kAboutZ90);
  root->SetLocalScale(Vector3f(2, 2, 2));
  middle->SetLocalTranslate(Vector3f(1, 0, 0));
  middle->SetLocalRotate(kAboutX90);
  middle->SetLocalScale(Vector3f(3, 3, 3));
  leaf->SetLocalTranslate(Vector3f(0, 1, 0));
  leaf->SetOffsetTranslate(Vector3f(0, 0, 1));
  leaf->SetOffsetRotate(kAboutY90);
  leaf->SetOffsetScale(Vector3f(1, 2, 1));
  root->SetChild(0, middle.Get());
  middle->SetChild(0, leaf.Get());
  root->UpdateWorldState(0.0f);

  struct Row {
    const char* name;
    UniformPlacement placement;
    Matrix3f rotate;
    Vector3f translate;
    float scale;
    const Matrix4f* frame;  // the 4x4 frame that puts the model origin at the same place
  };
  // Root's Rz followed by middle's Rx; the leaf has no local turn, so it shares this rotation.
  const Matrix3f z_then_x(0, 0, 1, 1, 0, 0, 0, 1, 0);
  // Packs the three world getters into a UniformPlacement, so world rows and the drawn row compare
  // alike.
  auto world = [](const Spatial& s) {
    return UniformPlacement{s.GetWorldRotate(), s.GetWorldTranslate(), s.GetWorldScale()};
  };
  // Worked by hand: (1, 2, 3) + 2 Rz (1, 0, 0) = (1, 4, 3); then + 6 RzRx (0, 1, 0) = (1, 4, 9);
  // the offset adds 6 RzRx (0, 0, 1) = (6, 0, 0) and a turn about Y, and doubles the scale.
  const Row rows[] = {
      {"root", world(*root), Matrix3f(0, -1, 0, 1, 0, 0, 0, 0, 1), {1, 2, 3}, 2,
       &root->GetWorldTransform()},
      {"middle", world(*middle), z_then_x, {1, 4, 3}, 6, &middle->GetWorldTransform()},
      {"leaf", world(*leaf), z_then_x, {1, 4, 9}, 6, &leaf->GetWorldTransform()},
      {"leaf as drawn", leaf->GetRenderPlacement(), Matrix3f(-1, 0, 0, 0, 0, 1, 0, 1, 0),
       {7, 4, 9}, 12, &leaf->GetRenderTransform()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    zel_test::ExpectMatrix3Near(row.placement.Rotate, row.rotate, 1e-6f);
    zel_test::ExpectVectorNear(row.placement.Translate, row.translate);
    EXPECT_NEAR(row.placement.Scale, row.scale, 1e-6f);
    // Column 3 of the frame must equal the triple's translation; for the drawn leaf, (1, 4, 9)
    // plus the offset's (6, 0, 0) gives (7, 4, 9).
    const Matrix4f& m = *row.frame;
    zel_test::ExpectVectorNear(Vector3f(m.m[0][3], m.m[1][3], m.m[2][3]), row.translate);
  }
}

TEST(SpatialTransform, BelowParentsAtRestTheTripleIsTheLocalPlacement) {
  // Bit for bit: a parent at rest changes nothing of its child's placement; the scale is the
  // largest local component.
  Pointer<Node> root = new Node();
  Pointer<Node> middle = new Node();
  Pointer<TestLeaf> leaf = new TestLeaf();
  // A unit quaternion with all four components non-zero, so exact equality would catch any extra
  // rounding picked up from the parents.
  const Quaternion q(0.5f, 0.5f, -0.5f, 0.5f);
  leaf->SetLocalTranslate(Vector3f(1.1f, 2.2f, 3.3f));
  leaf->SetLocalRotate(q);
  leaf->SetLocalScale(Vector3f(0.5f, 0.7f, 0.3f));
  root->SetChild(0, middle.Get());
  middle->SetChild(0, leaf.Get());
  root->UpdateWorldState(0.0f);
  // EXPECT_EQ, not a tolerance: identity parents must pass every value through unchanged.
  EXPECT_EQ(leaf->GetWorldRotate(), Quaternion::ToRotationMatrix(q));
  EXPECT_EQ(leaf->GetWorldTranslate(), Vector3f(1.1f, 2.2f, 3.3f));
  // 0.7 is the largest of (0.5, 0.7, 0.3).
  EXPECT_EQ(leaf->GetWorldScale(), 0.7f);
  const UniformPlacement drawn = leaf->GetRenderPlacement();
  EXPECT_EQ(drawn.Rotate, leaf->GetWorldRotate());
  EXPECT_EQ(drawn.Translate, leaf->GetWorldTranslate());
  EXPECT_EQ(drawn.Scale, leaf->GetWorldScale());
}

TEST(SpatialTransform, TheTriplesScaleIsTheLargestComponentOnWhicheverAxis) {
  // The parent's largest component is 3 on each axis in turn, the child's offset scale 5 on
  // each axis in turn; the child stands 1 along the parent's Z, so 3 from the origin.
  struct Row {
    const char* name;
    Vector3f parent_scale;
    Vector3f offset_scale;
  };
  const Row rows[] = {
      {"largest along x", {3, 1, 2}, {5, 1, 2}},
      {"largest along y", {1, 3, 2}, {1, 5, 2}},
      {"largest along z", {1, 2, 3}, {1, 2, 5}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Pointer<Node> parent = new Node();
    parent->SetLocalScale(row.parent_scale);
    Pointer<TestLeaf> leaf = new TestLeaf();
    leaf->SetLocalTranslate(Vector3f(0, 0, 1));
    leaf->SetOffsetScale(row.offset_scale);
    parent->SetChild(0, leaf.Get());
    parent->UpdateWorldState(0.0f);
    // Whichever axis holds the 3, the uniform world scale is that largest component.
    EXPECT_FLOAT_EQ(parent->GetWorldScale(), 3.0f);
    EXPECT_FLOAT_EQ(leaf->GetWorldScale(), 3.0f);
    // The translation uses the uniform scale 3, not the parent's Z component, which is only 2 in
    // the first two rows.
    zel_test::ExpectVectorNear(leaf->GetWorldTranslate(), Vector3f(0, 0, 3));
    // 3 × 5 = 15: the drawn scale multiplies the world scale by the offset's largest component, on
    // any axis.
    EXPECT_FLOAT_EQ(leaf->GetRenderPlacement().Scale, 15.0f);
  }
}

TEST(SpatialTransform, BoundsUniteUpTheHierarchy) {
  Hierarchy h;
  h.root->UpdateWorldState(0.0f);
  h.root->UpdateWorldBound();
  struct Row {
    const char* name;
    Spatial* node;
    Vector3f centre;
    float radius;
  };
  // L: unit sphere scaled by its largest axis (3); M: L's; R: L's sphere (z 0..6) and L2's
  // (z 12..14) together span z 0..14 on the line x = 0, y = 4.
  const Row rows[] = {
      {"leaf", h.leaf.Get(), Vector3f(0, 4, 3), 3.0f},
      {"leaf2", h.leaf2.Get(), Vector3f(0, 4, 13), 1.0f},
      {"middle", h.middle.Get(), Vector3f(0, 4, 3), 3.0f},
      {"root", h.root.Get(), Vector3f(0, 4, 7), 7.0f},
  };
  // The 1e-5 tolerance absorbs float error from the sqrt(0.5) quaternions in the hierarchy.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    zel_test::ExpectVectorNear(row.node->GetWorldBound().Centre, row.centre);
    EXPECT_NEAR(row.node->GetWorldBound().Radius, row.radius, 1e-5f);
  }
}

// A root's world and render transforms come from its local fields alone, T·R·S with the scale
// applied along axes turned by the scale rotation; with no offset both must match.
TEST(SpatialTransform, ScaleStepOfARootNode) {
  struct Row {
    const char* name;
    Vector3f translate;
    Quaternion rotate;
    Vector3f scale;
    Quaternion scale_rotate;
    Matrix4f world;
  };
  const Row rows[] = {
      // Zero quaternions and unit scale: the identity.
      {"defaults", Vector3f(), Quaternion(), Vector3f(1, 1, 1), Quaternion(), Matrix4f::IDENTITY},
      // Scale 2 along X, with the scale axes turned 90 degrees about Z: Y is what doubles.
      {"rotated scale axes", Vector3f(), Quaternion(), Vector3f(2, 1, 1), kAboutZ90,
       Matrix4f(1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)},
      // Non-uniform scale after a turn about X: T * R * S.
      {"turned and scaled", Vector3f(4, 5, 6), kAboutX90, Vector3f(2, 3, 4), Quaternion(),
       Matrix4f(2, 0, 0, 4, 0, 0, -4, 5, 0, 3, 0, 6, 0, 0, 0, 1)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh node per row, so no state carries over from an earlier row.
    Pointer<Node> node = new Node();
    node->SetLocalTranslate(row.translate);
    node->SetLocalRotate(row.rotate);
    node->SetLocalScale(row.scale);
    node->SetLocalScaleRotate(row.scale_rotate);
    node->UpdateWorldState(0.0f);
    ExpectMatrixNear(node->GetWorldTransform(), row.world);
    ExpectMatrixNear(node->GetRenderTransform(), row.world);
  }
}

// A leaf that was never updated reports identity transforms, identity rotation and scale 1.
TEST(SpatialTransform, TransformsStartAtIdentity) {
  Pointer<TestLeaf> leaf = new TestLeaf();
  EXPECT_EQ(leaf->GetWorldTransform(), Matrix4f::IDENTITY);
  EXPECT_EQ(leaf->GetRenderTransform(), Matrix4f::IDENTITY);
  EXPECT_EQ(leaf->GetWorldRotate(), Matrix3f::IDENTITY);
  EXPECT_EQ(leaf->GetWorldScale(), 1.0f);
}

// Updating from the leaf walks up to the root and runs each ancestor's world update on the way
// down; each of those recurses into its children.
TEST(SpatialTransform, UpdateFromRootRunsEachAncestorOnTheWayDown) {
  Hierarchy h;
  Spatial::UpdateWorldStateFromRoot(h.leaf.Get(), 2.0f);
  // The root's update reaches the leaf, the middle node's again, then the leaf's own.
  EXPECT_EQ(h.leaf->world_updates, 3);
  // leaf2 sits only under the root, so only the root's pass reaches it.
  EXPECT_EQ(h.leaf2->world_updates, 1);
  EXPECT_EQ(h.leaf->GetTime(), 2.0f);
  // The middle node's bound already equals the leaf's sphere, so this entry point also brings
  // bounds up to date without a separate UpdateWorldBound call.
  zel_test::ExpectVectorNear(h.middle->GetWorldBound().Centre, Vector3f(0, 4, 3));
}

// Three controllers are chained on one leaf by SetNext; each pass must run just the controller
// whose mode it serves.
TEST(SpatialControllers, EachPassRunsOnlyItsMode) {
  Pointer<TestLeaf> leaf = new TestLeaf();
  Pointer<TestController> pre = new TestController();
  Pointer<TestController> transform = new TestController();
  Pointer<TestController> post = new TestController();
  pre->SetMode(Controller::PREPROCESS);
  transform->SetMode(Controller::TRANSFORM);
  post->SetMode(Controller::POSTPROCESS);
  // The setters return false on refusal, so ASSERT stops before a half-built chain is tested.
  ASSERT_TRUE(leaf->SetControllers(pre.Get()));
  ASSERT_TRUE(pre->SetNext(transform.Get()));
  ASSERT_TRUE(transform->SetNext(post.Get()));

  struct Row {
    const char* pass;
    void (*run)(Spatial&, float);
    TestController* expected;
  };
  // The world-state pass is the one that runs TRANSFORM controllers.
  const Row rows[] = {
      {"preprocess", [](Spatial& s, float t) { s.UpdatePreprocessControllers(t); }, pre.Get()},
      {"world", [](Spatial& s, float t) { s.UpdateWorldState(t); }, transform.Get()},
      {"postprocess", [](Spatial& s, float t) { s.UpdatePostprocessControllers(t); }, post.Get()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pass);
    TestController::update_log.clear();
    row.run(*leaf, 1.5f);
    ASSERT_EQ(TestController::update_log.size(), 1u);
    EXPECT_EQ(TestController::update_log[0], row.expected);
  }
}

// Order inside UpdateWorldState: controllers of the attached render states, then those of the
// effects, then the node's own.
TEST(SpatialControllers, WorldUpdateRunsStateAndEffectControllersBeforeTransformOnes) {
  Pointer<StatesNode<Node>> node = new StatesNode<Node>();
  Pointer<WireframeState> state = new WireframeState();
  Pointer<TestController> state_controller = new TestController();
  state_controller->SetMode(Controller::PREPROCESS);  // states run all modes
  state->SetControllers(state_controller.Get());
  node->Attach(state.Get());
  Pointer<TestEffect> effect = new TestEffect();
  Pointer<TestController> effect_controller = new TestController();
  effect->SetControllers(effect_controller.Get());
  ASSERT_TRUE(node->AttachEffectState(effect.Get()));
  Pointer<TestController> own = new TestController();
  node->SetControllers(own.Get());

  TestController::update_log.clear();
  node->UpdateWorldState(4.0f);
  const std::vector<TestController*> expected = {state_controller.Get(), effect_controller.Get(),
                                                 own.Get()};
  EXPECT_EQ(TestController::update_log, expected);
  EXPECT_EQ(node->GetTime(), 4.0f);
}

TEST(SpatialRenderStates, InnerStatesOverrideOuterOnesAndPopBack) {
  Pointer<StatesNode<Node>> root = new StatesNode<Node>();
  Pointer<StatesNode<Node>> inner = new StatesNode<Node>();
  Pointer<TestLeaf> inside = new TestLeaf();
  Pointer<TestLeaf> sibling = new TestLeaf();
  Pointer<CullState> outer_cull = new CullState();
  Pointer<CullState> inner_cull = new CullState();
  Pointer<WireframeState> wire = new WireframeState();
  root->Attach(outer_cull.Get());
  inner->Attach(inner_cull.Get());
  inner->Attach(wire.Get());
  root->SetChild(0, inner.Get());
  root->SetChild(1, sibling.Get());
  inner->SetChild(0, inside.Get());

  // Starting at the root, the walk resolves every leaf below it in one pass.
  Spatial::UpdateRenderStates(root.Get(), nullptr);
  EXPECT_EQ(inside->resolved[RenderState::CULL].Get(), inner_cull.Get());
  EXPECT_EQ(inside->resolved[RenderState::WIREFRAME].Get(), wire.Get());
  EXPECT_EQ(sibling->resolved[RenderState::CULL].Get(), outer_cull.Get());
  EXPECT_EQ(sibling->resolved[RenderState::WIREFRAME].Get(),
            DefaultRenderStates[RenderState::WIREFRAME]);
  // Every kind that was not attached resolves to its DefaultRenderStates entry.
  for (int t = 0; t < RenderState::TYPE_COUNT; ++t) {
    if (t == RenderState::CULL || t == RenderState::WIREFRAME) continue;
    EXPECT_EQ(inside->resolved[t].Get(), DefaultRenderStates[t]) << "type " << t;
  }

  // A walk that starts at the inner node pushes the root's states first: same result.
  inside->resolved[RenderState::CULL] = nullptr;
  Spatial::UpdateRenderStates(inner.Get(), nullptr);
  EXPECT_EQ(inside->resolved[RenderState::CULL].Get(), inner_cull.Get());
  // Starting at the sibling still picks up the root's cull state through the parent chain.
  Spatial::UpdateRenderStates(sibling.Get(), nullptr);
  EXPECT_EQ(sibling->resolved[RenderState::CULL].Get(), outer_cull.Get());

  // GetRenderState returns the node's own attached state of a kind, or null when it has none, as
  // for fog here.
  EXPECT_EQ(inner->GetRenderState(RenderState::WIREFRAME).Get(), wire.Get());
  EXPECT_EQ(inner->GetRenderState(RenderState::FOG).Get(), nullptr);
}

TEST(SpatialDraw, DrawsOnlyVisibleUnculledNodesAndKeepsThePlaneMask) {
  Pointer<Node> root = new Node();
  Pointer<TestLeaf> shown = new TestLeaf();
  Pointer<TestLeaf> hidden = new TestLeaf();
  Pointer<TestLeaf> culled = new TestLeaf();
  Pointer<TestLeaf> last = new TestLeaf();
  hidden->SetVisible(false);
  culled->SetForceCull(true);
  // shown's Draw overwrites the camera's plane mask, and the renderer's draw path must put the old
  // mask back.
  shown->spoil_plane_mask = 0x3;
  root->SetChild(0, shown.Get());
  root->SetChild(1, hidden.Get());
  root->SetChild(3, culled.Get());  // slot 2 stays empty
  root->SetChild(4, last.Get());
  Spatial::UpdateRenderStates(root.Get(), nullptr);

  Pointer<RecordingRenderer> renderer = new RecordingRenderer();
  zel_test::ClearDrawLog();
  renderer->DrawScene(root.Get());
  EXPECT_TRUE(TestLeaf::draw_log.empty()) << "nothing is drawn without a camera";

  Pointer<Camera> camera = new Camera();
  // A mask unlike shown's 0x3, so the check after drawing can tell whether it was restored.
  camera->SetPlaneMask(0x2A);
  renderer->SetCamera(camera.Get());
  renderer->DrawScene(root.Get());
  const std::vector<TestLeaf*> expected = {shown.Get(), last.Get()};
  EXPECT_EQ(TestLeaf::draw_log, expected);
  EXPECT_EQ(camera->GetPlaneMask(), 0x2A);
  // Each drawn leaf sent its resolved states: the default cull state, once per leaf.
  EXPECT_EQ(renderer->ArgumentsOf("SetCullState"),
            (std::vector<const void*>{DefaultRenderStates[RenderState::CULL],
                                      DefaultRenderStates[RenderState::CULL]}));

  zel_test::ClearDrawLog();
  // Culling the root stops the walk at the top, so none of its children draw.
  root->SetForceCull(true);
  renderer->DrawScene(root.Get());
  EXPECT_TRUE(TestLeaf::draw_log.empty());
  renderer->SetCamera(nullptr);
}

TEST(SpatialEffects, AttachAppendsAndDetachUnlinks) {
  Pointer<TestLeaf> leaf = new TestLeaf();
  Pointer<TestEffect> a = new TestEffect();
  Pointer<TestEffect> b = new TestEffect();
  Pointer<TestEffect> c = new TestEffect();
  EXPECT_TRUE(leaf->AttachEffectState(a.Get()));
  EXPECT_TRUE(leaf->AttachEffectState(b.Get()));
  EXPECT_TRUE(leaf->AttachEffectState(c.Get()));
  EXPECT_FALSE(leaf->AttachEffectState(b.Get())) << "an effect with a target is refused";
  EXPECT_FALSE(leaf->AttachEffectState(nullptr));
  // Attach appends: a heads the chain, next links run a, b, c, and each attached effect records
  // the leaf as its target.
  EXPECT_EQ(leaf->GetEffectStates(), a.Get());
  EXPECT_EQ(a->GetNext(), b.Get());
  EXPECT_EQ(b->GetNext(), c.Get());
  EXPECT_EQ(b->GetTarget(), leaf.Get());

  // Detaching from the middle relinks a to c and clears b's next and target, which is what lets b
  // be attached again.
  EXPECT_TRUE(leaf->DetachEffectState(b.Get()));
  EXPECT_EQ(a->GetNext(), c.Get());
  EXPECT_EQ(b->GetNext(), nullptr);
  EXPECT_EQ(b->GetTarget(), nullptr);
  // b is no longer in the chain, so a second detach returns false.
  EXPECT_FALSE(leaf->DetachEffectState(b.Get()));
  // Removing the head moves the start of the chain to c.
  EXPECT_TRUE(leaf->DetachEffectState(a.Get()));
  EXPECT_EQ(leaf->GetEffectStates(), c.Get());
  // Detached, it can be attached again (at the end).
  EXPECT_TRUE(leaf->AttachEffectState(a.Get()));
  EXPECT_EQ(c->GetNext(), a.Get());
}

// Keys 1025 to 1029 give raw pointers to the local translate, rotate, scale, scale rotation and
// the visible byte, so each cast must match that field's type.
TEST(SpatialKeys, PlacementFieldsAreKeyed) {
  Pointer<TestLeaf> leaf = new TestLeaf();
  *static_cast<Vector3f*>(leaf->GetKeyedValue(1025)) = Vector3f(7, 8, 9);
  *static_cast<Quaternion*>(leaf->GetKeyedValue(1026)) = kAboutZ90;
  *static_cast<Vector3f*>(leaf->GetKeyedValue(1027)) = Vector3f(2, 2, 2);
  *static_cast<Quaternion*>(leaf->GetKeyedValue(1028)) = kAboutX90;
  *static_cast<uint8_t*>(leaf->GetKeyedValue(1029)) = 0;
  EXPECT_EQ(leaf->GetLocalTranslate(), Vector3f(7, 8, 9));
  EXPECT_EQ(leaf->GetLocalRotate(), kAboutZ90);
  EXPECT_EQ(leaf->GetLocalScale(), Vector3f(2, 2, 2));
  EXPECT_EQ(leaf->GetLocalScaleRotate(), kAboutX90);
  EXPECT_FALSE(leaf->IsVisible());
}

// Every stored field gets a distinct value so a swapped field would show; the states and the
// effect are linked by record id.
TEST(SpatialStream, StoredFieldsLoadInOrderAndSaveBack) {
  SpatialPart part;
  part.local_rotate = Quaternion(0.5f, 0.5f, 0.5f, 0.5f);
  part.local_translate = Vector3f(1, 2, 3);
  part.local_scale = Vector3f(4, 5, 6);
  part.local_scale_rotate = Quaternion(1, 0, 0, 0);
  part.visible = 0;
  part.offset_rotate = Quaternion(0, 1, 0, 0);
  part.offset_translate = Vector3f(7, 8, 9);
  part.offset_scale = Vector3f(0.5f, 0.25f, 2);
  part.offset_scale_rotate = Quaternion(0, 0, 1, 0);
  part.effect_id = 5;
  part.state_ids = {3, 0, 2};  // wireframe, one that names nothing, cull
  StreamBuilder b;
  b.TopLevel();
  // 2.5 is the model-sphere radius that TestLeaf stores after its Spatial part.
  zel_test::LeafRecord(b, 1, "leaf", part, 2.5f);
  b.ObjectPart("ZelCullState", 2, "cull", 0, 2, 0).Byte(1).Int32(1).Int32(0);
  b.ObjectPart("ZelWireframeState", 3, "wire", 0, 3, 0).Byte(1);
  b.ObjectPart("ZelTestEffect", 5, "fx", 0, 5, 0).EffectPart(1, 0);

  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  auto* leaf = static_cast<TestLeaf*>(Object::CastTo(stream.GetTopLevel(0), TestLeaf::TYPE));
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf->GetLocalRotate(), part.local_rotate);
  EXPECT_EQ(leaf->GetLocalTranslate(), part.local_translate);
  EXPECT_EQ(leaf->GetLocalScale(), part.local_scale);
  EXPECT_EQ(leaf->GetLocalScaleRotate(), part.local_scale_rotate);
  EXPECT_FALSE(leaf->IsVisible());
  EXPECT_EQ(leaf->GetOffsetRotate(), part.offset_rotate);
  EXPECT_EQ(leaf->GetOffsetTranslate(), part.offset_translate);
  EXPECT_EQ(leaf->GetOffsetScale(), part.offset_scale);
  EXPECT_EQ(leaf->GetOffsetScaleRotate(), part.offset_scale_rotate);
  EXPECT_EQ(leaf->model_bound.Radius, 2.5f);
  ASSERT_NE(leaf->GetEffectStates(), nullptr);
  EXPECT_STREQ(leaf->GetEffectStates()->GetName(), "fx");
  ASSERT_EQ(leaf->GetRenderStates().size(), 3u);
  ASSERT_NE(leaf->GetRenderStates()[0].Get(), nullptr);
  EXPECT_STREQ(leaf->GetRenderStates()[0]->GetName(), "wire");
  // The id-0 entry stays as a null slot rather than being dropped, which keeps the list at 3.
  EXPECT_EQ(leaf->GetRenderStates()[1].Get(), nullptr);
  ASSERT_NE(leaf->GetRenderStates()[2].Get(), nullptr);
  EXPECT_STREQ(leaf->GetRenderStates()[2]->GetName(), "cull");
  // Object part + 121 + 4 per entry, plus the leaf's own 16 bytes.
  EXPECT_EQ(leaf->GetDiskSize(), leaf->Object::GetDiskSize() + 121 + 12 + 16);
  EXPECT_EQ(leaf->Spatial::GetMemorySize(), 476 + 8 * 3 + 5);
  // FindByName searches the attached render states as well as the node itself.
  EXPECT_EQ(leaf->FindByName("cull"), leaf->GetRenderStates()[2].Get());
  EXPECT_EQ(leaf->FindByName("fx"), nullptr) << "the effects are not searched";

  zel_test::ExpectRoundTrip({leaf});
}

// Ids of the wrong class are refused when linking: the effect slot takes no render state, and the
// state list keeps a null entry where an effect was named.
TEST(SpatialStream, AnEffectIdNamingAStateLeavesTheChainEmpty) {
  SpatialPart part;
  part.effect_id = 2;  // a render state, not an effect
  part.state_ids = {3};  // an effect, not a render state
  StreamBuilder b;
  b.TopLevel();
  zel_test::LeafRecord(b, 1, "leaf", part);
  b.ObjectPart("ZelWireframeState", 2, "wire", 0, 2, 0).Byte(1);
  b.ObjectPart("ZelTestEffect", 3, "fx", 0, 3, 0).EffectPart(0, 0);
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  auto* leaf = static_cast<TestLeaf*>(Object::CastTo(stream.GetTopLevel(0), TestLeaf::TYPE));
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf->GetEffectStates(), nullptr);
  ASSERT_EQ(leaf->GetRenderStates().size(), 1u);
  EXPECT_EQ(leaf->GetRenderStates()[0].Get(), nullptr);
  Spatial::UpdateRenderStates(leaf, nullptr);  // the empty entry is skipped
  // Neither update may touch the null entry; returning normally is the check.
  leaf->UpdateWorldState(0.0f);
}

TEST(SpatialStream, AStateCountBeyondTheBlockFailsTheLoad) {
  SpatialPart part;
  StreamBuilder b;
  b.TopLevel();
  b.ObjectPart("ZelTestLeaf", 1, "", 0, 1, 0);
  zel_test::WriteSpatialPart(b, part);
  // The last 4 bytes of the spatial part are its state count, replaced here by a count with no ids
  // behind it, so the reader runs out of bytes.
  b.bytes.resize(b.bytes.size() - 4);
  b.Int32(1000000);  // the state count, with no ids behind it
  // live_count goes up in TestLeaf's constructor and down in its destructor, so an equal count
  // after the stream is gone shows the half-loaded leaf was destroyed.
  const int before = TestLeaf::live_count;
  {
    SceneStream stream;
    EXPECT_FALSE(zel_test::LoadBytes(stream, b.bytes));
    EXPECT_EQ(stream.GetTopLevelCount(), 0);
  }
  EXPECT_EQ(TestLeaf::live_count, before) << "the object of the failed load is freed";
}

// Spatial's part of the tree has 12 strings: a header, eight placement lines, the node bound and
// two flags. Its three children hold the Object part, the effect list and the render-state list.
TEST(SpatialText, ExpandedTreeListsPlacementFlagsEffectsAndStates) {
  Pointer<StatesNode<Node>> node = new StatesNode<Node>();
  node->SetName("n");
  node->SetLocalTranslate(Vector3f(1, 2, 3));
  node->SetForceCull(true);
  Pointer<WireframeState> wire = new WireframeState();
  node->Attach(wire.Get());
  Pointer<TestEffect> effect = new TestEffect();
  node->AttachEffectState(effect.Get());
  // The qualified call builds Spatial's own part, not the Node tree.
  std::unique_ptr<TextTree> tree = node->Spatial::BuildTextTree(true);
  ASSERT_EQ(tree->GetStringCount(), 12);
  const char* const expected[] = {
      "ZelSpatial <n>",
      "local translate = (x: 1.000000, y: 2.000000, z: 3.000000)",
      "local rotate = (w: 0.000, x: 0.000, y: 0.000, z: 0.000)",
      "local scale = (x: 1.000000, y: 1.000000, z: 1.000000)",
      "local scale rotation = (w: 0.000, x: 0.000, y: 0.000, z: 0.000)",
      "offset translate = (x: 0.000000, y: 0.000000, z: 0.000000)",
      "offset rotate = (w: 0.000, x: 0.000, y: 0.000, z: 0.000)",
      "offset scale = (x: 1.000000, y: 1.000000, z: 1.000000)",
      "offset scale rotation = (w: 0.000, x: 0.000, y: 0.000, z: 0.000)",
      "node bound = (x: 0.000000, y: 0.000000, z: 0.000000, r: 0.000000)",
      "force cull = true",
      "visible = true",
  };
  for (int i = 0; i < 12; ++i) EXPECT_STREQ(tree->GetString(i), expected[i]) << i;
  ASSERT_EQ(tree->GetChildCount(), 3);
  // rfind from position 0 tests only the prefix, leaving the rest of the Object line unchecked.
  EXPECT_EQ(std::string(tree->GetChild(0)->GetString(0)).rfind("ZelObject <n>", 0), 0u);
  EXPECT_STREQ(tree->GetChild(1)->GetString(0), "Effect States");
  ASSERT_EQ(tree->GetChild(1)->GetChildCount(), 1);
  EXPECT_STREQ(tree->GetChild(2)->GetString(0), "Render States");
  ASSERT_EQ(tree->GetChild(2)->GetChildCount(), 1);
  EXPECT_EQ(std::string(tree->GetChild(2)->GetChild(0)->GetString(0)).rfind("ZelWireframeState", 0),
            0u);
}
