/*
 * Defines a shader that carries register hints for position, normal and colour, plus one hint for
 * each of eight texture-coordinate sets, on top of the Shader base data. The hints travel two
 * ways. In the scene stream, Load, Save and GetDiskSize handle the base first and then
 * StreamFields. In the program file, WritePrograms puts the hints before the base programs, and
 * ReadPrograms reads them back in that same order. BuildTextTree lists the hints and nests the
 * base class's view as a collapsed child.
 */
#include "engine/scene/vertex_shader.h"

#include "engine/foundation/factory_map.h"
#include "engine/foundation/link_record.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/shader_file_reader.h"
#include "engine/scene/shader_file_writer.h"

namespace zel {

// The record names Object as base, as stored scenes and tools expect: a test against Shader's
// record is false for a vertex shader.
const TypeRecord VertexShader::TYPE("VertexShader", &Object::TYPE);

// Returns false in every case; the result exists only so the call can run from a static
// initializer.
bool VertexShader::RegisterStreamFactory() {
  FactoryMap::Register("ZelVertexShader",
                       FactoryEntry{&CreateFromStreamOf<VertexShader>, &CreateNothing});
  return false;
}

VertexShader::VertexShader() : Shader(nullptr) {}

VertexShader::~VertexShader() = default;

const TypeRecord& VertexShader::GetTypeRecord() const { return TYPE; }

template <class Fields>
void VertexShader::StreamFields(Fields& f) {
  f.Value(VertexRegisterHint);
  f.Value(NormalRegisterHint);
  f.Value(ColorRegisterHint);
  // The eight texture-coordinate hints go as one run of TEXCOORD_HINTS values after the three
  // single hints.
  f.Values(TexCoordRegisterHints, TEXCOORD_HINTS);
}

void VertexShader::Load(SceneStream& stream, LinkRecord& record) {
  // The base part comes first, as in Save, so both sides of the stream stay aligned.
  Shader::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
}

void VertexShader::Save(SceneStream& stream) {
  Shader::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

int32_t VertexShader::GetDiskSize() const { return Shader::GetDiskSize() + FieldSizer::Of(*this); }

std::unique_ptr<TextTree> VertexShader::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<VertexShader>, TYPE);
  // Room for the five strings, indices 0 to 4, and the one child, index 0, that are filled below.
  auto tree = std::make_unique<TextTree>(5, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetString(1, FormatInt(VertexRegisterHint, "vertex register hint ="));
  tree->SetString(2, FormatInt(NormalRegisterHint, "normal register hint ="));
  tree->SetString(3, FormatInt(ColorRegisterHint, "color register hint ="));
  const int32_t* t = TexCoordRegisterHints;
  // Prints exactly eight entries, so this line must change if TEXCOORD_HINTS does.
  tree->SetString(4, FormatPrintf("texcoord register hint = %d,%d,%d,%d,%d,%d,%d,%d", t[0], t[1],
                                  t[2], t[3], t[4], t[5], t[6], t[7]));
  // The base part appears as a collapsed child built with Shader's own record and builder.
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Shader>, Shader::TYPE));
  return tree;
}

int32_t VertexShader::GetShaderType() const { return 1; }

bool VertexShader::SaveToFile(const char* path) { return WriteProgramFile(path); }

void VertexShader::WritePrograms(ShaderFileWriter& writer) const {
  writer.WriteInt32(VertexRegisterHint);
  writer.WriteInt32(NormalRegisterHint);
  writer.WriteInt32(ColorRegisterHint);
  // All eight hints are written, -1 included, so the reader can always take a fixed count of
  // eleven values before the base programs.
  for (int32_t hint : TexCoordRegisterHints) writer.WriteInt32(hint);
  Shader::WritePrograms(writer);
}

bool VertexShader::ReadPrograms(ShaderFileReader& reader) {
  VertexRegisterHint = reader.ReadInt32();
  NormalRegisterHint = reader.ReadInt32();
  ColorRegisterHint = reader.ReadInt32();
  for (int32_t& hint : TexCoordRegisterHints) hint = reader.ReadInt32();
  // Checked once after all eleven reads; on failure the members keep whatever ReadInt32 returned,
  // and the base programs are not read.
  if (!reader.IsGood()) return false;
  return Shader::ReadPrograms(reader);
}

}  // namespace zel
