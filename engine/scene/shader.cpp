/*
 * Keeps the two program texts of a shader, their versions, eight bytes of renderer data and a
 * counted reference to its constants. It moves them between scene streams, a binary program file
 * and the debug tree. StreamFields lists every field once for the reader, linker, registrar,
 * writer and sizer; on a load the user data is read and then zeroed. The program file holds a
 * count of filled slots, then for each filled slot its index, length, text and version, then the
 * constants' own block.
 */
#include "engine/scene/shader.h"

#include <cstdio>
#include <cstring>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/link_record.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/renderer.h"
#include "engine/scene/shader_constants.h"
#include "engine/scene/shader_file_reader.h"
#include "engine/scene/shader_file_writer.h"

namespace zel {

namespace {

// Slot texts, versions, user data and the constants reference.
constexpr int32_t kOwnMemorySize = 36;
// Smallest program-file entry: slot index, length and version.
constexpr int32_t kMinProgramEntrySize = 12;

// Null and empty text both give null, so SetProgram stores an empty slot as null and never as a
// zero-length string.
std::unique_ptr<char[]> CopyProgram(const char* text) {
  if (!text || !*text) return nullptr;
  const size_t length = strlen(text);
  auto copy = std::make_unique<char[]>(length + 1);
  memcpy(copy.get(), text, length + 1);
  return copy;
}

// The user data belongs to whichever renderer bound the shader; a renderer's leftover ids
// mean nothing to the next one, so the bytes read are dropped. Only the reader meets them.
void ClearLoadedUserData(FieldReader&, uint8_t* user_data) {
  // For a FieldReader this exact non-template overload is chosen over the template, so only
  // loading clears the bytes; the writer still saves them as they are.
  memset(user_data, 0, Shader::USER_DATA_SIZE);
}

template <class Fields>
void ClearLoadedUserData(Fields&, uint8_t*) {}

// A byte as a character of the debug line; control bytes (the zeros of an unbound shader
// among them) would cut or garble the line, so they show as blanks.
char Printable(uint8_t byte) { return byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : ' '; }

}  // namespace

const TypeRecord Shader::TYPE("Shader", &Object::TYPE);

bool Shader::RegisterStreamFactory() {
  FactoryMap::Register("ZelShader", FactoryEntry{&CreateNothingFromStream, &CreateNothing});
  return false;
}

Shader::Shader(ShaderConstants* constants) : m_constants(constants) {}

// m_user_data is not touched here, so it is still in place when ReleaseShaderEverywhere runs.
Shader::~Shader() {
  m_programs[0].reset();
  m_programs[1].reset();
  m_constants = nullptr;
  Renderer::ReleaseShaderEverywhere(this);
}

const TypeRecord& Shader::GetTypeRecord() const { return TYPE; }

template <class Fields>
void Shader::StreamFields(Fields& f) {
  for (int32_t slot = 0; slot < PROGRAM_SLOTS; ++slot) {
    f.Text(m_programs[slot]);
    f.Value(m_versions[slot]);
  }
  // The user data follows both slots. On a load its bytes are still read, so the stream stays in
  // step, and then they are cleared by the overload.
  f.Values(m_user_data, USER_DATA_SIZE);
  ClearLoadedUserData(f, m_user_data);
  f.Link(m_constants);
}

void Shader::Load(SceneStream& stream, LinkRecord& record) {
  Object::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
}

void Shader::Link(SceneStream& stream, LinkRecord& record) {
  Object::Link(stream, record);
  FieldLinker f(stream, record);
  StreamFields(f);
}

bool Shader::Register(SceneStream& stream) {
  if (!Object::Register(stream)) return false;
  FieldRegistrar f(stream);
  StreamFields(f);
  return true;
}

void Shader::Save(SceneStream& stream) {
  Object::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

int32_t Shader::GetDiskSize() const { return Object::GetDiskSize() + FieldSizer::Of(*this); }

int32_t Shader::GetMemorySize() const {
  int32_t size = Object::GetMemorySize() + kOwnMemorySize;
  for (const auto& program : m_programs) {
    // Each present text adds its length plus the terminator, and an empty slot adds nothing: texts
    // of 100 and 20 characters add 122.
    if (program) size += static_cast<int32_t>(strlen(program.get())) + 1;
  }
  return size;
}

std::unique_ptr<TextTree> Shader::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Shader>, TYPE);
  // Six text lines: the header, then a version line and a source line for each slot (rows 1 to 4),
  // then the user data at row 5. A second child is added only when constants are set.
  auto tree = std::make_unique<TextTree>(6, 0, m_constants ? 2 : 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  for (int32_t slot = 0; slot < PROGRAM_SLOTS; ++slot) {
    OwnedText version_label = FormatPrintf("program[%d] version =", slot);
    tree->SetString(1 + 2 * slot, FormatInt(m_versions[slot], version_label.get()));
    const char* source = m_programs[slot] ? m_programs[slot].get() : "NONE";
    tree->SetString(2 + 2 * slot, FormatPrintf("program[%d] source = %s", slot, source));
  }
  const uint8_t* u = m_user_data;
  tree->SetString(5, FormatPrintf("user data = [%3c, %3c, %3c, %3c, %3c, %3c, %3c, %3c]",
                                  Printable(u[0]), Printable(u[1]), Printable(u[2]),
                                  Printable(u[3]), Printable(u[4]), Printable(u[5]),
                                  Printable(u[6]), Printable(u[7])));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Object>, Object::TYPE));
  if (m_constants) tree->SetChild(1, m_constants->BuildTextTree(false));
  return tree;
}

int32_t Shader::GetShaderType() const { return 0; }

void Shader::WritePrograms(ShaderFileWriter& writer) const {
  int32_t filled = 0;
  // The count written first covers filled slots only, so a file with only slot 1 set says 1 and
  // lists index 1.
  for (const auto& program : m_programs) filled += program ? 1 : 0;
  writer.WriteInt32(filled);
  for (int32_t slot = 0; slot < PROGRAM_SLOTS; ++slot) {
    if (!m_programs[slot]) continue;
    const int32_t length = static_cast<int32_t>(strlen(m_programs[slot].get()));
    writer.WriteInt32(slot);
    writer.WriteInt32(length);
    writer.WriteBytes(m_programs[slot].get(), length);
    writer.WriteInt32(m_versions[slot]);
  }
  if (m_constants) {
    m_constants->WriteFile(writer);
  } else {
    // Without constants, a single 0 is written where their block would start.
    writer.WriteInt32(0);
  }
}

bool Shader::ReadPrograms(ShaderFileReader& reader) {
  for (int32_t slot = 0; slot < PROGRAM_SLOTS; ++slot) {
    // Both slots are reset first, so a slot the file does not name ends empty with the default
    // version.
    m_programs[slot].reset();
    m_versions[slot] = DEFAULT_VERSION;
  }
  const int32_t count = reader.ReadInt32();
  // The count is checked against the bytes left, with 12 bytes as the smallest entry, before the
  // loop relies on it; 10 entries need at least 120 bytes.
  if (!reader.CheckCount(count, kMinProgramEntrySize)) return false;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t slot = reader.ReadInt32();
    // Only two slots exist; any other index is a broken file, not a slot to write.
    if (slot < 0 || slot >= PROGRAM_SLOTS) {
      reader.Fail();
      return false;
    }
    const int32_t length = reader.ReadInt32();
    std::unique_ptr<char[]> text = reader.ReadText(length);
    const int32_t version = reader.ReadInt32();
    // The slot is written only after all four reads of its entry have succeeded, so a short file
    // leaves earlier slots as read and this one reset.
    if (!reader.IsGood()) return false;
    // A zero length gives an empty slot, whatever ReadText returned.
    m_programs[slot] = length > 0 ? std::move(text) : nullptr;
    m_versions[slot] = version;
  }
  // A shader with no constants gets a new object to read into; an existing one is read over in
  // place.
  if (!m_constants) m_constants = new ShaderConstants();
  return m_constants->ReadFile(reader);
}

const char* Shader::GetProgram(int32_t slot) const {
  return slot >= 0 && slot < PROGRAM_SLOTS ? m_programs[slot].get() : nullptr;
}

void Shader::SetProgram(int32_t slot, const char* text) {
  if (slot >= 0 && slot < PROGRAM_SLOTS) m_programs[slot] = CopyProgram(text);
}

int32_t Shader::GetVersion(int32_t slot) const {
  return slot >= 0 && slot < PROGRAM_SLOTS ? m_versions[slot] : 0;
}

void Shader::SetVersion(int32_t slot, int32_t version) {
  if (slot >= 0 && slot < PROGRAM_SLOTS) m_versions[slot] = version;
}

void Shader::SetConstants(ShaderConstants* constants) { m_constants = constants; }

bool Shader::WriteProgramFile(const char* path) const {
  if (!path) return false;
  ShaderFileWriter writer;
  WritePrograms(writer);
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  const std::vector<uint8_t>& bytes = writer.Bytes();
  // The whole file is built in memory first. Success needs every byte written and the close to
  // succeed, because buffered data can still fail at fclose.
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

}  // namespace zel
