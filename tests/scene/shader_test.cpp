/*
 * Checks the vertex and pixel shader classes by every way they are built or read: plain
 * construction, a scene-stream record assembled byte by byte, the disk-size count, registration of
 * referenced objects, the text tree, and the separate program file that ShaderFileWriter writes
 * and ShaderFileReader reads. Stream tests build records with StreamBuilder, load them into a
 * SceneStream through LoadBytes and cast the first top-level object back to the shader type. File
 * tests compare the writer's bytes with a StreamBuilder expectation, then read the bytes into a
 * fresh shader. Renderer calls are read from the RecordingRenderer's log after the objects
 * involved are gone.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/pixel_shader.h"
#include "engine/scene/shader_const.h"
#include "engine/scene/shader_constants.h"
#include "engine/scene/shader_file_reader.h"
#include "engine/scene/shader_file_writer.h"
#include "engine/scene/vertex_shader.h"
#include "tests/scene/recording_renderer.h"
#include "tests/scene/scene_test_util.h"
#include "tests/temp_folder.h"

namespace {

using zel::Object;
using zel::PixelShader;
using zel::Pointer;
using zel::SceneStream;
using zel::Shader;
using zel::ShaderConst;
using zel::ShaderConstants;
using zel::ShaderFileReader;
using zel::ShaderFileWriter;
using zel::VertexShader;
using zel_test::RecordingRenderer;
using zel_test::StreamBuilder;

// The Shader part of a record: two slots, the user data and the constants id.
StreamBuilder& ShaderPart(StreamBuilder& b, const std::string& program0, int32_t version0,
                          const std::string& program1, int32_t version1,
                          const std::vector<uint8_t>& user_data, uint32_t constants_id) {
  // Slots go out in index order, each as its program text followed by its version; an empty string
  // here is what the loader turns into a null program.
  b.String(program0).Int32(version0).String(program1).Int32(version1);
  // User data is written one byte at a time, so the vector must hold exactly
  // Shader::USER_DATA_SIZE bytes (8 in every call here) for the constants id to land where the
  // loader reads it.
  for (uint8_t byte : user_data) b.Byte(byte);
  // The constants id names another record of the same stream; the wrong-class test shows that an
  // id naming something other than ShaderConstants leaves GetConstants null.
  return b.UInt32(constants_id);
}

// Both subclasses share Shader's defaults: null programs, version 11 in each slot, no constants
// and zeroed user data. Only GetShaderType differs, 1 for vertex and 2 for pixel.
TEST(Shader, ConstructedShadersHaveEmptySlotsAndVersion11) {
  Pointer<VertexShader> vertex(new VertexShader());
  Pointer<PixelShader> pixel(new PixelShader());
  // Casting both to Shader* lets one loop check the shared part of each object; the Pointers keep
  // ownership and the raw pointers only borrow.
  for (Shader* shader : {static_cast<Shader*>(vertex.Get()), static_cast<Shader*>(pixel.Get())}) {
    EXPECT_EQ(shader->GetProgram(0), nullptr);
    EXPECT_EQ(shader->GetProgram(1), nullptr);
    EXPECT_EQ(shader->GetVersion(0), 11);
    EXPECT_EQ(shader->GetVersion(1), 11);
    EXPECT_EQ(shader->GetConstants(), nullptr);
    for (int i = 0; i < Shader::USER_DATA_SIZE; ++i) EXPECT_EQ(shader->GetUserData()[i], 0);
  }
  EXPECT_EQ(vertex->GetShaderType(), 1);
  EXPECT_EQ(pixel->GetShaderType(), 2);
}

// After the object part the record holds the shader part, then the vertex shader's hints (vertex,
// normal, colour, eight texture coordinates), then the constants record that the shader points to
// with id 2.
TEST(ShaderStream, VertexShaderRecordLoadsIntoItsFields) {
  StreamBuilder b;
  b.TopLevel();
  b.ObjectPart("ZelVertexShader", 1, "vs", 0, 1, 0);
  // Slot 1 has empty text but version 30, so the version must survive even when the program does
  // not. The user data 1..8 must be dropped on load.
  ShaderPart(b, "!!ARBvp1.0\nEND", 20, "", 30, {1, 2, 3, 4, 5, 6, 7, 8}, 2);
  b.Int32(0).Int32(2).Int32(3);
  // Eight texture-coordinate hints where -1 marks unused units; only the two ends, 8 and 15, are
  // checked below.
  for (int32_t hint : {8, 9, -1, -1, 12, -1, -1, 15}) b.Int32(hint);
  // Id 2 matches the constants id written above; its single Int32(0) is the constant count, which
  // gives an empty list that still makes GetConstants non-null.
  b.ObjectPart("ZelShaderConstants", 2, "", 0, 2, 0);
  b.Int32(0);
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  // CastTo yields null when the top-level object is not a VertexShader, and the ASSERT then stops
  // the test instead of dereferencing it.
  auto* shader = static_cast<VertexShader*>(Object::CastTo(stream.GetTopLevel(0), VertexShader::TYPE));
  ASSERT_NE(shader, nullptr);
  EXPECT_STREQ(shader->GetProgram(0), "!!ARBvp1.0\nEND");
  EXPECT_EQ(shader->GetVersion(0), 20);
  EXPECT_EQ(shader->GetProgram(1), nullptr);  // a length of 0 is an empty slot
  EXPECT_EQ(shader->GetVersion(1), 30);
  // A renderer's program id from another run means nothing here.
  for (int i = 0; i < Shader::USER_DATA_SIZE; ++i) EXPECT_EQ(shader->GetUserData()[i], 0) << i;
  ASSERT_NE(shader->GetConstants(), nullptr);
  EXPECT_EQ(shader->VertexRegisterHint, 0);
  EXPECT_EQ(shader->NormalRegisterHint, 2);
  EXPECT_EQ(shader->ColorRegisterHint, 3);
  EXPECT_EQ(shader->TexCoordRegisterHints[0], 8);
  EXPECT_EQ(shader->TexCoordRegisterHints[7], 15);
  zel_test::ExpectRoundTrip({shader});
}

// Size differences isolate each contribution: program text adds its length, and the empty sizes
// are compared against ShaderConst and against each other.
TEST(ShaderStream, DiskSizeCountsTextsUserDataAndHints) {
  Pointer<VertexShader> vertex(new VertexShader());
  Pointer<PixelShader> pixel(new PixelShader());
  const int32_t vertex_empty = vertex->GetDiskSize();
  const int32_t pixel_empty = pixel->GetDiskSize();
  vertex->SetProgram(0, "abcde");
  pixel->SetProgram(1, "xyz");
  // abcde adds 5 and xyz adds 3, one byte per character with no terminator, on top of the length
  // field already counted for an empty slot.
  EXPECT_EQ(vertex->GetDiskSize(), vertex_empty + 5);
  EXPECT_EQ(pixel->GetDiskSize(), pixel_empty + 3);
  // Keys of equal length: two empty slots (16) + user data and id (12) against the constant's 20.
  EXPECT_EQ(pixel_empty - Pointer<ShaderConst>(new ShaderConst())->GetDiskSize(), 16 + 12 - 20);
  // "ZelVertexShader" is one byte longer than "ZelPixelShader"; 44 bytes of hints.
  EXPECT_EQ(vertex_empty - pixel_empty, 1 + 44);
  zel_test::ExpectRoundTrip({vertex.Get(), pixel.Get()});
}

// Registration follows the constants pointer: a bare shader registers alone, while one with
// constants registers the shader, its ShaderConstants and that list's one ShaderConst, 3 in all.
TEST(ShaderStream, RegisteringAShaderWithoutConstantsRegistersOnlyTheShader) {
  Pointer<PixelShader> bare(new PixelShader());
  SceneStream one;
  one.AddTopLevel(bare.Get());
  one.RegisterTopLevel();
  EXPECT_EQ(one.GetRegisteredCount(), 1);

  Pointer<ShaderConstants> constants(new ShaderConstants());
  constants->AddConstant(new ShaderConst());
  Pointer<PixelShader> with(new PixelShader());
  with->SetConstants(constants.Get());
  SceneStream three;
  three.AddTopLevel(with.Get());
  three.RegisterTopLevel();
  EXPECT_EQ(three.GetRegisteredCount(), 3);
}

// The constants id 1 names the shader's own record, so the link finds an object that is not
// ShaderConstants and the shader is left without constants rather than holding the wrong type.
TEST(ShaderStream, AConstantsIdOfAnotherClassLeavesNoConstants) {
  StreamBuilder b;
  b.TopLevel();
  b.ObjectPart("ZelPixelShader", 1, "", 0, 1, 0);
  ShaderPart(b, "x", 11, "", 11, {0, 0, 0, 0, 0, 0, 0, 0}, 1);  // its own id
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  auto* shader = static_cast<PixelShader*>(Object::CastTo(stream.GetTopLevel(0), PixelShader::TYPE));
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(shader->GetConstants(), nullptr);
}

// Only two of the eleven hint ints follow the shader part, so reading runs past the end of the
// bytes. The whole load fails and no top-level object is kept.
TEST(ShaderStream, TruncatedRecordFailsTheLoad) {
  StreamBuilder b;
  b.TopLevel();
  b.ObjectPart("ZelVertexShader", 1, "", 0, 1, 0);
  ShaderPart(b, "x", 11, "", 11, {0, 0, 0, 0, 0, 0, 0, 0}, 0);
  b.Int32(0).Int32(1);  // hints cut short
  SceneStream stream;
  EXPECT_FALSE(zel_test::LoadBytes(stream, b.bytes));
  EXPECT_EQ(stream.GetTopLevelCount(), 0);
}

// Two live recording renderers exist while a vertex shader is destroyed at the end of the inner
// scope; each renderer must log exactly one ReleaseShader call whose argument is that shader's
// address.
TEST(Shader, DestroyingAShaderReleasesItOnEveryLiveRenderer) {
  Pointer<RecordingRenderer> first(new RecordingRenderer());
  Pointer<RecordingRenderer> second(new RecordingRenderer());
  // Only the address is kept, and it is compared, never dereferenced, once the shader is gone.
  const Shader* address = nullptr;
  {
    Pointer<VertexShader> shader(new VertexShader());
    address = shader.Get();
  }
  for (RecordingRenderer* renderer : {first.Get(), second.Get()}) {
    std::vector<const void*> released = renderer->ArgumentsOf("ReleaseShader");
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0], address);
  }
}

// PixelShader's tree holds Shader's part as its single child; Shader's own tree has six strings: a
// header, a version line and a source line for each slot, and the user-data line.
TEST(ShaderText, ListsBothSlotsAndTheUserData) {
  Pointer<PixelShader> shader(new PixelShader());
  shader->SetName("ps");
  shader->SetProgram(0, "!!ARBfp1.0");
  shader->SetVersion(1, 14);
  // The literal is split because a hex escape takes every hex digit that follows; written whole,
  // "\x01CDEF" would become one out-of-range escape. Split, it gives eight bytes with a control
  // byte at index 2.
  const char bytes[] = "AB\x01" "CDEFG";
  memcpy(shader->GetUserData(), bytes, 8);
  // The qualified call runs PixelShader's own BuildTextTree; true asks for the expanded tree.
  std::unique_ptr<zel::TextTree> tree = shader->PixelShader::BuildTextTree(true);
  ASSERT_EQ(tree->GetChildCount(), 1);
  std::unique_ptr<zel::TextTree> part = shader->Shader::BuildTextTree(true);
  ASSERT_EQ(part->GetStringCount(), 6);
  EXPECT_EQ(std::string(part->GetString(1)), "program[0] version = 11");
  EXPECT_EQ(std::string(part->GetString(2)), "program[0] source = !!ARBfp1.0");
  EXPECT_EQ(std::string(part->GetString(3)), "program[1] version = 14");
  // An empty slot prints NONE rather than an empty source, while its version line still shows the
  // value set on it.
  EXPECT_EQ(std::string(part->GetString(4)), "program[1] source = NONE");
  // Control bytes print as blanks so the line stays whole.
  EXPECT_EQ(std::string(part->GetString(5)),
            "user data = [  A,   B,    ,   C,   D,   E,   F,   G]");
  EXPECT_EQ(part->GetChildCount(), 1);
}

// File layout: the entry count, then for each entry its slot index, text length, text bytes and
// version, then the constants list. Only filled slots are written, so slot 1 alone gives count 1
// and index 1.
TEST(ShaderFile, OnlySlotOneFilledWritesOneEntryWithIndexOne) {
  Pointer<PixelShader> shader(new PixelShader());
  shader->SetProgram(1, "abc");
  shader->SetVersion(1, 20);
  ShaderFileWriter writer;
  shader->WritePrograms(writer);
  StreamBuilder expected;
  // Count 1, slot index 1, length 3, the bytes a b c, version 20.
  expected.Int32(1).Int32(1).Int32(3).Byte('a').Byte('b').Byte('c').Int32(20);
  expected.Int32(0);  // no constants: an empty list
  EXPECT_EQ(writer.Bytes(), expected.bytes);

  Pointer<PixelShader> read(new PixelShader());
  // Slot 0 is filled first to show that reading clears slots missing from the file instead of
  // keeping the old text.
  read->SetProgram(0, "old");
  ShaderFileReader reader(writer.Bytes().data(), static_cast<int32_t>(writer.Bytes().size()));
  ASSERT_TRUE(read->ReadPrograms(reader));
  EXPECT_EQ(read->GetProgram(0), nullptr);
  // Slot 0's version is back at the default 11, so reading resets the whole slot, not only its
  // text.
  EXPECT_EQ(read->GetVersion(0), 11);
  EXPECT_STREQ(read->GetProgram(1), "abc");
  EXPECT_EQ(read->GetVersion(1), 20);
  // Reading gives a shader without constants an empty list.
  ASSERT_NE(read->GetConstants(), nullptr);
  EXPECT_EQ(read->GetConstants()->GetQuantity(), 0);
}

// A vertex shader's file carries its 11 hint ints first, then the same program entries and
// constants list as a pixel shader's file.
TEST(ShaderFile, VertexShaderFileStartsWithItsHintsAndCarriesItsConstants) {
  Pointer<VertexShader> shader(new VertexShader());
  shader->VertexRegisterHint = 1;
  shader->NormalRegisterHint = 2;
  shader->ColorRegisterHint = 3;
  for (int i = 0; i < 8; ++i) shader->TexCoordRegisterHints[i] = 10 + i;
  shader->SetProgram(0, "vp");
  Pointer<ShaderConstants> constants(new ShaderConstants());
  Pointer<ShaderConst> eye(new ShaderConst());
  eye->SetType(ShaderConst::EYE_POSITION);
  eye->SetRegister(4);
  eye->SetSize(1);
  constants->AddConstant(eye.Get());
  shader->SetConstants(constants.Get());
  ShaderFileWriter writer;
  shader->WritePrograms(writer);
  StreamBuilder expected;
  expected.Int32(1).Int32(2).Int32(3);
  for (int i = 0; i < 8; ++i) expected.Int32(10 + i);
  // One entry: slot 0, length 2, the bytes v p, and the default version 11.
  expected.Int32(1).Int32(0).Int32(2).Byte('v').Byte('p').Int32(11);
  // A constants count of 1, then the constant itself: register 4, size 1, four zero floats, then
  // its type and two zero ints.
  expected.Int32(1).Int32(4).Int32(1).Float(0).Float(0).Float(0).Float(0);
  expected.Int32(ShaderConst::EYE_POSITION).Int32(0).Int32(0);
  EXPECT_EQ(writer.Bytes(), expected.bytes);

  Pointer<VertexShader> read(new VertexShader());
  // Reading from the expected bytes rather than from the writer's output ties the reader to the
  // layout spelled out here.
  ShaderFileReader reader(expected.bytes.data(), static_cast<int32_t>(expected.bytes.size()));
  ASSERT_TRUE(read->ReadPrograms(reader));
  EXPECT_EQ(read->ColorRegisterHint, 3);
  EXPECT_EQ(read->TexCoordRegisterHints[7], 17);
  EXPECT_STREQ(read->GetProgram(0), "vp");
  ASSERT_NE(read->GetConstants(), nullptr);
  ASSERT_EQ(read->GetConstants()->GetQuantity(), 1);
  EXPECT_EQ(read->GetConstants()->GetConstant(0)->GetRegister(), 4);
  EXPECT_EQ(read->GetConstants()->GetConstant(0)->GetType(), ShaderConst::EYE_POSITION);
}

// Each case breaks one field. ReadPrograms must return false and leave both slots null, so no
// partial program survives a failed read.
TEST(ShaderFile, BrokenProgramFilesAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // Slot indices outside 0..1, text lengths past the end or negative, entry counts past the end or
  // negative, a zero count with no constants list after it, and no bytes at all.
  const std::vector<Case> cases = {
      {"slot index 2", StreamBuilder().Int32(1).Int32(2).Int32(1).Byte('x').Int32(11).Int32(0).bytes},
      {"slot index -1",
       StreamBuilder().Int32(1).Int32(-1).Int32(1).Byte('x').Int32(11).Int32(0).bytes},
      {"text past the bytes", StreamBuilder().Int32(1).Int32(0).Int32(1000).Int32(11).bytes},
      {"negative text length", StreamBuilder().Int32(1).Int32(0).Int32(-5).Int32(11).bytes},
      {"count past the bytes", StreamBuilder().Int32(100).Int32(0).bytes},
      {"negative count", StreamBuilder().Int32(-1).bytes},
      {"no constants list", StreamBuilder().Int32(0).bytes},
      {"empty file", {}},
  };
  for (const Case& c : cases) {
    Pointer<PixelShader> shader(new PixelShader());
    ShaderFileReader reader(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    EXPECT_FALSE(shader->ReadPrograms(reader)) << c.what;
    EXPECT_EQ(shader->GetProgram(0), nullptr) << c.what;
    EXPECT_EQ(shader->GetProgram(1), nullptr) << c.what;
  }
}

// SaveToFile must write exactly the bytes that WritePrograms produces, and return false when the
// file cannot be created.
TEST(ShaderFile, SaveToFileWritesTheProgramFile) {
  Pointer<VertexShader> shader(new VertexShader());
  shader->SetProgram(0, "!!ARBvp1.0 END");
  ShaderFileWriter writer;
  shader->WritePrograms(writer);
  const test_files::TempFolder folder;
  const std::string path = folder / "shader_test_program.bin";
  ASSERT_TRUE(shader->SaveToFile(path.c_str()));
  std::ifstream file(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, writer.Bytes());
  std::remove(path.c_str());
  // A path under a directory that does not exist makes the open fail, so SaveToFile reports false.
  EXPECT_FALSE(shader->SaveToFile("/nonexistent-directory/program.bin"));
}

}  // namespace
