/*
 * Tests ShaderConst and the ShaderConstants list across several paths: construction defaults, the
 * stream record with its size checks, the text tree, keyed addressing of single floats, linking
 * list entries by id, a separate file form, and ComputeFromState. ComputeFromState fills a
 * constant's four-float vectors from the camera, fog, material and light held in a renderer and a
 * Renderer::StateArray. MakeConstant fills each constant with the ramp 0, 0.5, 1, …, so a test can
 * tell which components a computation overwrote and which it kept. The StateConstants fixture
 * builds one scene, and every expected value in its cases is worked from that scene by hand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/camera.h"
#include "engine/scene/fog_state.h"
#include "engine/scene/light_state.h"
#include "engine/scene/material_state.h"
#include "engine/scene/point_light.h"
#include "engine/scene/shader_const.h"
#include "engine/scene/shader_constants.h"
#include "engine/scene/shader_file_reader.h"
#include "engine/scene/shader_file_writer.h"
#include "tests/scene/recording_renderer.h"
#include "tests/scene/scene_test_util.h"

namespace {

using zel::Camera;
using zel::FogState;
using zel::LightState;
using zel::MaterialState;
using zel::Object;
using zel::PointLight;
using zel::Pointer;
using zel::RenderState;
using zel::Renderer;
using zel::SceneStream;
using zel::ShaderConst;
using zel::ShaderConstants;
using zel::ShaderFileReader;
using zel::ShaderFileWriter;
using zel_test::RecordingRenderer;
using zel_test::StreamBuilder;

// size counts four-float vectors, so the loop fills 4 * size floats; size 2 gives 0, 0.5, …, 3.5.
// This relies on SetSize having allocated that storage.
Pointer<ShaderConst> MakeConstant(int32_t first, int32_t size, int32_t type, int32_t option,
                                  const char* name) {
  Pointer<ShaderConst> constant(new ShaderConst());
  constant->SetRegister(first);
  constant->SetSize(size);
  constant->SetType(type);
  constant->SetTypeOption(option);
  constant->SetConstName(name);
  for (int32_t i = 0; i < 4 * size; ++i) constant->GetData()[i] = 0.5f * static_cast<float>(i);
  return constant;
}

// A fresh constant has no storage at all, not even a name.
TEST(ShaderConst, StartsAsAnEmptyStoredConstant) {
  Pointer<ShaderConst> constant(new ShaderConst());
  EXPECT_EQ(constant->GetType(), ShaderConst::STORED);
  EXPECT_EQ(constant->GetSize(), 0);
  EXPECT_EQ(constant->GetData(), nullptr);
  EXPECT_EQ(constant->GetConstName(), nullptr);
}

// After the object part the record holds the register, type, type option, constant name and size
// in vectors, then 4 * size floats. Here size is 2, so 8 floats are stored: 0.25 through 7.25.
TEST(ShaderConstStream, RecordLoadsIntoItsFields) {
  StreamBuilder b;
  b.TopLevel();
  b.ObjectPart("ZelShaderConst", 1, "obj", 0, 1, 0);
  b.Int32(7).Int32(ShaderConst::FOG_COLOR).Int32(3).String("fogColour").Int32(2);
  for (int i = 0; i < 8; ++i) b.Float(static_cast<float>(i) + 0.25f);
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  auto* constant = static_cast<ShaderConst*>(Object::CastTo(stream.GetTopLevel(0), ShaderConst::TYPE));
  ASSERT_NE(constant, nullptr);
  EXPECT_EQ(constant->GetRegister(), 7);
  EXPECT_EQ(constant->GetType(), ShaderConst::FOG_COLOR);
  EXPECT_EQ(constant->GetTypeOption(), 3);
  EXPECT_STREQ(constant->GetConstName(), "fogColour");
  EXPECT_STREQ(constant->GetName(), "obj");
  ASSERT_EQ(constant->GetSize(), 2);
  EXPECT_EQ(constant->GetData()[0], 0.25f);
  EXPECT_EQ(constant->GetData()[7], 7.25f);
  // Object part, then 20 bytes of fields, the 9-byte name and 2 x 16 bytes of values.
  EXPECT_EQ(constant->GetDiskSize() - Pointer<ShaderConst>(new ShaderConst())->GetDiskSize(),
            3 /* "obj" */ + 9 + 32);
  // The loaded constant must save back to the same bytes.
  zel_test::ExpectRoundTrip({constant});
}

// The size claims 0x10000000 vectors of 16 bytes each, but only 16 bytes follow. The load fails
// and keeps no top-level object.
TEST(ShaderConstStream, SizePastTheBlockFailsTheLoad) {
  StreamBuilder b;
  b.TopLevel();
  b.ObjectPart("ZelShaderConst", 1, "", 0, 1, 0);
  b.Int32(0).Int32(ShaderConst::STORED).Int32(0).String("").Int32(0x10000000);
  b.Float(1).Float(2).Float(3).Float(4);
  SceneStream stream;
  EXPECT_FALSE(zel_test::LoadBytes(stream, b.bytes));
  EXPECT_EQ(stream.GetTopLevelCount(), 0);
}

// A negative vector count is refused rather than allocated.
TEST(ShaderConstStream, NegativeSizeFailsTheLoad) {
  StreamBuilder b;
  b.TopLevel();
  b.ObjectPart("ZelShaderConst", 1, "", 0, 1, 0);
  b.Int32(0).Int32(ShaderConst::STORED).Int32(0).String("").Int32(-1);
  SceneStream stream;
  EXPECT_FALSE(zel_test::LoadBytes(stream, b.bytes));
}

// The header shows the constant name, not the object name set by SetName. The lines follow a fixed
// order: name, register, data, size, type and type option. Data is printed one bracketed vector at
// a time, with two decimals per value.
TEST(ShaderConstText, ShowsTheConstantNameAndValues) {
  Pointer<ShaderConst> constant = MakeConstant(4, 2, ShaderConst::EYE_POSITION, 1, "eye");
  constant->SetName("ignored");
  std::unique_ptr<zel::TextTree> tree = constant->BuildTextTree(true);
  ASSERT_EQ(tree->GetStringCount(), 7);
  EXPECT_EQ(std::string(tree->GetString(0)), "ZelShaderConst <eye>");
  EXPECT_EQ(std::string(tree->GetString(1)), "name = eye");
  EXPECT_EQ(std::string(tree->GetString(2)), "register = 4");
  EXPECT_EQ(std::string(tree->GetString(3)),
            "data = [0.00,0.50,1.00,1.50], [2.00,2.50,3.00,3.50]");
  EXPECT_EQ(std::string(tree->GetString(4)), "size = 2");
  EXPECT_EQ(std::string(tree->GetString(5)), "type = 0");
  EXPECT_EQ(std::string(tree->GetString(6)), "type option = 1");
  EXPECT_EQ(tree->GetChildCount(), 1);
}

// 100 vectors print far more than 1023 characters, and the value text after "data = " stops at
// exactly 1023.
TEST(ShaderConstText, LongValueTextIsCutAt1023Characters) {
  Pointer<ShaderConst> constant = MakeConstant(0, 100, ShaderConst::STORED, 0, "many");
  std::unique_ptr<zel::TextTree> tree = constant->BuildTextTree(true);
  EXPECT_EQ(strlen(tree->GetString(3)), strlen("data = ") + 1023);
}

// The keys traced here address float 16 * entry + index at 0x5000 + 16 * entry + index. 0x5013 is
// entry 1, float 3. A key yields null when it is below 0x5000, past the list, on an empty entry,
// or has an index at or beyond 4 * size of its entry. INT32_MAX and INT32_MIN check the extremes
// of the key range.
TEST(ShaderConstants, KeyedValuesAddressSingleFloats) {
  Pointer<ShaderConstants> list(new ShaderConstants());
  // The temporary Pointer is released at the end of the statement, so from then on the list's
  // reference keeps the constant alive.
  list->AddConstant(MakeConstant(0, 2, ShaderConst::STORED, 0, "a").Get());
  Pointer<ShaderConst> second = MakeConstant(2, 1, ShaderConst::STORED, 0, "b");
  list->AddConstant(second.Get());
  // A null entry still takes a slot, entry 2, which is why key 0x5020 is null.
  list->AddConstant(nullptr);
  struct Case {
    int32_t key;
    const float* expected;
  };
  const Case cases[] = {
      {0x5013, second->GetData() + 3},  // entry 1, fourth float
      {0x5014, nullptr},                // c = 4 past a one-vector entry
      {0x4FFF, nullptr},                // below the key range
      {0x5000, list->GetConstant(0)->GetData()},
      {0x5007, list->GetConstant(0)->GetData() + 7},
      {0x500F, nullptr},                // c = 15 past the two vectors of entry 0
      {0x5020, nullptr},                // entry 2 is empty
      {0x5030, nullptr},                // past the list
      {INT32_MAX, nullptr},
      {INT32_MIN, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(list->GetKeyedValue(c.key), c.expected) << std::hex << c.key;
  }
}

// A track controller may write as far as the end of the key's constant and no further.
TEST(ShaderConstants, KeyedValuesSpanTheRestOfTheirConstant) {
  // Width runs from the addressed float to the end of its constant. 0x5000 on two vectors leaves 8
  // floats, or 32 bytes, so a 12-byte float write fits. 0x5007 leaves 4 bytes, too few for 12, and
  // an INT32 write fails even though its 4 bytes match the width, so the type is checked as well
  // as the size.
  Pointer<ShaderConstants> list(new ShaderConstants());
  list->AddConstant(MakeConstant(0, 2, ShaderConst::STORED, 0, "a").Get());
  const zel::KeyedValue first = list->DescribeKeyedValue(0x5000);
  EXPECT_EQ(first.Address, list->GetConstant(0)->GetData());
  EXPECT_EQ(first.Width, 8u * sizeof(float));
  EXPECT_TRUE(first.Fits(zel::KeyedValueType::FLOAT, 12));
  const zel::KeyedValue last = list->DescribeKeyedValue(0x5007);
  EXPECT_EQ(last.Width, sizeof(float));
  EXPECT_FALSE(last.Fits(zel::KeyedValueType::FLOAT, 12));
  EXPECT_FALSE(last.Fits(zel::KeyedValueType::INT32, 4));
  EXPECT_EQ(list->DescribeKeyedValue(0x5008).Address, nullptr);
}

// Indexes outside [0, quantity) give null, for negative values too.
TEST(ShaderConstants, GetConstantOutsideTheListIsNull) {
  Pointer<ShaderConstants> list(new ShaderConstants());
  list->AddConstant(MakeConstant(0, 1, ShaderConst::STORED, 0, "a").Get());
  EXPECT_NE(list->GetConstant(0), nullptr);
  EXPECT_EQ(list->GetConstant(1), nullptr);
  EXPECT_EQ(list->GetConstant(-1), nullptr);
}

// The list record stores a count and then one id per entry. Ids 2 and 3 resolve to records that
// follow in the same top-level group, while id 99 has no record and leaves entry 1 null without
// failing the load.
TEST(ShaderConstantsStream, ListRecordLinksItsEntriesAndKeepsUnknownIdsEmpty) {
  StreamBuilder b;
  b.TopLevel();
  b.ObjectPart("ZelShaderConstants", 1, "list", 0, 1, 0);
  b.Int32(3).UInt32(2).UInt32(99).UInt32(3);
  b.ObjectPart("ZelShaderConst", 2, "", 0, 2, 0);
  b.Int32(1).Int32(ShaderConst::STORED).Int32(0).String("c0").Int32(0);
  b.ObjectPart("ZelShaderConst", 3, "", 0, 3, 0);
  b.Int32(2).Int32(ShaderConst::NOT_UPLOADED).Int32(0).String("c2").Int32(0);
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  auto* list =
      static_cast<ShaderConstants*>(Object::CastTo(stream.GetTopLevel(0), ShaderConstants::TYPE));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetQuantity(), 3);
  ASSERT_NE(list->GetConstant(0), nullptr);
  EXPECT_STREQ(list->GetConstant(0)->GetConstName(), "c0");
  EXPECT_EQ(list->GetConstant(1), nullptr);
  ASSERT_NE(list->GetConstant(2), nullptr);
  EXPECT_STREQ(list->GetConstant(2)->GetConstName(), "c2");
  // Registering skips the empty entry: the list and its two constants.
  SceneStream saver;
  saver.AddTopLevel(list);
  saver.RegisterTopLevel();
  EXPECT_EQ(saver.GetRegisteredCount(), 3);
}

// The only id names the list itself, which fails the ShaderConst type check, so the entry stays
// empty.
TEST(ShaderConstantsStream, AnIdOfAnotherClassLeavesTheEntryEmpty) {
  StreamBuilder b;
  b.TopLevel();
  b.ObjectPart("ZelShaderConstants", 1, "", 0, 1, 0);
  b.Int32(1).UInt32(1);  // itself, which is no ShaderConst
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  auto* list =
      static_cast<ShaderConstants*>(Object::CastTo(stream.GetTopLevel(0), ShaderConstants::TYPE));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetQuantity(), 1);
  EXPECT_EQ(list->GetConstant(0), nullptr);
}

// The third entry has size 0 and no name, and it must still round-trip. Each entry adds a 4-byte
// id to the list's size, so three entries add 12 bytes beyond the name.
TEST(ShaderConstantsStream, RoundTripKeepsEveryEntry) {
  Pointer<ShaderConstants> list(new ShaderConstants());
  list->SetName("consts");
  list->AddConstant(MakeConstant(0, 4, ShaderConst::MODELVIEW_PROJECTION_MATRIX, 0, "mvp").Get());
  list->AddConstant(MakeConstant(4, 1, ShaderConst::LIGHT_DIFFUSE, 2, "l2").Get());
  list->AddConstant(MakeConstant(5, 0, ShaderConst::STORED, 0, nullptr).Get());
  zel_test::ExpectRoundTrip({list.Get()});
  // Object part + count + three ids.
  EXPECT_EQ(list->GetDiskSize(), Pointer<ShaderConstants>(new ShaderConstants())->GetDiskSize() +
                                     6 /* "consts" */ + 12);
}

// In the file form there is no object part. Per constant it holds the register, the size, 4 * size
// floats, the type, the option, and the name length followed by its bytes with no terminator, all
// after a leading count. ReadFile replaces whatever the list held: the "old" entry is gone
// afterwards.
TEST(ShaderConstantsFile, FileFormRoundTripsAndHasTheFieldOrder) {
  Pointer<ShaderConstants> list(new ShaderConstants());
  list->AddConstant(MakeConstant(3, 1, ShaderConst::FOG_PARAMETERS, 5, "fp").Get());
  ShaderFileWriter writer;
  list->WriteFile(writer);
  StreamBuilder expected;
  expected.Int32(1).Int32(3).Int32(1).Float(0).Float(0.5f).Float(1).Float(1.5f);
  expected.Int32(ShaderConst::FOG_PARAMETERS).Int32(5).Int32(2).Byte('f').Byte('p');
  EXPECT_EQ(writer.Bytes(), expected.bytes);

  Pointer<ShaderConstants> read(new ShaderConstants());
  read->AddConstant(MakeConstant(0, 1, ShaderConst::STORED, 0, "old").Get());
  ShaderFileReader reader(expected.bytes.data(), static_cast<int32_t>(expected.bytes.size()));
  ASSERT_TRUE(read->ReadFile(reader));
  ASSERT_EQ(read->GetQuantity(), 1);
  Pointer<ShaderConst> c = read->GetConstant(0);
  EXPECT_EQ(c->GetRegister(), 3);
  EXPECT_EQ(c->GetSize(), 1);
  EXPECT_EQ(c->GetData()[3], 1.5f);
  EXPECT_EQ(c->GetType(), ShaderConst::FOG_PARAMETERS);
  EXPECT_EQ(c->GetTypeOption(), 5);
  EXPECT_STREQ(c->GetConstName(), "fp");
}

// Each byte string is cut or inflated at a different field, from the count through to the name
// length. Every failed read must leave the list empty, with no entries partly added.
TEST(ShaderConstantsFile, BrokenFileFormsAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"count past the bytes", StreamBuilder().Int32(1000).bytes},
      {"negative count", StreamBuilder().Int32(-1).bytes},
      {"size past the bytes",
       StreamBuilder().Int32(1).Int32(0).Int32(0x7FFFFFFF).Int32(0).Int32(0).Int32(0).bytes},
      {"name past the bytes",
       StreamBuilder().Int32(1).Int32(0).Int32(0).Int32(23).Int32(0).Int32(50).bytes},
      {"truncated", StreamBuilder().Int32(1).Int32(0).Int32(0).Int32(23).bytes},
  };
  for (const Case& c : cases) {
    Pointer<ShaderConstants> list(new ShaderConstants());
    ShaderFileReader reader(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    EXPECT_FALSE(list->ReadFile(reader)) << c.what;
    EXPECT_EQ(list->GetQuantity(), 0) << c.what;
  }
}

// A camera, fog, material and one point light in slot 1, as a drawable would have resolved them.
class StateConstants : public ::testing::Test {
 protected:
  // filler is attached first so that it takes slot 0 and bulb lands in slot 1, the slot that the
  // cases' type option selects.
  void SetUp() override {
    renderer = new RecordingRenderer();
    Pointer<Camera> camera(new Camera());
    camera->SetFrame(zel::Vector3f(1, 2, 3), zel::Vector3f(0, 0, 1), zel::Vector3f(0, 1, 0),
                     zel::Vector3f(-1, 0, 0));
    renderer->SetCamera(camera.Get());
    Pointer<FogState> fog(new FogState());
    fog->Enabled = 1;
    fog->Start = 10;
    fog->End = 50;
    fog->Density = 0.5f;
    fog->Color = zel::ColorRGB(0.1f, 0.2f, 0.3f);
    states[RenderState::FOG] = fog.Get();
    Pointer<MaterialState> material(new MaterialState());
    material->Emissive = zel::ColorRGB(0.01f, 0.02f, 0.03f);
    material->Ambient = zel::ColorRGB(0.1f, 0.1f, 0.2f);
    material->Diffuse = zel::ColorRGB(0.4f, 0.5f, 0.6f);
    material->Specular = zel::ColorRGB(0.7f, 0.8f, 0.9f);
    material->Shininess = 12;
    states[RenderState::MATERIAL] = material.Get();
    Pointer<LightState> lights(new LightState());
    Pointer<PointLight> filler(new PointLight());
    Pointer<PointLight> bulb(new PointLight());
    bulb->SetLocation(zel::Vector3f(4, 5, 6));
    bulb->SetAmbient(zel::ColorRGB(0.05f, 0.06f, 0.07f));
    bulb->SetDiffuse(zel::ColorRGB(1, 0.5f, 0.25f));
    bulb->SetSpecular(zel::ColorRGB(0.3f, 0.3f, 0.3f));
    bulb->SetAttenuation(1, 0.1f, 0.01f);
    bulb->SetIntensity(2);
    ASSERT_EQ(lights->AttachLight(filler.Get()), 0);
    ASSERT_EQ(lights->AttachLight(bulb.Get()), 1);
    states[RenderState::LIGHT] = lights.Get();
  }

  // Pointer keeps the renderer alive for the whole test.
  Pointer<RecordingRenderer> renderer;
  // The array is indexed by RenderState kind. Slots left unset here, and the fully empty array in
  // the camera-less test, stand for states a drawable does not have.
  Renderer::StateArray states;
};

// Each case makes a fresh one-vector constant holding 0, 0.5, 1, 1.5 and computes it. Some types
// overwrite the whole vector: light and fog colours end their vector in 1, and attenuation ends in
// the intensity 2. Material colours keep the stored 1.5 in their fourth component, and shininess
// writes only the first.
TEST_F(StateConstants, ComputedKindsMatchTheSceneWorkedByHand) {
  struct Case {
    int32_t type;
    int32_t option;
    float expected[4];
  };
  // Stored values before the computation are 0, 0.5, 1, 1.5: components a type does not write
  // keep them.
  const Case cases[] = {
      {ShaderConst::EYE_POSITION, 0, {1, 2, 3, 1}},
      {ShaderConst::CAMERA_UP, 0, {0, 1, 0, 0}},
      {ShaderConst::CAMERA_LEFT, 0, {0, 0, 1, 0}},
      {ShaderConst::NONE, 0, {0, 0.5f, 1, 1.5f}},
      {ShaderConst::FOG_COLOR, 0, {0.1f, 0.2f, 0.3f, 1}},
      {ShaderConst::FOG_PARAMETERS, 0, {10, 50, 0.5f, 1}},
      {ShaderConst::MATERIAL_EMISSIVE, 0, {0.01f, 0.02f, 0.03f, 1.5f}},
      {ShaderConst::MATERIAL_AMBIENT, 0, {0.1f, 0.1f, 0.2f, 1.5f}},
      {ShaderConst::MATERIAL_DIFFUSE, 0, {0.4f, 0.5f, 0.6f, 1.5f}},
      {ShaderConst::MATERIAL_SPECULAR, 0, {0.7f, 0.8f, 0.9f, 1.5f}},
      {ShaderConst::MATERIAL_SHININESS, 0, {12, 0.5f, 1, 1.5f}},
      {ShaderConst::LIGHT_POSITION, 1, {4, 5, 6, 1}},
      {ShaderConst::LIGHT_DIRECTION, 1, {1, 0, 0, 0}},  // a point light has no direction
      {ShaderConst::LIGHT_AMBIENT, 1, {0.05f, 0.06f, 0.07f, 1}},
      {ShaderConst::LIGHT_DIFFUSE, 1, {1, 0.5f, 0.25f, 1}},
      {ShaderConst::LIGHT_SPECULAR, 1, {0.3f, 0.3f, 0.3f, 1}},
      {ShaderConst::LIGHT_SPOT, 1, {0, 1, 0, 1}},       // not a spot light
      {ShaderConst::LIGHT_ATTENUATION, 1, {1, 0.1f, 0.01f, 2}},
      {ShaderConst::LIGHT_DIFFUSE, 5, {0, 0, 0, 1}},     // empty slot: black
      {ShaderConst::LIGHT_ATTENUATION, 8, {0, 0, 0, 0}}, // no slot 8
      {ShaderConst::NOT_UPLOADED, 0, {0, 0.5f, 1, 1.5f}},
      {ShaderConst::STORED, 0, {0, 0.5f, 1, 1.5f}},
  };
  for (const Case& c : cases) {
    Pointer<ShaderConst> constant = MakeConstant(0, 1, c.type, c.option, "c");
    constant->ComputeFromState(*renderer, states);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(constant->GetData()[i], c.expected[i], 1e-6f) << "type " << c.type << " [" << i
                                                                << "]";
    }
  }
}

// ComputeFromState runs on each non-null entry and steps over the null one without stopping. Entry
// 0 gets the eye's z of 3, and entry 2 gets the fog colour's closing 1.
TEST_F(StateConstants, TheListComputesEveryEntryAndSkipsEmptyOnes) {
  Pointer<ShaderConstants> list(new ShaderConstants());
  list->AddConstant(MakeConstant(0, 1, ShaderConst::EYE_POSITION, 0, "eye").Get());
  list->AddConstant(nullptr);
  list->AddConstant(MakeConstant(1, 1, ShaderConst::FOG_COLOR, 0, "fog").Get());
  list->ComputeFromState(*renderer, states);
  EXPECT_EQ(list->GetConstant(0)->GetData()[2], 3.0f);
  EXPECT_EQ(list->GetConstant(2)->GetData()[3], 1.0f);
}

// A computation never grows storage. Size 0 stays at 0 with null data, and a matrix type in one
// vector writes only its first row.
TEST_F(StateConstants, ValuesBeyondTheStoredSizeAreDropped) {
  // Size 0: nowhere to write, nothing is written.
  Pointer<ShaderConst> empty = MakeConstant(0, 0, ShaderConst::EYE_POSITION, 0, "none");
  empty->ComputeFromState(*renderer, states);
  EXPECT_EQ(empty->GetSize(), 0);
  EXPECT_EQ(empty->GetData(), nullptr);
  // A matrix kind in one vector keeps only its first vector.
  Pointer<ShaderConst> small = MakeConstant(0, 1, ShaderConst::WORLD_MATRIX, 1, "world");
  small->ComputeFromState(*renderer, states);
  EXPECT_EQ(small->GetSize(), 1);
  EXPECT_EQ(small->GetData()[0], 1.0f);
  EXPECT_EQ(small->GetData()[3], 1.0f);
}

// With no camera set on the renderer, EYE_POSITION leaves the ramp unchanged, so components 1 and
// 3 still read 0.5 and 1.5.
TEST(StateConstantsWithoutCamera, CameraKindsKeepTheirStoredValues) {
  Pointer<RecordingRenderer> renderer(new RecordingRenderer());
  Renderer::StateArray states;
  Pointer<ShaderConst> constant = MakeConstant(0, 1, ShaderConst::EYE_POSITION, 0, "eye");
  constant->ComputeFromState(*renderer, states);
  EXPECT_EQ(constant->GetData()[1], 0.5f);
  EXPECT_EQ(constant->GetData()[3], 1.5f);
}

}  // namespace
