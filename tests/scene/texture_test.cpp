// Textures: initial values and keyed fields, the 120-byte stream record (hand-built bytes,
// round trip, image link type test, truncation), text tree, host binding, name search,
// controller updates and the renderer release on destruction.

#include "engine/scene/texture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/exposed_param_group.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "runtime/file_param.h"
#include "tests/foundation/stream_builder.h"
#include "tests/scene/host_image.h"
#include "tests/scene/recording_renderer.h"
#include "tests/scene/test_controllers.h"

namespace {

using zel::Image;
using zel::Pointer;
using zel::Texture;
using zel_test::StreamBuilder;

// String 0 is the tree's heading ("ZelTexture <name>"), so the lines are taken from index 1 on,
// leaving only the value lines to compare.
std::vector<std::string> Lines(zel::TextTree& tree) {
  std::vector<std::string> lines;
  for (int32_t i = 1; i < tree.GetStringCount(); ++i) lines.push_back(tree.GetString(i));
  return lines;
}

TEST(TextureTest, NewTextureHasTheInitialValues) {
  Pointer<Texture> t(new Texture());
  EXPECT_EQ(t->Correction, 1);
  EXPECT_EQ(t->Priority, 1.0f);
  EXPECT_EQ(t->BlendColor, zel::ColorRGB(0, 0, 0));
  EXPECT_EQ(t->BorderColor, zel::ColorRGB(0, 0, 0));
  EXPECT_EQ(t->GetImage(), nullptr);
  EXPECT_EQ(t->RendererTextureName, 0u);
  // Every integer field but Correction starts at zero, so one loop checks all twenty-one of them.
  const int32_t zeros[] = {t->Apply, t->UVMode, t->Filter, t->Mipmap, t->EnvMap,
                           t->CombFuncRGB, t->CombineFuncAlpha, t->CombineSrc0RGB,
                           t->CombineSrc1RGB, t->CombineSrc2RGB, t->CombineSrc0Alpha,
                           t->CombineSrc1Alpha, t->CombineSrc2Alpha, t->CombineOp0RGB,
                           t->CombineOp1RGB, t->CombineOp2RGB, t->CombineOp0Alpha,
                           t->CombineOp1Alpha, t->CombineOp2Alpha, t->CombineScaleRGB,
                           t->CombineScaleAlpha};
  for (int32_t value : zeros) EXPECT_EQ(value, 0);
}

// Keys 1674 to 1697 map, one each, to the fields in the order listed here; the two neighbours of
// that range must give null.
TEST(TextureTest, KeyedValuesAddressTheirFields) {
  Pointer<Texture> t(new Texture());
  const struct {
    int32_t key;
    void* field;
  } keys[] = {
      {1674, &t->Correction},       {1675, &t->Apply},            {1676, &t->BlendColor},
      {1677, &t->UVMode},           {1678, &t->Filter},           {1679, &t->Mipmap},
      {1680, &t->EnvMap},           {1681, &t->BorderColor},      {1682, &t->CombFuncRGB},
      {1683, &t->CombineFuncAlpha}, {1684, &t->CombineSrc0RGB},   {1685, &t->CombineSrc1RGB},
      {1686, &t->CombineSrc2RGB},   {1687, &t->CombineSrc0Alpha}, {1688, &t->CombineSrc1Alpha},
      {1689, &t->CombineSrc2Alpha}, {1690, &t->CombineOp0RGB},    {1691, &t->CombineOp1RGB},
      {1692, &t->CombineOp2RGB},    {1693, &t->CombineOp0Alpha},  {1694, &t->CombineOp1Alpha},
      {1695, &t->CombineOp2Alpha},  {1696, &t->CombineScaleRGB},  {1697, &t->CombineScaleAlpha},
  };
  for (const auto& k : keys) EXPECT_EQ(t->GetKeyedValue(k.key), k.field) << k.key;
  EXPECT_EQ(t->GetKeyedValue(1673), nullptr);
  EXPECT_EQ(t->GetKeyedValue(1698), nullptr);
}

// A texture "wood" (ID 7) whose fields count up from 1 (floats 0.5 apart), then its image
// "wood.png" (ID 8) under stored id `image_id`.
StreamBuilder WoodTexture(uint32_t image_id) {
  StreamBuilder b;
  // Starts the texture's part; its fields follow in the order that the texture's stream record
  // reads them.
  b.TopLevel().ObjectPart("ZelTexture", 1, "wood", 1, 7, 0);
  b.Int32(0).Int32(5);                     // correction AFFINE, apply COMBINE
  b.Float(0.1f).Float(0.2f).Float(0.3f);   // blend colour
  b.Int32(3).Int32(1).Int32(6);            // uv mode, filter, mipmap
  b.Float(0.25f);                          // priority, before envmap
  b.Int32(2);                              // envmap SPHERE
  b.Float(0.4f).Float(0.5f).Float(0.6f);   // border colour
  b.Int32(7).Int32(6);                     // CombFuncRGB, CombineFuncAlpha
  b.Int32(1).Int32(2).Int32(3);            // sources RGB
  b.Int32(3).Int32(2).Int32(1);            // sources alpha
  b.Int32(1).Int32(2).Int32(3);            // operands RGB
  b.Int32(3).Int32(0).Int32(1);            // operands alpha
  b.Int32(2).Int32(1);                     // scales
  // The image link is matched against the stored ids of the parts: 2 names the image part added
  // next, while 1 names the texture's own part.
  b.UInt32(image_id);
  b.ObjectPart("ZelImage", 2, "wood.png", 1, 8, 0);
  return b;
}

TEST(TextureTest, LoadsHandBuiltBytesAndSavesTheSame) {
  StreamBuilder b = WoodTexture(2);
  zel::SceneStream stream;
  ASSERT_TRUE(stream.LoadFromMemory(0, static_cast<int32_t>(b.bytes.size()), b.bytes.data()));
  // CastTo gives null unless the top-level object is a Texture, so the assertion below also checks
  // the class that was read.
  auto* t = static_cast<Texture*>(zel::Object::CastTo(stream.GetTopLevel(0), Texture::TYPE));
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t->GetName(), "wood");
  // Each field got a distinct value in the builder, so a field read into the wrong slot shows up
  // here.
  EXPECT_EQ(t->Correction, Texture::AFFINE);
  EXPECT_EQ(t->Apply, Texture::APPLY_COMBINE);
  EXPECT_EQ(t->BlendColor, zel::ColorRGB(0.1f, 0.2f, 0.3f));
  EXPECT_EQ(t->UVMode, Texture::WRAP_S_WRAP_T);
  EXPECT_EQ(t->Filter, Texture::FILTER_LINEAR);
  EXPECT_EQ(t->Mipmap, Texture::MIPMAP_LINEAR_LINEAR);
  EXPECT_EQ(t->Priority, 0.25f);
  EXPECT_EQ(t->EnvMap, Texture::ENVMAP_SPHERE);
  EXPECT_EQ(t->BorderColor, zel::ColorRGB(0.4f, 0.5f, 0.6f));
  EXPECT_EQ(t->CombFuncRGB, 7);
  EXPECT_EQ(t->CombineFuncAlpha, 6);
  EXPECT_EQ(t->CombineSrc0RGB, 1);
  EXPECT_EQ(t->CombineSrc2RGB, 3);
  EXPECT_EQ(t->CombineSrc0Alpha, 3);
  EXPECT_EQ(t->CombineSrc2Alpha, 1);
  EXPECT_EQ(t->CombineOp1RGB, 2);
  EXPECT_EQ(t->CombineOp0Alpha, 3);
  EXPECT_EQ(t->CombineOp2Alpha, 1);
  EXPECT_EQ(t->CombineScaleRGB, 2);
  EXPECT_EQ(t->CombineScaleAlpha, 1);
  ASSERT_NE(t->GetImage(), nullptr);
  EXPECT_STREQ(t->GetImage()->GetName(), "wood.png");
  // "ZelTexture" 10 + "wood" 4 + 21, and the 120 bytes of the record.
  EXPECT_EQ(t->GetDiskSize(), 155);

  zel::SceneStream out;
  out.AddTopLevel(t);
  std::vector<uint8_t> saved;
  ASSERT_TRUE(out.SaveToMemory(saved));
  // A byte-for-byte match shows that the save writes the fields, the image link and the image part
  // in the same order that the load reads them.
  EXPECT_EQ(saved, b.bytes);
  // Only the texture is added, yet the stream's own size plus the top-level mark equals everything
  // written, the image part included.
  EXPECT_EQ(out.GetDiskSize() + zel::SceneStream::TOP_LEVEL_MARK_SIZE,
            static_cast<int32_t>(saved.size()));
}

TEST(TextureTest, BuiltTextureRoundTrips) {
  Pointer<Texture> t(new Texture());
  t->SetName("built");
  t->Apply = Texture::APPLY_MODULATE;
  t->Priority = 0.75f;
  t->EnvMap = Texture::ENVMAP_IGNORE;
  t->CombineOp2RGB = 3;
  Pointer<Image> image(new Image());
  image->SetName("built.png");
  t->SetImage(image.Get());

  zel::SceneStream first;
  first.AddTopLevel(t.Get());
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(first.SaveToMemory(bytes));
  // The image is saved alongside the texture though only the texture was added, so the size is
  // both objects plus one mark.
  EXPECT_EQ(static_cast<int32_t>(bytes.size()),
            t->GetDiskSize() + image->GetDiskSize() + zel::SceneStream::TOP_LEVEL_MARK_SIZE);

  zel::SceneStream loaded;
  ASSERT_TRUE(loaded.LoadFromMemory(0, static_cast<int32_t>(bytes.size()), bytes.data()));
  auto* copy = static_cast<Texture*>(zel::Object::CastTo(loaded.GetTopLevel(0), Texture::TYPE));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Apply, Texture::APPLY_MODULATE);
  EXPECT_EQ(copy->Priority, 0.75f);
  EXPECT_EQ(copy->EnvMap, Texture::ENVMAP_IGNORE);
  EXPECT_EQ(copy->CombineOp2RGB, 3);
  ASSERT_NE(copy->GetImage(), nullptr);
  zel::SceneStream second;
  second.AddTopLevel(copy);
  std::vector<uint8_t> again;
  ASSERT_TRUE(second.SaveToMemory(again));
  // Saving the loaded copy gives the first bytes again, so one load and save loses none of the
  // fields that were set.
  EXPECT_EQ(again, bytes);
}

TEST(TextureTest, AnImageIdNamingAnotherClassLeavesNoImage) {
  // The image slot names the texture itself.
  StreamBuilder b = WoodTexture(1);
  zel::SceneStream stream;
  ASSERT_TRUE(stream.LoadFromMemory(0, static_cast<int32_t>(b.bytes.size()), b.bytes.data()));
  // The load itself still succeeds; only the link fails its cast to an image.
  auto* t = static_cast<Texture*>(zel::Object::CastTo(stream.GetTopLevel(0), Texture::TYPE));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetImage(), nullptr);
}

TEST(TextureTest, ATruncatedRecordFailsTheLoad) {
  StreamBuilder whole = WoodTexture(2);
  // Cut inside the texture's fields and inside the image's record.
  for (size_t cut : {size_t{60}, size_t{120}, whole.bytes.size() - 3}) {
    std::vector<uint8_t> part(whole.bytes.begin(),
                              whole.bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    zel::SceneStream stream;
    // The cut is streamed on failure, so a failing length can be told apart from the others.
    EXPECT_FALSE(stream.LoadFromMemory(0, static_cast<int32_t>(part.size()), part.data()))
        << cut;
    // A failed load keeps none of the objects it had already read.
    EXPECT_EQ(stream.GetTopLevelCount(), 0);
  }
}

TEST(TextureTest, TextTreeNamesTheValues) {
  Pointer<Texture> t(new Texture());
  t->SetName("tiles");
  t->CombineSrc2RGB = Texture::SOURCE_PREVIOUS;
  t->CombineOp1Alpha = Texture::OPERAND_ONE_MINUS_SRC_ALPHA;
  t->Priority = 0.5f;
  t->BorderColor = zel::ColorRGB(1, 0, 0.5f);
  // The tree lists the values in its own order: correction and apply, the combine fields, uv mode
  // to envmap, then the colours and priority, unlike the stream order.
  auto tree = t->BuildTextTree(true);
  EXPECT_STREQ(tree->GetString(0), "ZelTexture <tiles>");
  // The untouched fields print the names of their default values: Correction 1 prints PERSPECTIVE,
  // and the zeros print REPLACE, TEXTURE, SRC_COLOR, ONE, CLAMP_S_CLAMP_T, NEAREST and NONE.
  const std::vector<std::string> expected = {
      "correction = PERSPECTIVE",
      "apply = REPLACE",
      "CombFuncRGB = REPLACE",
      "CombineFuncAlpha = REPLACE",
      "CombineSrc0RGB = TEXTURE",
      "CombineSrc1RGB = TEXTURE",
      "CombineSrc2RGB = PREVIOUS",
      "CombineSrc0Alpha = TEXTURE",
      "CombineSrc1Alpha = TEXTURE",
      "CombineSrc2Alpha = TEXTURE",
      "CombineOp0RGB = SRC_COLOR",
      "CombineOp1RGB = SRC_COLOR",
      "CombineOp2RGB = SRC_COLOR",
      "CombineOp0Alpha = SRC_COLOR",
      "CombineOp1Alpha = ONE_MINUS_SRC_ALPHA",
      "CombineOp2Alpha = SRC_COLOR",
      "CombineScaleRGB = ONE",
      "CombineScaleAlpha = ONE",
      "uv mode = CLAMP_S_CLAMP_T",
      "filter = NEAREST",
      "mipmap = NONE",
      "envmap = NONE",
      "blend color = (r: 0.000000, g: 0.000000, b: 0.000000)",
      "priority = 0.500000",
      "border color = (r: 1.000000, g: 0.000000, b: 0.500000)",
  };
  EXPECT_EQ(Lines(*tree), expected);
  // One child is there even without an image; the next test shows the image arriving as child 1.
  EXPECT_EQ(tree->GetChildCount(), 1);  // no image
}

TEST(TextureTest, ValuesOutsideTheirSetsPrintNoLine) {
  Pointer<Texture> t(new Texture());
  t->Apply = 7;
  t->Correction = -1;
  t->UVMode = 5;
  t->Mipmap = 7;
  t->CombineScaleAlpha = 3;
  Pointer<Image> image(new Image());
  image->SetName("shown.png");
  t->SetImage(image.Get());
  auto tree = t->BuildTextTree(true);
  for (const std::string& line : Lines(*tree)) {
    for (const char* absent : {"apply =", "correction =", "uv mode =", "mipmap =",
                               "CombineScaleAlpha ="}) {
      // rfind(prefix, 0) is 0 only when the line starts with the prefix, so each value line is
      // checked for each omitted label.
      EXPECT_NE(line.rfind(absent, 0), 0u) << line;
    }
  }
  // 25 lines less the five left out; child 1 is the image.
  EXPECT_EQ(tree->GetStringCount(), 1 + 20);
  ASSERT_EQ(tree->GetChildCount(), 2);
  // Only the start of the image's heading is compared, as a prefix.
  EXPECT_EQ(std::string(tree->GetChild(1)->GetString(0)).rfind("ZelImage <shown.png>", 0), 0u);
}

TEST(TextureTest, BindHostParametersListsTheImageInAGroupNamedAfterTheTexture) {
  zel_test::PushedHost host;
  const struct {
    const char* texture_name;
    const char* group_name;
  } cases[] = {{"bricks", "bricks"}, {nullptr, "?"}};
  int32_t image_id = 40;
  for (const auto& c : cases) {
    Pointer<Texture> t(new Texture());
    t->SetName(c.texture_name);
    Pointer<Image> image(new Image());
    // The ids become 41 and 42, so each case looks up its own image's parameter and never the
    // earlier one.
    image->SetID(++image_id);
    t->SetImage(image.Get());
    // The call returns 0 whether or not it adds a parameter; the lookups below are what show the
    // effect.
    EXPECT_EQ(t->BindHostParameters(&host.context), 0);
    ParamC* param = host.params.FindParameter(image_id, 0);
    ASSERT_NE(param, nullptr) << c.group_name;
    EXPECT_STREQ(param->get_name(), "Image");
    EXPECT_STREQ(param->get_owner()->get_name(), c.group_name);
  }
  // Both textures share one host but add one group each, so there is one group per bound texture.
  EXPECT_EQ(host.params.GetGroupCount(), 2);
}

TEST(TextureTest, BindHostParametersWithoutImageOrParametersDoesNothing) {
  zel_test::PushedHost host;
  Pointer<Texture> bare(new Texture());
  bare->SetName("bare");
  // A texture with no image adds no group at all, not even an empty one named after it.
  EXPECT_EQ(bare->BindHostParameters(&host.context), 0);
  EXPECT_EQ(host.params.GetGroupCount(), 0);
  Pointer<Texture> t(new Texture());
  t->SetImage(new Image());
  zel::HostContext no_params;
  // With an image set, a context holding no parameters and a null context both return 0 without
  // failing.
  EXPECT_EQ(t->BindHostParameters(&no_params), 0);
  EXPECT_EQ(t->BindHostParameters(nullptr), 0);
}

TEST(TextureTest, FindByNameReachesTheImage) {
  Pointer<Texture> t(new Texture());
  t->SetName("metal");
  Pointer<Image> image(new Image());
  image->SetName("metal.png");
  t->SetImage(image.Get());
  const struct {
    const char* name;
    zel::Object* found;
  } cases[] = {{"metal", t.Get()}, {"metal.png", image.Get()}, {"other", nullptr}};
  // The search checks the texture's own name before it reaches the image, and a name that matches
  // neither object gives null.
  for (const auto& c : cases) EXPECT_EQ(t->FindByName(c.name), c.found) << c.name;
  image->SetName("metal");
  std::vector<zel::Object*> all;
  t->FindAllByName("metal", all);
  // With both objects named "metal", all matches are collected with the texture first and the
  // image after it.
  EXPECT_EQ(all, (std::vector<zel::Object*>{t.Get(), image.Get()}));
}

TEST(TextureTest, UpdateControllersRunsTheTexturesThenTheImages) {
  // The log is static and shared by every TestController, so it is cleared before this test counts
  // updates.
  zel_test::TestController::update_log.clear();
  Pointer<Texture> t(new Texture());
  Pointer<Image> image(new Image());
  t->SetImage(image.Get());
  auto* own = new zel_test::TestController();
  auto* images = new zel_test::TestController();
  ASSERT_TRUE(t->SetControllers(own));
  ASSERT_TRUE(image->SetControllers(images));
  // The host is pushed before the update runs; the image's host time read below comes out of that
  // update.
  zel_test::PushedHost host;
  t->UpdateControllers(1.5f);
  // A single call on the texture runs its own controller, then its image's, and each of them
  // exactly once.
  EXPECT_EQ(zel_test::TestController::update_log,
            (std::vector<zel_test::TestController*>{own, images}));
  EXPECT_EQ(own->times, std::vector<float>{1.5f});
  EXPECT_EQ(image->GetHostTime(), 384);  // 1.5 s at 256 ticks per second
}

TEST(TextureTest, DestructionReleasesTheTextureInEveryRenderer) {
  Pointer<zel_test::RecordingRenderer> first(new zel_test::RecordingRenderer());
  Pointer<zel_test::RecordingRenderer> second(new zel_test::RecordingRenderer());
  Texture* raw = new Texture();
  {
    // The inner scope makes this Pointer drop the last reference, so the texture is destroyed
    // before the checks while both renderers are alive.
    Pointer<Texture> t(raw);
  }
  // raw is compared only as an address after its deletion, matching the argument that each
  // renderer recorded for ReleaseTexture.
  EXPECT_EQ(first->ArgumentsOf("ReleaseTexture"), std::vector<const void*>{raw});
  EXPECT_EQ(second->ArgumentsOf("ReleaseTexture"), std::vector<const void*>{raw});
}

}  // namespace
