/*
 * Tests the concrete render state classes: the default state held for each kind, the field values
 * of fresh states, and the fixed keys that map to field addresses. They also cover loading
 * hand-built stream records into fields and saving them back, round trips through SceneStream, and
 * text tree lines and memory size. Small helpers wrap the stream calls: SaveOne writes one object
 * as the only top-level object, and LoadFirst reads one back as a counted Pointer. Lines and As
 * shorten text tree reading and casting.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/alpha_state.h"
#include "engine/scene/blending_state.h"
#include "engine/scene/cgfx_state.h"
#include "engine/scene/cull_state.h"
#include "engine/scene/default_render_states.h"
#include "engine/scene/dither_state.h"
#include "engine/scene/fog_state.h"
#include "engine/scene/light_state.h"
#include "engine/scene/material_state.h"
#include "engine/scene/polygon_offset_state.h"
#include "engine/scene/shade_state.h"
#include "engine/scene/texture_state.h"
#include "engine/scene/vertex_color_state.h"
#include "engine/scene/wireframe_state.h"
#include "engine/scene/zbuffer_state.h"
#include "tests/foundation/stream_builder.h"
#include "tests/foundation/tree_dump.h"

using namespace zel;
using zel_test::StreamBuilder;

namespace {

// Loads the whole buffer and returns LoadFromMemory's success flag; the size is narrowed to int32
// for the call.
bool Load(SceneStream& stream, const std::vector<uint8_t>& bytes) {
  return stream.LoadFromMemory(0, static_cast<int32_t>(bytes.size()), bytes.data());
}

// EXPECT_TRUE only records a failed save, so the bytes are returned either way and later checks
// still run.
std::vector<uint8_t> SaveOne(Object* object) {
  SceneStream stream;
  stream.AddTopLevel(object);
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(stream.SaveToMemory(bytes));
  return bytes;
}

// The text lines of the expanded tree (header first), without children.
std::vector<std::string> Lines(Object* object) {
  // Only the root's own strings are gathered; child trees are not visited.
  std::unique_ptr<TextTree> tree = object->BuildTextTree(true);
  std::vector<std::string> lines;
  for (int32_t i = 0; i < tree->GetStringCount(); ++i) lines.push_back(tree->GetString(i));
  return lines;
}

template <class T>
T* As(Object* object) {
  // Gives null when CastTo finds the object is not a T.
  return static_cast<T*>(Object::CastTo(object, T::TYPE));
}

// A loaded record's object, kept alive past its stream.
Pointer<Object> LoadFirst(const std::vector<uint8_t>& bytes) {
  SceneStream stream;
  EXPECT_TRUE(Load(stream, bytes));
  // EXPECT_TRUE only records a failed load, so callers still check the returned pointer for null.
  return stream.GetTopLevel(0);
}

}  // namespace

TEST(RenderState, DefaultStatesAreInTheirSlotsBeforeMain) {
  struct Case {
    int32_t index;
    const TypeRecord* type;
  } cases[] = {
      {0, &AlphaState::TYPE},    {1, &BlendingState::TYPE},      {2, &DitherState::TYPE},
      {3, &CullState::TYPE},     {4, &FogState::TYPE},           {5, &LightState::TYPE},
      {6, &MaterialState::TYPE}, {7, &PolygonOffsetState::TYPE}, {8, &ShadeState::TYPE},
      {9, &TextureState::TYPE},  {10, &VertexColorState::TYPE},  {11, &WireframeState::TYPE},
      {12, &ZBufferState::TYPE}, {13, &CgFXState::TYPE},
  };
  // Each default state must sit at the slot equal to its own state type, and the index order 0 to
  // 13 is the same order the renderer applies kinds in.
  for (const Case& c : cases) {
    RenderState* state = DefaultRenderStates[c.index];
    ASSERT_NE(state, nullptr) << c.index;
    EXPECT_EQ(&state->GetTypeRecord(), c.type) << c.index;
    EXPECT_EQ(state->GetStateType(), c.index);
    // The class's holder owns the one reference.
    EXPECT_EQ(state->GetReferenceCount(), 1) << c.index;
  }
  // RenderState's record chains directly to Object's.
  EXPECT_EQ(RenderState::TYPE.Base, &Object::TYPE);
  EXPECT_STREQ(RenderState::TYPE.GetName(), "ZelRenderState");
  // The base name has a factory entry, but creating from a stream through it yields null, so no
  // bare RenderState is ever built from a stream.
  const FactoryEntry* entry = FactoryMap::Find("ZelRenderState");
  ASSERT_NE(entry, nullptr);
  SceneStream stream;
  EXPECT_EQ(entry->CreateFromStream(stream), nullptr);
}

TEST(RenderState, FreshStatesHaveTheirDefaults) {
  Pointer<CullState> cull(new CullState());
  EXPECT_EQ(cull->Enabled, 1);
  EXPECT_EQ(cull->FrontFace, CullState::CCW);
  EXPECT_EQ(cull->CullFace, CullState::BACK);
  Pointer<ZBufferState> z(new ZBufferState());
  EXPECT_EQ(z->Enabled, 0);
  EXPECT_EQ(z->Writable, 0);
  // 7 is the compare value that the text tree test prints as "ALWAYS" for a fresh z-buffer state.
  EXPECT_EQ(z->Compare, 7);
  Pointer<BlendingState> blend(new BlendingState());
  EXPECT_EQ(blend->SourceFactor, 1);
  EXPECT_EQ(blend->DestinationFactor, 0);
  EXPECT_EQ(blend->SourceAlphaFactor, 1);
  EXPECT_EQ(blend->DestinationAlphaFactor, 0);
  Pointer<MaterialState> material(new MaterialState());
  EXPECT_EQ(material->Ambient, ColorRGB(0.2f, 0.2f, 0.2f));
  EXPECT_EQ(material->Diffuse, ColorRGB(0.8f, 0.8f, 0.8f));
  EXPECT_EQ(material->Specular, ColorRGB());
  EXPECT_EQ(material->Shininess, 1.0f);
  Pointer<PolygonOffsetState> offset(new PolygonOffsetState());
  EXPECT_EQ(offset->Scale, -1.0f);
  EXPECT_EQ(offset->Bias, -2.0f);
  Pointer<FogState> fog(new FogState());
  EXPECT_EQ(fog->End, 1.0f);
  EXPECT_EQ(fog->Density, 1.0f);
  Pointer<VertexColorState> vc(new VertexColorState());
  // A fresh vertex colour state prints these as "AMBIENT_AND_DIFFUSE" and "FRONT_AND_BACK" in the
  // text tree test.
  EXPECT_EQ(vc->Source, 4);
  EXPECT_EQ(vc->Face, 2);
  Pointer<ShadeState> shade(new ShadeState());
  // Mode 1 prints as "SMOOTH", while a stored 0 loads as FLAT.
  EXPECT_EQ(shade->Mode, 1);
}

// Every animatable field answers its fixed key with its own address; keys of other classes
// answer null.
TEST(RenderState, KeyedValuesAreTheFieldAddresses) {
  Pointer<AlphaState> alpha(new AlphaState());
  Pointer<BlendingState> blend(new BlendingState());
  Pointer<DitherState> dither(new DitherState());
  Pointer<CullState> cull(new CullState());
  Pointer<FogState> fog(new FogState());
  Pointer<MaterialState> mat(new MaterialState());
  Pointer<PolygonOffsetState> po(new PolygonOffsetState());
  Pointer<ShadeState> shade(new ShadeState());
  Pointer<VertexColorState> vc(new VertexColorState());
  Pointer<WireframeState> wire(new WireframeState());
  Pointer<ZBufferState> z(new ZBufferState());
  // Each case pairs an object, a key and the expected field address; alpha's key 1177 asked of the
  // blending state and cull's key 1274 asked of the z-buffer state must both give null.
  struct Case {
    Object* object;
    int32_t key;
    void* address;
  } cases[] = {
      {alpha.Get(), 1177, &alpha->Test},
      {alpha.Get(), 1178, &alpha->Compare},
      {alpha.Get(), 1179, &alpha->Reference},
      {blend.Get(), 1824, &blend->Enabled},
      {blend.Get(), 1825, &blend->SourceFactor},
      {blend.Get(), 1826, &blend->DestinationFactor},
      {blend.Get(), 1827, &blend->Equation},
      {blend.Get(), 1828, &blend->ConstantColor},
      {blend.Get(), 1829, &blend->SourceAlphaFactor},
      {blend.Get(), 1830, &blend->DestinationAlphaFactor},
      {blend.Get(), 1831, &blend->ConstantAlpha},
      {blend.Get(), 1177, nullptr},
      {dither.Get(), 1324, &dither->Enabled},
      {cull.Get(), 1274, &cull->Enabled},
      {cull.Get(), 1275, &cull->FrontFace},
      {cull.Get(), 1276, &cull->CullFace},
      {fog.Get(), 1374, &fog->Enabled},
      {fog.Get(), 1375, &fog->Start},
      {fog.Get(), 1376, &fog->End},
      {fog.Get(), 1377, &fog->Density},
      {fog.Get(), 1378, &fog->Color},
      {fog.Get(), 1379, &fog->DensityFunction},
      {fog.Get(), 1380, &fog->ApplyFunction},
      {mat.Get(), 1074, &mat->Diffuse},
      {mat.Get(), 1075, &mat->Ambient},
      {mat.Get(), 1076, &mat->Specular},
      {mat.Get(), 1077, &mat->Emissive},
      {mat.Get(), 1078, &mat->Shininess},
      {mat.Get(), 1079, &mat->Alpha},
      {po.Get(), 1424, &po->FillEnabled},
      {po.Get(), 1425, &po->LineEnabled},
      {po.Get(), 1426, &po->PointEnabled},
      {po.Get(), 1427, &po->Scale},
      {po.Get(), 1428, &po->Bias},
      {shade.Get(), 1474, &shade->Mode},
      {vc.Get(), 1524, &vc->Source},
      {vc.Get(), 1525, &vc->Face},
      {vc.Get(), 1526, &vc->Enabled},
      {wire.Get(), 1574, &wire->Enabled},
      {z.Get(), 1624, &z->Enabled},
      {z.Get(), 1625, &z->Writable},
      {z.Get(), 1626, &z->Compare},
      {z.Get(), 1274, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.object->GetKeyedValue(c.key), c.address) << c.key;
  }
  // Colours are three floats R, G, B at the key's address.
  float* colour = static_cast<float*>(blend->GetKeyedValue(1828));
  // Writing through the returned pointer changes the field itself, so the key gives the live field
  // and not a copy.
  colour[1] = 0.5f;
  EXPECT_EQ(blend->ConstantColor.G, 0.5f);
}

// Records written byte by byte here load into the expected fields; a stored flag byte of 2 reads
// as set and is saved back as 1.
TEST(RenderState, HandBuiltRecordsLoadIntoTheFields) {
  // field_bytes is the length of the fields alone; the check lambda inspects the loaded object.
  struct Case {
    std::string key;
    std::function<void(StreamBuilder&)> fields;
    int32_t field_bytes;
    std::function<void(Object*)> check;
  } cases[] = {
      {"ZelAlphaState", [](StreamBuilder& b) { b.Byte(2).Int32(3).Float(0.25f); }, 9,
       [](Object* o) {
         auto* s = As<AlphaState>(o);
         ASSERT_NE(s, nullptr);
         EXPECT_EQ(s->Test, 1);
         EXPECT_EQ(s->Compare, AlphaState::LEQUAL);
         EXPECT_EQ(s->Reference, 0.25f);
       }},
      {"ZelBlendingState",
       [](StreamBuilder& b) {
         // One flag byte, five int32 values and four floats: 1 + 20 + 16 = 37 bytes, with the
         // first three floats forming ConstantColor and the last one ConstantAlpha.
         b.Byte(1).Int32(2).Int32(6).Int32(7).Int32(8).Int32(9);
         b.Float(0.1f).Float(0.2f).Float(0.3f).Float(0.75f);
       },
       37,
       [](Object* o) {
         auto* s = As<BlendingState>(o);
         ASSERT_NE(s, nullptr);
         EXPECT_EQ(s->Enabled, 1);
         EXPECT_EQ(s->Equation, BlendingState::REVERSE_SUBTRACT);
         EXPECT_EQ(s->SourceFactor, BlendingState::SRC_ALPHA);
         EXPECT_EQ(s->DestinationFactor, BlendingState::ONE_MINUS_SRC_ALPHA);
         EXPECT_EQ(s->SourceAlphaFactor, BlendingState::DST_ALPHA);
         EXPECT_EQ(s->DestinationAlphaFactor, BlendingState::ONE_MINUS_DST_ALPHA);
         EXPECT_EQ(s->ConstantColor, ColorRGB(0.1f, 0.2f, 0.3f));
         EXPECT_EQ(s->ConstantAlpha, 0.75f);
       }},
      {"ZelDitherState", [](StreamBuilder& b) { b.Byte(1); }, 1,
       [](Object* o) { EXPECT_EQ(As<DitherState>(o)->Enabled, 1); }},
      {"ZelCullState", [](StreamBuilder& b) { b.Byte(0).Int32(1).Int32(0); }, 9,
       [](Object* o) {
         auto* s = As<CullState>(o);
         EXPECT_EQ(s->Enabled, 0);
         EXPECT_EQ(s->FrontFace, CullState::CW);
         EXPECT_EQ(s->CullFace, CullState::FRONT);
       }},
      {"ZelFogState",
       [](StreamBuilder& b) {
         // One flag byte, then Start, End and Density, then three colour floats and two int32
         // functions: 1 + 12 + 12 + 8 = 33 bytes.
         b.Byte(1).Float(2.0f).Float(40.0f).Float(0.5f);
         b.Float(0.25f).Float(0.5f).Float(1.0f).Int32(2).Int32(1);
       },
       33,
       [](Object* o) {
         auto* s = As<FogState>(o);
         EXPECT_EQ(s->Enabled, 1);
         EXPECT_EQ(s->Start, 2.0f);
         EXPECT_EQ(s->End, 40.0f);
         EXPECT_EQ(s->Density, 0.5f);
         EXPECT_EQ(s->Color, ColorRGB(0.25f, 0.5f, 1.0f));
         EXPECT_EQ(s->DensityFunction, FogState::EXPSQR);
         EXPECT_EQ(s->ApplyFunction, FogState::PIXEL);
       }},
      {"ZelMaterialState",
       [](StreamBuilder& b) {
         // Fourteen floats, 56 bytes; the stored order is Emissive, Ambient, Diffuse, Specular,
         // Shininess, Alpha, which differs from the key order, where Diffuse comes first.
         for (float f : {1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f, 8.f, 9.f, 10.f, 11.f, 12.f}) b.Float(f);
         b.Float(0.5f).Float(0.25f);
       },
       56,
       [](Object* o) {
         auto* s = As<MaterialState>(o);
         EXPECT_EQ(s->Emissive, ColorRGB(1, 2, 3));
         EXPECT_EQ(s->Ambient, ColorRGB(4, 5, 6));
         EXPECT_EQ(s->Diffuse, ColorRGB(7, 8, 9));
         EXPECT_EQ(s->Specular, ColorRGB(10, 11, 12));
         EXPECT_EQ(s->Shininess, 0.5f);
         EXPECT_EQ(s->Alpha, 0.25f);
       }},
      {"ZelPolygonOffsetState",
       [](StreamBuilder& b) { b.Byte(1).Byte(0).Byte(7).Float(3.0f).Float(4.0f); }, 11,
       [](Object* o) {
         auto* s = As<PolygonOffsetState>(o);
         EXPECT_EQ(s->FillEnabled, 1);
         EXPECT_EQ(s->LineEnabled, 0);
         EXPECT_EQ(s->PointEnabled, 1);
         EXPECT_EQ(s->Scale, 3.0f);
         EXPECT_EQ(s->Bias, 4.0f);
       }},
      {"ZelShadeState", [](StreamBuilder& b) { b.Int32(0); }, 4,
       [](Object* o) { EXPECT_EQ(As<ShadeState>(o)->Mode, ShadeState::FLAT); }},
      {"ZelVertexColorState", [](StreamBuilder& b) { b.Byte(1).Int32(2).Int32(0); }, 9,
       [](Object* o) {
         auto* s = As<VertexColorState>(o);
         EXPECT_EQ(s->Enabled, 1);
         EXPECT_EQ(s->Source, VertexColorState::DIFFUSE);
         EXPECT_EQ(s->Face, VertexColorState::FRONT);
       }},
      {"ZelWireframeState", [](StreamBuilder& b) { b.Byte(255); }, 1,
       [](Object* o) { EXPECT_EQ(As<WireframeState>(o)->Enabled, 1); }},
      {"ZelZBufferState", [](StreamBuilder& b) { b.Byte(1).Byte(1).Int32(3); }, 6,
       [](Object* o) {
         auto* s = As<ZBufferState>(o);
         EXPECT_EQ(s->Enabled, 1);
         EXPECT_EQ(s->Writable, 1);
         EXPECT_EQ(s->Compare, ZBufferState::LEQUAL);
       }},
      {"ZelCgFXState", [](StreamBuilder&) {}, 0,
       [](Object* o) { ASSERT_NE(As<CgFXState>(o), nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    StreamBuilder b;
    b.TopLevel();
    // The record is named "st" with ID 77, which the checks below read back.
    b.ObjectPart(c.key, 0x40, "st", 0, 77, 0);
    c.fields(b);
    Pointer<Object> loaded = LoadFirst(b.bytes);
    ASSERT_NE(loaded, nullptr);
    c.check(loaded.Get());
    EXPECT_STREQ(loaded->GetName(), "st");
    EXPECT_EQ(loaded->GetID(), 77);
    // Object part: 21 bytes + the key + the name.
    const int32_t expected_size = 21 + static_cast<int32_t>(c.key.size()) + 2 + c.field_bytes;
    EXPECT_EQ(loaded->GetDiskSize(), expected_size);
    std::vector<uint8_t> saved = SaveOne(loaded.Get());
    // The saved stream is 13 bytes longer than the object's disk size, so 58 for the alpha case;
    // the hand-built buffer has that same total.
    EXPECT_EQ(saved.size(), static_cast<size_t>(13 + expected_size));
    // The saved record equals the hand-built one, flags normalised to 1.
    std::vector<uint8_t> expected = b.bytes;
    // Bytes are compared only when the sizes match, and any differing byte must be a stored flag
    // above 1 that was saved as 1, such as alpha's 2, the polygon offset's 7 or the wireframe's
    // 255.
    for (size_t i = 0; i < expected.size(); ++i) {
      if (saved.size() == expected.size() && expected[i] != saved[i]) {
        EXPECT_TRUE(expected[i] > 1 && saved[i] == 1) << "byte " << i;
      }
    }
    // Checked on its own so a length mismatch still fails even though the loop above skipped it.
    EXPECT_EQ(saved.size(), expected.size());
  }
}

TEST(RenderState, TruncatedRecordFailsTheLoad) {
  StreamBuilder b;
  b.TopLevel();
  b.ObjectPart("ZelFogState", 0x40, "", 0, 1, 0);
  // Only 5 of the fog state's 33 field bytes are present.
  b.Byte(1).Float(2.0f);  // the rest of the 33 bytes is missing
  SceneStream stream;
  EXPECT_FALSE(Load(stream, b.bytes));
  // A failed load keeps no top-level object.
  EXPECT_EQ(stream.GetTopLevelCount(), 0);
}

TEST(RenderState, RoundTripsGiveIdenticalBytes) {
  std::vector<Pointer<RenderState>> states;
  {
    auto* a = new AlphaState();
    a->Test = 1;
    a->Compare = AlphaState::GREATER;
    a->Reference = 0.5f;
    states.push_back(a);
    auto* bl = new BlendingState();
    bl->Enabled = 1;
    bl->Equation = BlendingState::MAX;
    bl->ConstantColor = ColorRGB(0.5f, 0.25f, 0.125f);
    states.push_back(bl);
    auto* f = new FogState();
    f->Color = ColorRGB(1, 0, 1);
    f->DensityFunction = 9;  // kept as stored, even outside the set
    states.push_back(f);
    auto* m = new MaterialState();
    m->Emissive = ColorRGB(0.1f, 0.2f, 0.3f);
    states.push_back(m);
    states.push_back(new DitherState());
    states.push_back(new CullState());
    states.push_back(new PolygonOffsetState());
    states.push_back(new ShadeState());
    states.push_back(new VertexColorState());
    states.push_back(new WireframeState());
    states.push_back(new ZBufferState());
    states.push_back(new CgFXState());
  }
  for (const Pointer<RenderState>& state : states) {
    SCOPED_TRACE(state->GetTypeRecord().GetName());
    // A name makes the name part of the record non-empty, so its bytes are part of the comparison
    // too.
    state->SetName("named");
    std::vector<uint8_t> first = SaveOne(state.Get());
    // The saved stream is always the object's disk size plus 13 bytes.
    EXPECT_EQ(first.size(), static_cast<size_t>(13 + state->GetDiskSize()));
    Pointer<Object> loaded = LoadFirst(first);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(&loaded->GetTypeRecord(), &state->GetTypeRecord());
    // Saving the loaded copy must give the very same bytes as the first save.
    EXPECT_EQ(SaveOne(loaded.Get()), first);
    std::unique_ptr<TextTree> a = state->BuildTextTree(true);
    std::unique_ptr<TextTree> b = loaded->BuildTextTree(true);
    // The text dumps of the original and the loaded copy must match as well.
    EXPECT_EQ(zel_test::DumpTree(*a), zel_test::DumpTree(*b));
  }
}

TEST(RenderState, TextTreeLines) {
  Pointer<CullState> cull(new CullState());
  cull->SetName("c");
  // The header line is the type name followed by the name in angle brackets only when the state is
  // named.
  EXPECT_EQ(Lines(cull.Get()), (std::vector<std::string>{"ZelCullState <c>", "enabled = true",
                                                         "front face = CCW", "cull face = BACK"}));
  // Front face 1 prints as "CW", and the cull face line drops out entirely.
  cull->FrontFace = 1;
  cull->CullFace = 5;  // no name: no line
  EXPECT_EQ(Lines(cull.Get()),
            (std::vector<std::string>{"ZelCullState <c>", "enabled = true", "front face = CW"}));

  Pointer<BlendingState> blend(new BlendingState());
  blend->Equation = BlendingState::REVERSE_SUBTRACT;
  blend->SourceFactor = BlendingState::SRC_ALPHA_SATURATE;
  blend->SourceAlphaFactor = BlendingState::SRC_ALPHA;
  blend->DestinationFactor = BlendingState::SRC_ALPHA_SATURATE;  // a source factor only
  blend->DestinationAlphaFactor = BlendingState::ONE_MINUS_CONSTANT_ALPHA;
  blend->ConstantAlpha = 0.5f;
  // The "dst func" line is missing because SRC_ALPHA_SATURATE has no destination name, while the
  // alpha factors print as usual and colours print with six decimals.
  EXPECT_EQ(Lines(blend.Get()),
            (std::vector<std::string>{
                "ZelBlendingState", "enabled = false", "equation = REVERSE SUBTRACT",
                "src func = SRC_ALPHA_SATURATE", "src alpha func = SRC_ALPHA",
                "dst alpha func = ONE_MINUS_CONSTANT_ALPHA",
                "color = (r: 0.000000, g: 0.000000, b: 0.000000)", "alpha = 0.500000"}));

  Pointer<FogState> fog(new FogState());
  // 3 has no density function name, so that line is left out while "apply func" still prints.
  fog->DensityFunction = 3;
  EXPECT_EQ(Lines(fog.Get()),
            (std::vector<std::string>{"ZelFogState", "enabled = false", "start = 0.000000",
                                      "end = 1.000000", "density = 1.000000",
                                      "color = (r: 0.000000, g: 0.000000, b: 0.000000)",
                                      "apply func = VERTEX"}));

  Pointer<VertexColorState> vc(new VertexColorState());
  EXPECT_EQ(Lines(vc.Get()),
            (std::vector<std::string>{"ZelVertexColorState", "enabled = false",
                                      "mode = AMBIENT_AND_DIFFUSE", "face = FRONT_AND_BACK"}));
  Pointer<ZBufferState> z(new ZBufferState());
  EXPECT_EQ(Lines(z.Get()), (std::vector<std::string>{"ZelZBufferState", "enabled = false",
                                                      "write = false", "compare func = ALWAYS"}));
  Pointer<AlphaState> alpha(new AlphaState());
  alpha->Compare = AlphaState::NOTEQUAL;
  EXPECT_EQ(Lines(alpha.Get()),
            (std::vector<std::string>{"ZelAlphaState", "test = false", "test func = NOTEQUAL",
                                      "test ref = 0.000000"}));
  Pointer<PolygonOffsetState> po(new PolygonOffsetState());
  EXPECT_EQ(Lines(po.Get()),
            (std::vector<std::string>{"ZelPolygonOffsetState", "fill enabled = false",
                                      "line enabled = false", "point enabled = false",
                                      "scale = -1.000000", "bias = -2.000000"}));
  Pointer<ShadeState> shade(new ShadeState());
  EXPECT_EQ(Lines(shade.Get()), (std::vector<std::string>{"ZelShadeState", "mode = SMOOTH"}));

  // Child 0 is the RenderState level, whose own child is the Object tree.
  std::unique_ptr<TextTree> tree = shade->BuildTextTree(true);
  // The single child is the RenderState level, which must be expanded before it can be read.
  ASSERT_EQ(tree->GetChildCount(), 1);
  ASSERT_TRUE(tree->ExpandChild(0));
  TextTree* level = tree->GetChild(0);
  EXPECT_STREQ(level->GetString(0), "ZelRenderState");
  EXPECT_EQ(level->GetStringCount(), 1);
  ASSERT_EQ(level->GetChildCount(), 1);
}

TEST(RenderState, MemorySizeAddsTheName) {
  Pointer<ShadeState> shade(new ShadeState());
  const int32_t bare = shade->GetMemorySize();
  shade->SetName("abcd");
  // Four name characters add five bytes, one more than the length.
  EXPECT_EQ(shade->GetMemorySize(), bare + 5);
}
