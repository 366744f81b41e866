/*
 * Unit tests for the image plugin's parameter groups and effects, run without a drawing device.
 * Blur and border groups are set through parameter ids and evaluated. Simple and extended image
 * effects get an imported JPEG, are stepped one frame, and have their corners, bounding box and
 * hit tests checked. The render-state effect's command toggles are checked as they add and drop
 * state groups. Saved documents are built with the fixture's chunk builder, or taken from
 * save_object, and put through load and save again to check that the bytes come back unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "plugins/image/blur_param_group.h"
#include "plugins/image/border_param_group.h"
#include "plugins/image/extended_image_effect.h"
#include "plugins/image/jpg_image_importer.h"
#include "plugins/image/render_param_group.h"
#include "plugins/image/render_state_effect.h"
#include "plugins/image/simple_image_effect.h"
#include "plugins/image/state_param_group.h"
#include "runtime/chunk_reader.h"
#include "runtime/color_param.h"
#include "runtime/file_list.h"
#include "runtime/file_param.h"
#include "runtime/float_param.h"
#include "runtime/int_param.h"
#include "runtime/matrix2x3.h"
#include "runtime/vector2_param.h"
#include "tests/image/plugin_fixture.h"

using plugin_fixture::Bytes;
using plugin_fixture::ChunkBuilder;
using plugin_fixture::set_float;
using plugin_fixture::set_int;
using plugin_fixture::set_vector;

namespace {

// An image importer holding a JPEG of the given size, added to the file list.
FileHandleC* add_image(FileListC& files, int width, int height) {
  // The importer is handed to the file list, and the returned handle is what effects later take
  // through set_default_file.
  auto* importer = new JpgImageImporter();
  const std::string path = plugin_fixture::write_temp_file(
      "effect.jpg", plugin_fixture::solid_jpeg(width, height, 100, 100, 100));
  // EXPECT rather than ASSERT, so a failed load still returns a handle and the test goes on to
  // report what it breaks.
  EXPECT_TRUE(importer->load_file(path.c_str(), nullptr));
  // The temporary file is gone before any effect uses the image, so the sizes checked later come
  // from what load_file kept.
  std::remove(path.c_str());
  return files.add_file(importer, 0);
}

TEST(BlurParamGroup, DisabledGivesOneUntouchedSample) {
  BlurParamGroup blur;
  // The group exposes 42 parameters. With blur off, Evaluate leaves exactly one sample.
  EXPECT_EQ(blur.get_parameter_count(), 42);
  EXPECT_STREQ(blur.get_name(), "Blur");
  blur.Evaluate(0);
  EXPECT_EQ(blur.GetSampleCount(), 1);
  Matrix2x3C m;
  ColorC c(1, 1, 1, 0.5f);
  int t = 77;
  // With blur off, the sample passes its outputs through: time stays 77, alpha stays 0.5, and the
  // matrix keeps 1 in row 0 x and 0 in row 2 x.
  EXPECT_TRUE(blur.GetSample(0, m, c, t));
  EXPECT_EQ(t, 77);
  EXPECT_FLOAT_EQ(c.a, 0.5f);
  EXPECT_FLOAT_EQ(m.row[0].x, 1.0f);
  EXPECT_FLOAT_EQ(m.row[2].x, 0.0f);
}

TEST(BlurParamGroup, TimeTrailStepsBackAndFades) {
  BlurParamGroup blur;
  set_int(&blur, 0, 1);    // Enabled
  set_int(&blur, 1, 1);    // Time
  set_int(&blur, 2, 3);    // frames
  set_int(&blur, 4, 1);    // LINEAR
  set_int(&blur, 6, 1);    // alpha LINEAR
  blur.Evaluate(0);
  // Three frames of a linear time trail give three samples. Sample k moves 160 time units further
  // back and loses 0.1 alpha, so k = 2 gives 1000 - 320 = 680 and 1 - 0.2 = 0.8.
  ASSERT_EQ(blur.GetSampleCount(), 3);
  const int times[3] = {1000, 840, 680};
  const float alphas[3] = {1.0f, 0.9f, 0.8f};
  for (int k = 0; k < 3; ++k) {
    Matrix2x3C m;
    ColorC c(1, 1, 1, 1);
    int t = 1000;
    EXPECT_TRUE(blur.GetSample(k, m, c, t));
    EXPECT_EQ(t, times[k]);
    EXPECT_NEAR(c.a, alphas[k], 1e-6);
  }
}

TEST(BlurParamGroup, RotationLinearNeverReachesTheEnd) {
  BlurParamGroup blur;
  set_int(&blur, 0, 1);
  set_int(&blur, 7, 1);   // Rotation
  set_int(&blur, 11, 1);  // LINEAR
  set_int(&blur, 13, 1);  // alpha LINEAR: sample 1 loses 0.1
  blur.Evaluate(0);
  // Rotation with the other settings left at their defaults yields two samples. Sample 0 is turned
  // -30 degrees and keeps full alpha, while sample 1 ends at angle 0 with 0.9 alpha.
  ASSERT_EQ(blur.GetSampleCount(), 2);
  Matrix2x3C m;
  ColorC c;
  int t = 0;
  ASSERT_TRUE(blur.GetSample(0, m, c, t));
  EXPECT_NEAR(std::atan2(m.row[0].y, m.row[0].x) * 180.0 / M_PI, -30.0, 1e-3);
  EXPECT_FLOAT_EQ(c.a, 1.0f);
  ASSERT_TRUE(blur.GetSample(1, m, c, t));
  EXPECT_NEAR(std::atan2(m.row[0].y, m.row[0].x), 0.0, 1e-6);
  EXPECT_NEAR(c.a, 0.9f, 1e-6);
}

TEST(BlurParamGroup, CountsAndFadedSamples) {
  BlurParamGroup blur;
  set_int(&blur, 0, 1);
  set_int(&blur, 14, 1);  // Move X
  set_int(&blur, 15, 0);  // no frames
  // A move of zero frames gives a count of 0, and GetSample then returns false for index 0 instead
  // of dividing by the count.
  blur.Evaluate(0);
  EXPECT_EQ(blur.GetSampleCount(), 0);
  Matrix2x3C m;
  ColorC c;
  int t = 0;
  EXPECT_FALSE(blur.GetSample(0, m, c, t));  // nothing to divide by

  set_int(&blur, 15, 3);
  set_int(&blur, 20, 1);     // alpha LINEAR
  set_float(&blur, 19, 0.5f);  // alpha step
  // Three frames with an alpha step of 0.5: sample 1 keeps alpha 0.5, while sample 2 reaches 1 - 2
  // * 0.5 = 0. GetSample reports that sample as not drawn but still writes its alpha.
  blur.Evaluate(0);
  EXPECT_TRUE(blur.GetSample(1, m, c, t));
  EXPECT_FALSE(blur.GetSample(2, m, c, t));  // alpha 0: not drawn
  EXPECT_FLOAT_EQ(c.a, 0.0f);

  // Counts multiply as 32-bit signed numbers; a negative product gives no samples.
  for (int id : {1, 7, 21, 28, 35}) set_int(&blur, id, 1);
  // These ids hold the frame counts of six blur kinds; the five kinds enabled just above join Move
  // X, which was enabled earlier.
  for (int id : {2, 8, 15, 22, 29, 36}) set_int(&blur, id, 32767);
  blur.Evaluate(0);
  // The six counts of 32767 are multiplied in unsigned 32-bit arithmetic, where wrapping is
  // defined, and the result is read back as signed. This mirrors the group's own product, which
  // must be reported as is, or as 0 when it turns negative.
  const int32_t expected = static_cast<int32_t>(
      static_cast<uint32_t>(std::pow(32767.0, 2)) * 32767u * 32767u * 32767u * 32767u);
  EXPECT_EQ(blur.GetSampleCount(), expected < 0 ? 0 : expected);
}

TEST(BorderParamGroup, KeepsTheLastValuesWhileDisabled) {
  BorderParamGroup border;
  // Seven parameters: enable, colour, size, and four corner shifts.
  EXPECT_EQ(border.get_parameter_count(), 7);
  set_int(&border, 0, 1);
  set_int(&border, 2, 7);
  set_vector(&border, 3, Vector2C(1, 2));   // UL
  set_vector(&border, 6, Vector2C(-3, -4));  // BL
  static_cast<ColorParamC*>(border.get_parameter(1))->set_val(0, ColorC(1, 0, 0, 1));
  border.Evaluate(0);
  EXPECT_TRUE(border.enabled);
  EXPECT_EQ(border.size, 7);
  // The corner shifts are not stored in parameter order: the shift set through parameter 3 lands
  // in shifts[3], while the one set through parameter 6 lands in shifts[0].
  EXPECT_EQ(border.shifts[3], Vector2C(1, 2));
  EXPECT_EQ(border.shifts[0], Vector2C(-3, -4));
  set_int(&border, 0, 0);
  set_int(&border, 2, 9);
  border.Evaluate(0);
  // Disabling stops the update: size stays 7 although the parameter now holds 9, and the red
  // colour is kept.
  EXPECT_FALSE(border.enabled);
  EXPECT_EQ(border.size, 7);
  EXPECT_FLOAT_EQ(border.color.r, 1.0f);
  set_int(&border, 2, 20000);
  // The size parameter's maximum is 10000.
  EXPECT_EQ(static_cast<IntParamC*>(border.get_parameter(2))->get_max(), 10000);
}

TEST(SimpleImageEffect, PlacesTheQuadByPivotRotationScaleAndPosition) {
  FileListC files;
  FileHandleC* handle = add_image(files, 256, 128);
  SimpleImageEffect effect;
  // hit_test is false until a frame has been evaluated.
  EXPECT_FALSE(effect.hit_test(Vector2C(0, 0)));  // before the first frame
  effect.set_default_file(0, handle);
  ParamGroupC* transform = effect.get_param_group(0);
  set_vector(transform, 3, Vector2C(2, 1));    // scale
  set_vector(transform, 0, Vector2C(100, 50));  // position
  effect.do_frame(0, nullptr, nullptr);
  const Box2C box = effect.get_bbox();
  // A 256 x 128 image scaled by (2, 1) is 512 x 128, centred on (100, 50). So x runs from 100 -
  // 256 = -156 to 356, and y from 50 - 64 = -14 to 114.
  EXPECT_FLOAT_EQ(box.min.x, -156);
  EXPECT_FLOAT_EQ(box.min.y, -14);
  EXPECT_FLOAT_EQ(box.max.x, 356);
  EXPECT_FLOAT_EQ(box.max.y, 114);
  EXPECT_TRUE(effect.hit_test(Vector2C(100, 50)));
  EXPECT_FALSE(effect.hit_test(Vector2C(400, 50)));

  // The point 10 units left of the centre stays on the position whatever the rotation.
  set_vector(transform, 3, Vector2C(1, 1));
  set_vector(transform, 1, Vector2C(10, 0));
  static_cast<FloatParamC*>(transform->get_parameter(2))->set_val(0, 37.0f);
  effect.do_frame(0, nullptr, nullptr);
  // With pivot (10, 0) and a 37 degree rotation, the local point (-10, 0) is mapped through the
  // effect's matrix and must land on the position (100, 50).
  const Vector2C p = Matrix2x3C::transform(*effect.get_transform_matrix(), Vector2C(-10, 0));
  EXPECT_NEAR(p.x, 100, 1e-3);
  EXPECT_NEAR(p.y, 50, 1e-3);
}

TEST(SimpleImageEffect, WithoutAnImageTheQuadIs50Square) {
  SimpleImageEffect effect;
  EXPECT_EQ(effect.get_param_group_count(), 2);
  // Default parameter 1 is the transform's position, default 4 is its pivot, and default 5 has
  // none.
  EXPECT_EQ(effect.get_default_param(1), effect.get_param_group(0)->get_parameter(0));
  EXPECT_EQ(effect.get_default_param(4), effect.get_param_group(0)->get_parameter(1));
  EXPECT_EQ(effect.get_default_param(5), nullptr);
  set_vector(effect.get_param_group(0), 0, Vector2C(10, 20));
  effect.do_frame(0, nullptr, nullptr);
  // With no file, the quad is 50 x 50 around the position (10, 20): min x = 10 - 25 = -15 and max
  // y = 20 + 25 = 45.
  EXPECT_FLOAT_EQ(effect.get_bbox().min.x, -15);
  EXPECT_FLOAT_EQ(effect.get_bbox().max.y, 45);
  EXPECT_FLOAT_EQ(effect.get_color().r, 1.0f);  // the fill colour's default
}

TEST(ExtendedImageEffect, BorderGrowsOutwardsBehindTheImage) {
  FileListC files;
  FileHandleC* handle = add_image(files, 100, 50);
  ExtendedImageEffect effect;
  EXPECT_EQ(effect.get_param_group_count(), 5);
  EXPECT_FALSE(effect.hit_test(Vector2C(0, 0)));
  effect.set_default_file(0, handle);
  set_int(effect.get_param_group(3), 0, 1);  // border on, size 2
  effect.do_frame(0, nullptr, nullptr);
  ASSERT_EQ(effect.get_samples().size(), 1u);
  const ImageSample& s = effect.get_samples()[0];
  // Corners 0 to 3 are the 100 x 50 image at ±50, ±25. Corners 4 to 7 are the same rectangle grown
  // by the border size of 2 on each side (±52, ±27), and the bounding box takes the border in.
  EXPECT_EQ(s.corners[0], Vector2C(-50, -25));
  EXPECT_EQ(s.corners[2], Vector2C(50, 25));
  EXPECT_EQ(s.corners[4], Vector2C(-52, -27));
  EXPECT_EQ(s.corners[6], Vector2C(52, 27));
  EXPECT_FLOAT_EQ(effect.get_bbox().min.x, -52);
  EXPECT_TRUE(effect.hit_test(Vector2C(0, 0)));
}

TEST(ExtendedImageEffect, BlurSamplesComeInDrawingOrderAndAreCapped) {
  ExtendedImageEffect effect;
  ParamGroupC* blur = effect.get_param_group(4);
  set_int(blur, 0, 1);
  set_int(blur, 14, 1);  // Move X, frames 3, 0..300 linear
  set_int(blur, 15, 3);
  set_float(blur, 16, 0);
  set_float(blur, 17, 300);
  set_int(blur, 18, 1);
  set_vector(effect.get_param_group(0), 0, Vector2C(-500, -500));
  effect.do_frame(0, nullptr, nullptr);
  ASSERT_EQ(effect.get_samples().size(), 3u);
  // Samples are listed oldest first, which is the drawing order. Each sample is offset 100 further
  // in x, so sample 2, at +200, comes first and sample 0 comes last.
  EXPECT_FLOAT_EQ(effect.get_samples()[0].corners[0].x, -525 + 200);  // sample 2 first
  EXPECT_FLOAT_EQ(effect.get_samples()[2].corners[0].x, -525);        // sample 0 last
  EXPECT_LT(effect.get_bbox().max.x, 0);  // all corners negative: so is the maximum

  set_int(blur, 15, 0);
  effect.do_frame(0, nullptr, nullptr);
  // Dropping the move frames to 0 leaves no samples at all, not a single untouched one.
  EXPECT_TRUE(effect.get_samples().empty());

  // A million samples asked for; one frame draws at most the cap.
  set_int(blur, 15, 1000);
  set_int(blur, 1, 1);
  set_int(blur, 2, 1000);
  // Move X at 1000 frames and Time at 1000 frames multiply to a million samples. One frame keeps
  // only MAX_SAMPLES of them.
  effect.do_frame(0, nullptr, nullptr);
  EXPECT_EQ(effect.get_samples().size(), static_cast<size_t>(ExtendedImageEffect::MAX_SAMPLES));
}

TEST(RenderStateEffect, CommandAndTogglesBuildTheStateList) {
  RenderStateEffect effect;
  EXPECT_EQ(effect.get_param_group_count(), 1);
  StateParamGroup* commands = effect.get_commands_group();
  EXPECT_EQ(commands->get_parameter_count(), 1);
  set_int(commands, 0, RenderStateEffect::COMMAND_SET);
  // COMMAND_SET adds fifteen toggles with ids 1 to 15, each named by GetStateName(id - 1) and each
  // starting at 0.
  ASSERT_EQ(commands->get_parameter_count(), 16);
  for (int id = 1; id <= 15; ++id) {
    auto* toggle = static_cast<IntParamC*>(commands->find_parameter(id));
    ASSERT_NE(toggle, nullptr);
    EXPECT_STREQ(toggle->get_name(), StateParamGroup::GetStateName(id - 1));
    int value = -1;
    toggle->get_val(0, value);
    EXPECT_EQ(value, 0);
  }
  EXPECT_EQ(effect.get_param_group_count(), 1);
  static_cast<IntParamC*>(commands->find_parameter(13))->set_val(0, 1);  // Lighting State
  static_cast<IntParamC*>(commands->find_parameter(2))->set_val(0, 1);   // Blending State
  // A toggle changes the group list as soon as set_val is called, with no Evaluate between. Groups
  // follow toggle id rather than the order switched on, so Blending (toggle 2) sits before
  // Lighting (toggle 13).
  ASSERT_EQ(effect.get_param_group_count(), 3);
  ParamGroupC* blending = effect.get_param_group(1);
  EXPECT_STREQ(blending->get_name(), "Blending State");
  EXPECT_EQ(blending->get_id(), 1);
  EXPECT_EQ(blending->get_parameter_count(), 6);
  int enabled = -1;
  static_cast<IntParamC*>(blending->get_parameter(0))->get_val(0, enabled);
  EXPECT_EQ(enabled, 0);
  EXPECT_STREQ(effect.get_param_group(2)->get_name(), "Lighting State");

  static_cast<IntParamC*>(commands->find_parameter(2))->set_val(0, 0);
  EXPECT_EQ(effect.get_param_group_count(), 2);  // inactive, its group kept
  // Switching Blending off removes its group from the effect's list, but its entry stays in
  // get_entries.
  EXPECT_EQ(effect.get_entries().size(), 2u);
  set_int(commands, 0, RenderStateEffect::COMMAND_NONE);
  EXPECT_EQ(commands->get_parameter_count(), 1);
  // COMMAND_NONE removes the toggles and every state group, leaving the commands group alone.
  EXPECT_EQ(effect.get_param_group_count(), 1);
}

// The blending state's factor labels: ZERO to SRC_ALPHA_SATURATE for the source, the same
// without SRC_ALPHA_SATURATE (a source factor only) for the destination.
TEST(RenderStateEffect, BlendFactorLabelsNameTheFactorsInOrder) {
  // The group is ended through release rather than delete, so the unique_ptr carries that call as
  // its deleter.
  const auto release = [](StateParamGroup* group) { group->release(); };
  std::unique_ptr<StateParamGroup, decltype(release)> blending(
      StateParamGroup::CreateStateParameters(nullptr, 1), release);
  ASSERT_NE(blending, nullptr);
  auto* source = static_cast<IntParamC*>(blending->get_parameter(2));
  auto* dest = static_cast<IntParamC*>(blending->get_parameter(3));
  ASSERT_STREQ(source->get_name(), "Source");
  ASSERT_STREQ(dest->get_name(), "Dest");
  // Source has 15 labels. Dest has 14, which is the same list without SRC_ALPHA_SATURATE.
  ASSERT_EQ(source->get_label_count(), 15);
  ASSERT_EQ(dest->get_label_count(), 14);
  const struct {
    int value;
    const char* name;
  } cases[] = {{0, "ZERO"},           {1, "ONE"},
               {4, "DST_COLOR"},      {9, "ONE_MINUS_DST_ALPHA"},
               {12, "CONSTANT_ALPHA"}, {13, "ONE_MINUS_CONSTANT_ALPHA"}};
  for (const auto& c : cases) {
    // Label index and label value coincide, so index 13 means value 13.
    EXPECT_EQ(source->get_label_value(c.value), c.value);
    EXPECT_STREQ(source->get_label_name(c.value), c.name) << c.value;
    EXPECT_STREQ(dest->get_label_name(c.value), c.name) << c.value;
  }
  EXPECT_STREQ(source->get_label_name(14), "SRC_ALPHA_SATURATE");
}

TEST(RenderStateEffect, LoadPassesOverUnknownTypesAndKinds) {
  ChunkBuilder b;
  b.begin(0x2000, 1);
  b.begin(0x1000, 1).text("Commands").u32(0x40).u32(0x40).end();
  b.begin(0x1500, 1).u32(2);
  // A parameter of unknown kind 9 is skipped by its chunk size, and the Command parameter after it
  // is still read.
  b.begin(0x2009, 1).u32(9).text("bogus kind").u32(1).end();  // kind 9: passed over
  b.begin(0x2000, 1).u32(PARAM_TYPE_INT).text("Command").u32(2).end();
  b.end().end();
  // The entry count claims a million while only one entry follows; loading must stop at the end of
  // the data and still report IO_END.
  b.begin(0x3000, 1).u32(1000000);  // a count far beyond what follows
  b.u32(99);  // a type that names no group
  b.begin(0x4000, 1);
  b.begin(0x1000, 1).text("Stray").u32(0x40).u32(0x40).end();
  b.end();
  b.end();
  RenderStateEffect effect;
  EXPECT_EQ(plugin_fixture::load_object(b.object_document(), effect), IO_END);
  EXPECT_EQ(effect.get_commands_group()->get_parameter_count(), 1);
  ASSERT_EQ(effect.get_entries().size(), 1u);
  // An entry type that matches no known state group is kept, with the group read from the data.
  EXPECT_EQ(effect.get_entries()[0].type, 99);
  EXPECT_STREQ(effect.get_entries()[0].group->get_name(), "Stray");
}

// Builds each class with non-default values, then save -> load -> save must give the same
// bytes twice over.
template <typename Effect, typename Setup>
void expect_stable_round_trip(Setup setup) {
  Effect first;
  setup(first);
  const Bytes saved = plugin_fixture::save_object(first);
  Effect second;
  EXPECT_EQ(plugin_fixture::load_object(saved, second), IO_END);
  const Bytes again = plugin_fixture::save_object(second);
  EXPECT_EQ(again, saved);
  Effect third;
  EXPECT_EQ(plugin_fixture::load_object(again, third), IO_END);
  EXPECT_EQ(plugin_fixture::save_object(third), saved);
}

TEST(ImageEffectDocuments, SaveLoadSaveIsStableForEveryClass) {
  expect_stable_round_trip<SimpleImageEffect>([](SimpleImageEffect& e) {
    e.set_name("simple");
    set_vector(e.get_param_group(0), 0, Vector2C(12, 34));
    set_int(e.get_param_group(1), 4, 0);
  });
  expect_stable_round_trip<ExtendedImageEffect>([](ExtendedImageEffect& e) {
    set_vector(e.get_param_group(0), 5, Vector2C(3, 4));
    // These settings are chosen to differ from the defaults, so a value lost on load shows up as
    // different bytes.
    set_int(e.get_param_group(2), 45, 0);      // render: CullFace
    set_float(e.get_param_group(2), 39, 2.5f);  // line width
    set_int(e.get_param_group(3), 2, 5);        // border size
    set_int(e.get_param_group(4), 0, 1);        // blur
    set_float(e.get_param_group(4), 31, 1.5f);
  });
  expect_stable_round_trip<RenderStateEffect>([](RenderStateEffect& e) {
    set_int(e.get_commands_group(), 0, RenderStateEffect::COMMAND_PUSH_SET);
    // Toggles 4, 7 and 12 add state groups, so group 1 exists by the time the fog-end value is set
    // through it.
    for (int id : {4, 7, 12}) set_int(e.get_commands_group(), id, 1);
    set_float(e.get_param_group(1), 2, 500.0f);  // fog end
  });
  // Groups on their own, as the effect saves them.
  for (ParamGroupC* group : {static_cast<ParamGroupC*>(new RenderParamGroup()),
                             static_cast<ParamGroupC*>(new BorderParamGroup()),
                             static_cast<ParamGroupC*>(new BlurParamGroup())}) {
    const Bytes saved = plugin_fixture::save_object(*group);
    // create() gives a fresh object of the group's own class, which loads the saved bytes. Both
    // objects are ended with release.
    auto* copy = static_cast<ParamGroupC*>(group->create());
    EXPECT_EQ(plugin_fixture::load_object(saved, *copy), IO_END);
    EXPECT_EQ(plugin_fixture::save_object(*copy), saved);
    copy->release();
    group->release();
  }
}

TEST(RenderStateEffect, LoadedDocumentRestoresTheToggles) {
  RenderStateEffect first;
  set_int(first.get_commands_group(), 0, RenderStateEffect::COMMAND_SET);
  set_int(first.get_commands_group(), 7, 1);  // Color Mask State
  const Bytes saved = plugin_fixture::save_object(first);
  RenderStateEffect second;
  ASSERT_EQ(plugin_fixture::load_object(saved, second), IO_END);
  // Loading rebuilds the toggles (16 parameters) and the Color Mask group behind toggle 7, placing
  // it after the commands group.
  ASSERT_EQ(second.get_param_group_count(), 2);
  EXPECT_STREQ(second.get_param_group(1)->get_name(), "Color Mask State");
  EXPECT_EQ(second.get_commands_group()->get_parameter_count(), 16);
}

}  // namespace
