// The billboard-with-trail, TCB curve field and TCB curve morph effects drawn: what they cover
// in the view, in which colour, and the state they leave behind.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/effects/effect_billboard_with_trail.h"
#include "engine/effects/effect_tcb_curve_field.h"
#include "engine/effects/effect_tcb_curve_morph.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/material_state.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "engine/scene/tri_mesh.h"
#include "tests/effects/effect_gl_fixture.h"
#include "tests/effects/point_mesh.h"

using namespace zel;

namespace {

const std::vector<uint8_t> kTrailBlack = {0, 0, 0};

// A one-vertex mesh at the origin with a material attached, as a loaded scene attaches it.
class MaterialMesh : public TriMesh {
 public:
  explicit MaterialMesh(const ColorRGB& diffuse)
      : TriMesh(1, new SmartVector3fDataContainer(1), nullptr, nullptr, nullptr, 0, nullptr,
                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) {
    Pointer<MaterialState> material = new MaterialState();
    material->Diffuse = diffuse;
    RenderStateEntries().push_back(material.Get());
  }

 protected:
  ~MaterialMesh() override = default;
};

class TrailAndCurveGlTest : public effects_test::EffectGlTest {
 protected:
  // Every pixel that is not black, checked to be `colour`; their count.
  int CountLit(const std::vector<uint8_t>& colour) {
    int lit = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const std::vector<uint8_t> p = Pixel(x, y);
        if (p == kTrailBlack) continue;
        ++lit;
        EXPECT_EQ(p, colour) << x << ", " << y;
      }
    }
    return lit;
  }
};

}  // namespace

TEST_F(TrailAndCurveGlTest, TrailQuadTakesTheTrailColourAndTheStackIsLeftAsFound) {
  Pointer<TriMesh> mesh = effects_test::MakePointMesh({{0, 0, 0}});
  Pointer<EffectBillboardWithTrail> effect = new EffectBillboardWithTrail();
  ASSERT_TRUE(mesh->AttachEffectState(effect.Get()));
  effect->SizeX = effect->SizeY = 1.0f;
  effect->Colour = {0.0f, 1.0f, 0.0f};
  // The renderer's push of the target's matrix above the view.
  glPushMatrix();
  GLint depth = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
  EXPECT_TRUE(effect->Draw());
  GLint after = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &after);
  EXPECT_EQ(after, depth);
  glPopMatrix();
  EXPECT_EQ(Pixel(8, 8), (std::vector<uint8_t>{0, 255, 0}));
  EXPECT_EQ(Pixel(5, 5), (std::vector<uint8_t>{0, 255, 0}));
  EXPECT_EQ(Pixel(1, 1), kTrailBlack);
  EXPECT_EQ(Pixel(14, 14), kTrailBlack);
  EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
  EXPECT_FALSE(effect->IsSampling());

  // Drawn with no matrix below the target's, the stack is not underflowed.
  ClearToBlack();
  EXPECT_TRUE(effect->Draw());
  EXPECT_EQ(Pixel(8, 8), (std::vector<uint8_t>{0, 255, 0}));
}

TEST_F(TrailAndCurveGlTest, TrailLinesFollowTheOffsetBackInTime) {
  Pointer<TriMesh> mesh = effects_test::MakePointMesh({{0, 0, 0}});
  Pointer<EffectBillboardWithTrail> effect = new EffectBillboardWithTrail();
  ASSERT_TRUE(mesh->AttachEffectState(effect.Get()));
  // No quad; the emitter runs along x at 0.8 a second, so the trail reaches back to -0.8.
  effect->SizeX = effect->SizeY = 0.0f;
  effect->OffsetType = 4;
  effect->PhaseSpeed = 1.0f;
  effect->Amplitude = 0.8f;
  effect->TrailLength = 1.0f;
  effect->Colour = {1.0f, 0.0f, 1.0f};
  mesh->UpdateWorldState(0.0f);
  glPushMatrix();
  EXPECT_TRUE(effect->Draw());
  glPopMatrix();
  EXPECT_GT(CountLit({255, 0, 255}), 0);
  // The line y = 0 runs between rows 7 and 8; it reaches x = 0.8 sin(-1), not the right half.
  EXPECT_TRUE(Pixel(3, 7) != kTrailBlack || Pixel(3, 8) != kTrailBlack);
  EXPECT_EQ(Pixel(12, 7), kTrailBlack);
  EXPECT_EQ(Pixel(12, 8), kTrailBlack);
}

TEST_F(TrailAndCurveGlTest, CurveFieldDrawsItsStripsInTheMaterialColour) {
  Pointer<TriMesh> mesh = new MaterialMesh({1.0f, 0.0f, 0.0f});
  Pointer<EffectTCBCurveField> field = new EffectTCBCurveField();
  ASSERT_TRUE(mesh->AttachEffectState(field.Get()));
  field->Parameters.BoxSizeX = field->Parameters.BoxSizeY = field->Parameters.BoxSizeZ = 1.5f;
  EXPECT_TRUE(field->Draw());
  EXPECT_GT(CountLit({255, 0, 0}), 10);
  EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));

  // No curves: nothing drawn.
  ClearToBlack();
  field->Parameters.SegmentCount = 2;
  EXPECT_TRUE(field->Draw());
  EXPECT_EQ(CountLit({255, 0, 0}), 0);
}

TEST_F(TrailAndCurveGlTest, CurveMorphDrawsOneStrip) {
  Pointer<TriMesh> mesh = new MaterialMesh({0.0f, 0.0f, 1.0f});
  Pointer<EffectTCBCurveMorph> morph = new EffectTCBCurveMorph();
  ASSERT_TRUE(mesh->AttachEffectState(morph.Get()));
  morph->Parameters.BoxSizeX = morph->Parameters.BoxSizeY = morph->Parameters.BoxSizeZ = 1.5f;
  morph->MorphPosition = 2.5f;
  EXPECT_TRUE(morph->Draw());
  const int one = CountLit({0, 0, 255});
  EXPECT_GT(one, 0);

  // The whole field covers more than the one strip.
  ClearToBlack();
  Pointer<TriMesh> other = new MaterialMesh({0.0f, 0.0f, 1.0f});
  Pointer<EffectTCBCurveField> field = new EffectTCBCurveField();
  ASSERT_TRUE(other->AttachEffectState(field.Get()));
  field->Parameters = morph->Parameters;
  EXPECT_TRUE(field->Draw());
  EXPECT_GT(CountLit({0, 0, 255}), one);

  ClearToBlack();
  morph->Parameters.SampleCount = 1;
  EXPECT_TRUE(morph->Draw());
  EXPECT_EQ(CountLit({0, 0, 255}), 0);
}
