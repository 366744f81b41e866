/*
 * Tests the render state stack, which holds one row of states per state kind and resolves the rows
 * into one array with a slot for each kind. The Walk fixture builds a fresh stack, prepares it
 * with InitializeStack and resolves it into Pointer slots, so each test pushes and pops states and
 * then checks what each slot resolves to. For most kinds the innermost pushed state wins and the
 * outer one returns after the pop. Light states are merged into a new state instead, and a row
 * that reaches depth 127 ignores further pushes and their pops.
 */
#include "engine/scene/render_state_stack.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/scene/alpha_state.h"
#include "engine/scene/cull_state.h"
#include "engine/scene/default_render_states.h"
#include "engine/scene/light_state.h"
#include "engine/scene/point_light.h"
#include "engine/scene/texture.h"
#include "engine/scene/texture_state.h"

using namespace zel;

namespace {

// A state of its own class that claims the texture kind.
class ClaimsTextureKind : public RenderState {
 public:
  static const TypeRecord TYPE;
  // The type record is this class's own, but the kind it reports is TEXTURE, so the test can show
  // that the row is chosen from GetStateType and not from the type record.
  const TypeRecord& GetTypeRecord() const override { return TYPE; }
  int32_t GetStateType() const override { return TEXTURE; }

 protected:
  // A protected destructor stops instances from being made on the stack or deleted directly, so
  // they are held only through Pointer.
  ~ClaimsTextureKind() override = default;
};
// The record names RenderState's record as its base, so casts to RenderState succeed for this
// class.
const TypeRecord ClaimsTextureKind::TYPE("TestClaimsTextureKind", &RenderState::TYPE);

// A fresh stack per test, so pushes in one test never leak into another.
struct Walk {
  Walk() {
    stack = std::make_unique<RenderStateStack>();
    // The stack is prepared here, before any push or resolve touches it.
    RenderState::InitializeStack(*stack);
  }
  // Each call overwrites every resolved slot, replacing the references held from the previous
  // call.
  void Resolve() { RenderState::ResolveStack(*stack, resolved); }
  std::unique_ptr<RenderStateStack> stack;
  // The entries hold counted references, which is why a resolved state's reference count rises by
  // one and why a merged light state can live by this array alone.
  Pointer<RenderState> resolved[RenderState::TYPE_COUNT];
};

// Returns every light slot of a light state, empty slots included as null, so the expected vectors
// list all eight slots; any state that is not a LightState gives an empty vector.
std::vector<Light*> LightsOf(RenderState* state) {
  std::vector<Light*> lights;
  auto* ls = static_cast<LightState*>(Object::CastTo(state, LightState::TYPE));
  if (!ls) return lights;
  for (const Pointer<Light>& l : ls->Lights) lights.push_back(l.Get());
  return lights;
}

}  // namespace

TEST(RenderStateStack, EmptyStackResolvesToTheDefaults) {
  Walk walk;
  walk.Resolve();
  // With nothing pushed, every kind falls back to its entry in DefaultRenderStates.
  for (int32_t t = 0; t < RenderState::TYPE_COUNT; ++t) {
    EXPECT_EQ(walk.resolved[t].Get(), DefaultRenderStates[t]) << t;
  }
  // The default light state itself, not a merged copy, below no light state.
  EXPECT_EQ(walk.resolved[RenderState::LIGHT].Get(), DefaultRenderStates[RenderState::LIGHT]);
}

TEST(RenderStateStack, InnerStateWinsAndTheOuterComesBackAfterThePop) {
  Pointer<CullState> outer(new CullState());
  Pointer<CullState> inner(new CullState());
  Walk walk;
  RenderState::PushOnStack(outer.Get(), *walk.stack);
  RenderState::PushOnStack(inner.Get(), *walk.stack);
  walk.Resolve();
  EXPECT_EQ(walk.resolved[RenderState::CULL].Get(), inner.Get());
  // Only the CULL row was pushed, so the alpha slot still resolves to its default.
  EXPECT_EQ(walk.resolved[RenderState::ALPHA].Get(), DefaultRenderStates[RenderState::ALPHA]);
  // Pops run innermost first, mirroring the pushes.
  RenderState::PopFromStack(inner.Get(), *walk.stack);
  walk.Resolve();
  EXPECT_EQ(walk.resolved[RenderState::CULL].Get(), outer.Get());
  RenderState::PopFromStack(outer.Get(), *walk.stack);
  walk.Resolve();
  EXPECT_EQ(walk.resolved[RenderState::CULL].Get(), DefaultRenderStates[RenderState::CULL]);
}

TEST(RenderStateStack, ResolvingTwiceKeepsTheCounts) {
  Pointer<AlphaState> alpha(new AlphaState());
  Walk walk;
  RenderState::PushOnStack(alpha.Get(), *walk.stack);
  walk.Resolve();
  // Two references: the test's own Pointer and the resolved slot, so pushing onto the stack adds
  // none.
  EXPECT_EQ(alpha->GetReferenceCount(), 2);
  // Resolving again puts the same state in the slot and releases the old reference, so the count
  // stays at 2 rather than growing.
  walk.Resolve();
  EXPECT_EQ(alpha->GetReferenceCount(), 2);
  RenderState::PopFromStack(alpha.Get(), *walk.stack);
  walk.Resolve();
  // After the pop the alpha slot holds the default again, so only the test's reference is left.
  EXPECT_EQ(alpha->GetReferenceCount(), 1);
}

TEST(RenderStateStack, FullRowIgnoresPushesAndTheirPops) {
  Pointer<AlphaState> outer(new AlphaState());
  std::vector<Pointer<AlphaState>> fillers;
  // One outer state plus 126 fillers take the row to depth 127, the last push the row accepts.
  for (int i = 0; i < 126; ++i) fillers.push_back(new AlphaState());
  Pointer<AlphaState> refused(new AlphaState());

  Walk walk;
  RenderState::PushOnStack(outer.Get(), *walk.stack);
  for (auto& f : fillers) RenderState::PushOnStack(f.Get(), *walk.stack);
  EXPECT_EQ(walk.stack->Depths[RenderState::ALPHA], 127);
  // The 128th and 129th pushes find the row full.
  RenderState::PushOnStack(refused.Get(), *walk.stack);
  RenderState::PushOnStack(refused.Get(), *walk.stack);
  EXPECT_EQ(walk.stack->Depths[RenderState::ALPHA], 127);
  walk.Resolve();
  // The refused state never became the top, so the last filler is still innermost.
  EXPECT_EQ(walk.resolved[RenderState::ALPHA].Get(), fillers.back().Get());

  // Their pops leave the row as it was, so the outer states stay in place.
  RenderState::PopFromStack(refused.Get(), *walk.stack);
  RenderState::PopFromStack(refused.Get(), *walk.stack);
  EXPECT_EQ(walk.stack->Depths[RenderState::ALPHA], 127);
  // Fillers are popped in reverse push order, leaving the outer state on top.
  for (auto it = fillers.rbegin(); it != fillers.rend(); ++it) {
    RenderState::PopFromStack(it->Get(), *walk.stack);
  }
  walk.Resolve();
  EXPECT_EQ(walk.resolved[RenderState::ALPHA].Get(), outer.Get());
  RenderState::PopFromStack(outer.Get(), *walk.stack);
  RenderState::PopFromStack(outer.Get(), *walk.stack);  // one too many: stays at 0
  EXPECT_EQ(walk.stack->Depths[RenderState::ALPHA], 0);
  walk.Resolve();
  EXPECT_EQ(walk.resolved[RenderState::ALPHA].Get(), DefaultRenderStates[RenderState::ALPHA]);
}

TEST(RenderStateStack, StateGoesOnTheRowItsTypeNames) {
  Pointer<ClaimsTextureKind> odd(new ClaimsTextureKind());
  Walk walk;
  RenderState::PushOnStack(odd.Get(), *walk.stack);
  // Depth 1 after one push, and the state sits at index 1 because index 0 lies below the first
  // pushed state.
  EXPECT_EQ(walk.stack->Depths[RenderState::TEXTURE], 1);
  EXPECT_EQ(walk.stack->Rows[RenderState::TEXTURE][1], odd.Get());
  walk.Resolve();
  EXPECT_EQ(walk.resolved[RenderState::TEXTURE].Get(), odd.Get());
}

TEST(RenderStateStack, InnermostTextureStateReplacesTheOuterOne) {
  Pointer<Texture> t0(new Texture());
  Pointer<Texture> t1(new Texture());
  Pointer<TextureState> outer(new TextureState());
  outer->Textures[0] = t0.Get();
  outer->Textures[1] = t1.Get();
  Pointer<TextureState> inner(new TextureState());
  inner->Textures[1] = t0.Get();
  Walk walk;
  RenderState::PushOnStack(outer.Get(), *walk.stack);
  RenderState::PushOnStack(inner.Get(), *walk.stack);
  // The innermost texture state is taken whole and not merged unit by unit, so outer's unit 0
  // texture does not carry over.
  walk.Resolve();
  // Unit 0, empty in the inner state, stays empty.
  EXPECT_EQ(walk.resolved[RenderState::TEXTURE].Get(), inner.Get());
}

TEST(RenderStateStack, LightStatesMergeWithoutDuplicates) {
  Pointer<PointLight> a(new PointLight()), b(new PointLight()), c(new PointLight());
  Pointer<LightState> outer(new LightState());
  // AttachLight returns the slot index the light went into, filling slots in order from 0.
  EXPECT_EQ(outer->AttachLight(a.Get()), 0);
  EXPECT_EQ(outer->AttachLight(b.Get()), 1);
  Pointer<LightState> inner(new LightState());
  EXPECT_EQ(inner->AttachLight(b.Get()), 0);
  EXPECT_EQ(inner->AttachLight(c.Get()), 1);
  Walk walk;
  RenderState::PushOnStack(outer.Get(), *walk.stack);
  RenderState::PushOnStack(inner.Get(), *walk.stack);
  walk.Resolve();
  RenderState* merged = walk.resolved[RenderState::LIGHT].Get();
  ASSERT_NE(merged, nullptr);
  // Light states are merged into a third state rather than one of the pushed states being picked.
  EXPECT_NE(merged, outer.Get());
  EXPECT_NE(merged, inner.Get());
  // The merged state lives by the resolved entry alone.
  EXPECT_EQ(merged->GetReferenceCount(), 1);
  // Outer's lights come first (a, b), then inner's lights not already present: b is skipped as a
  // duplicate and c takes slot 2; the remaining five of the eight slots stay null.
  std::vector<Light*> expected = {a.Get(), b.Get(), c.Get(), nullptr,
                                  nullptr, nullptr, nullptr, nullptr};
  EXPECT_EQ(LightsOf(merged), expected);
}

// Outer holds five lights and inner four, nine in all for eight slots.
TEST(RenderStateStack, NineLightsResolveToTheFirstEightFromTheRoot) {
  std::vector<Pointer<PointLight>> lights;
  for (int i = 0; i < 9; ++i) lights.push_back(new PointLight());
  Pointer<LightState> outer(new LightState());
  for (int i = 0; i < 5; ++i) outer->AttachLight(lights[i].Get());
  Pointer<LightState> inner(new LightState());
  for (int i = 5; i < 9; ++i) inner->AttachLight(lights[i].Get());
  Walk walk;
  RenderState::PushOnStack(outer.Get(), *walk.stack);
  RenderState::PushOnStack(inner.Get(), *walk.stack);
  walk.Resolve();
  std::vector<Light*> expected;
  // Outer's five come first and inner's first three fill slots 5 to 7, so lights[8] is dropped.
  for (int i = 0; i < 8; ++i) expected.push_back(lights[i].Get());
  EXPECT_EQ(LightsOf(walk.resolved[RenderState::LIGHT].Get()), expected);
}

TEST(RenderStateStack, AttachLightRefusesNullDuplicatesAndAFullState) {
  Pointer<LightState> state(new LightState());
  // A return of 8 (one past the last slot) means the light was refused; null is refused this way.
  EXPECT_EQ(state->AttachLight(nullptr), 8);
  Pointer<PointLight> a(new PointLight());
  EXPECT_EQ(state->AttachLight(a.Get()), 0);
  EXPECT_EQ(state->AttachLight(a.Get()), 8);
  // Another object with the same ID counts as the same light.
  Pointer<PointLight> twin(new PointLight());
  twin->SetID(a->GetID());
  EXPECT_EQ(state->AttachLight(twin.Get()), 8);
  std::vector<Pointer<PointLight>> more;
  // The seven further lights fill slots 1 to 7, leaving the state full.
  for (int i = 0; i < 7; ++i) {
    more.push_back(new PointLight());
    EXPECT_EQ(state->AttachLight(more.back().Get()), i + 1);
  }
  Pointer<PointLight> ninth(new PointLight());
  EXPECT_EQ(state->AttachLight(ninth.Get()), 8);
  // The refused light keeps only the test's reference, so a refused attach takes none.
  EXPECT_EQ(ninth->GetReferenceCount(), 1);
}
