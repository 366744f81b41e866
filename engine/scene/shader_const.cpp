/*
 * Holds one shader constant: a register, a type and an option, an optional name, and size vectors
 * of four floats each. These move through scene streams, the program file and the debug tree.
 * StreamFields stores the size before the values, so the reader can check it against the bytes
 * left before reading an array of that length. For computed types, ComputeFromState has the
 * renderer fill the values from the camera and the states, clipped to the vectors the constant
 * holds. The program file holds the register, size, floats, type, option and a length-prefixed
 * name.
 */
#include "engine/scene/shader_const.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/link_record.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/shader_file_reader.h"
#include "engine/scene/shader_file_writer.h"

namespace zel {

namespace {

constexpr int32_t kFloatsPerVector = 4;
constexpr int32_t kMatrixFloats = 16;
// The longest value text of the debug tree.
constexpr size_t kDataTextLimit = 1023;
// Object part plus register, size, type, option and the value array's bookkeeping.
constexpr int32_t kOwnMemorySize = 36;

// A size read from a stream must fit the bytes left before the value array is made; the
// stream fails otherwise. Only the reader meets a stored size.
void CheckStoredSize(FieldReader& f, int32_t& size) {
  // The size counts vectors of 16 bytes each. A size the stream cannot hold becomes 0, so no array
  // is built from a broken count.
  if (!f.Stream().CheckCount(size, kFloatsPerVector * 4)) size = 0;
}

template <class Fields>
void CheckStoredSize(Fields&, int32_t&) {}

}  // namespace

const TypeRecord ShaderConst::TYPE("ShaderConst", &Object::TYPE);

bool ShaderConst::RegisterStreamFactory() {
  FactoryMap::Register("ZelShaderConst",
                       FactoryEntry{&CreateFromStreamOf<ShaderConst>, &CreateNothing});
  return false;
}

ShaderConst::ShaderConst() = default;

ShaderConst::~ShaderConst() = default;

const TypeRecord& ShaderConst::GetTypeRecord() const { return TYPE; }

template <class Fields>
void ShaderConst::StreamFields(Fields& f) {
  f.Value(m_register);
  f.Value(m_type);
  f.Value(m_type_option);
  f.Text(m_const_name);
  f.Value(m_size);
  CheckStoredSize(f, m_size);
  // Reads or writes size times 4 floats: a size of 3 gives 12 floats.
  f.Sized(m_data, m_size * kFloatsPerVector);
}

void ShaderConst::Load(SceneStream& stream, LinkRecord& record) {
  Object::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
  // A failed value read leaves no array; the size must still describe it.
  if (static_cast<int32_t>(m_data.size()) != m_size * kFloatsPerVector) {
    m_size = 0;
    m_data.clear();
  }
}

void ShaderConst::Save(SceneStream& stream) {
  Object::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

int32_t ShaderConst::GetDiskSize() const { return Object::GetDiskSize() + FieldSizer::Of(*this); }

int32_t ShaderConst::GetMemorySize() const {
  const int32_t name = m_const_name ? static_cast<int32_t>(strlen(m_const_name.get())) + 1 : 0;
  // Each vector adds 16 bytes: four floats of four bytes.
  return Object::GetMemorySize() + kOwnMemorySize + name + 16 * m_size;
}

std::unique_ptr<TextTree> ShaderConst::BuildTextTree(bool expanded) {
  if (!expanded) {
    auto collapsed = TextTree::InitCollapsed(this, &BuildExpandedTreeOf<ShaderConst>, TYPE);
    collapsed->SetString(0, FormatHeader(TYPE.GetName(), GetConstName()));
    return collapsed;
  }
  auto tree = std::make_unique<TextTree>(7, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetConstName()));
  tree->SetString(1, FormatPrintf("name = %s", m_const_name ? m_const_name.get() : ""));
  tree->SetString(2, FormatInt(m_register, "register ="));
  std::string data;
  char vector[128];
  // Stops adding vectors once the text reaches the limit, then trims it to 1023 characters. Each
  // vector prints as [x,y,z,w] with two decimals.
  for (int32_t i = 0; i < m_size && data.size() < kDataTextLimit; ++i) {
    const float* v = &m_data[static_cast<size_t>(i * kFloatsPerVector)];
    snprintf(vector, sizeof(vector), "%s[%.2f,%.2f,%.2f,%.2f]", i > 0 ? ", " : "", v[0], v[1],
             v[2], v[3]);
    data += vector;
  }
  if (data.size() > kDataTextLimit) data.resize(kDataTextLimit);
  tree->SetString(3, FormatPrintf("data = %s", data.c_str()));
  tree->SetString(4, FormatInt(m_size, "size ="));
  tree->SetString(5, FormatInt(m_type, "type ="));
  tree->SetString(6, FormatInt(m_type_option, "type option ="));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Object>, Object::TYPE));
  return tree;
}

bool ShaderConst::IsComputed(int32_t type) {
  // A type counts when it lies between EYE_POSITION and LIGHT_ATTENUATION, except NONE.
  return type >= EYE_POSITION && type <= LIGHT_ATTENUATION && type != NONE;
}

int32_t ShaderConst::ComputedFloatCount(int32_t type) {
  if (!IsComputed(type)) return 0;
  // Matrix types need 16 floats; every other computed type needs one vector of 4.
  if (type >= MODELVIEW_PROJECTION_MATRIX && type <= PROJECTION_MATRIX) return kMatrixFloats;
  return kFloatsPerVector;
}

void ShaderConst::ComputeFromState(Renderer& renderer, const Renderer::StateArray& states) {
  const int32_t needed = ComputedFloatCount(m_type);
  if (needed == 0) return;
  // The renderer writes a whole vector or matrix; it goes to scratch first so that a constant
  // with fewer vectors than its type fills keeps only what fits.
  float scratch[kMatrixFloats] = {};
  const int32_t held = static_cast<int32_t>(m_data.size());
  const int32_t kept = std::min(needed, held);
  std::copy(m_data.begin(), m_data.begin() + kept, scratch);
  renderer.ComputeStateConstant(scratch, states, m_type, m_type_option);
  std::copy(scratch, scratch + kept, m_data.begin());
}

void ShaderConst::SetSize(int32_t size) {
  // A negative size becomes 0. The array is rebuilt zero-filled, so the earlier values are lost.
  m_size = size > 0 ? size : 0;
  m_data.assign(static_cast<size_t>(m_size) * kFloatsPerVector, 0.0f);
}

void ShaderConst::SetConstName(const char* name) {
  m_const_name.reset();
  // Null leaves no name, while an empty string is still stored as a one-byte copy.
  if (!name) return;
  const size_t length = strlen(name);
  m_const_name = std::make_unique<char[]>(length + 1);
  memcpy(m_const_name.get(), name, length + 1);
}

void ShaderConst::WriteFile(ShaderFileWriter& writer) const {
  writer.WriteInt32(m_register);
  writer.WriteInt32(m_size);
  // Writes all 4 × size floats, matching the size written just before, which the reader uses to
  // size its array.
  for (float value : m_data) writer.WriteFloat(value);
  writer.WriteInt32(m_type);
  writer.WriteInt32(m_type_option);
  const int32_t length = m_const_name ? static_cast<int32_t>(strlen(m_const_name.get())) : 0;
  writer.WriteInt32(length);
  writer.WriteBytes(m_const_name.get(), length);
}

bool ShaderConst::ReadFile(ShaderFileReader& reader) {
  const int32_t first = reader.ReadInt32();
  const int32_t size = reader.ReadInt32();
  // Fails before any field is changed when the size cannot fit in the bytes left, so this constant
  // keeps its earlier values.
  if (!reader.CheckCount(size, kFloatsPerVector * 4)) return false;
  m_register = first;
  SetSize(size);
  for (float& value : m_data) value = reader.ReadFloat();
  m_type = reader.ReadInt32();
  m_type_option = reader.ReadInt32();
  const int32_t length = reader.ReadInt32();
  if (!reader.IsGood()) return false;
  m_const_name.reset();
  // A zero length leaves the name empty. Otherwise the text is read, and the stream state decides
  // the result.
  if (length == 0) return true;
  m_const_name = reader.ReadText(length);
  return reader.IsGood();
}

}  // namespace zel
