/*
 * Keeps an ordered list of counted references to ShaderConst entries and drives every entry
 * through the scene stream passes, the text tree, animation keys, the per-draw recompute and the
 * binary program file. Every stream pass runs StreamFields with a different visitor, so the single
 * list member is loaded, linked, registered, saved and sized the same way. Keyed values map one
 * key to one float inside an entry's values. The file form is a leading count followed by each
 * entry's own ShaderConst file form.
 */
#include "engine/scene/shader_constants.h"

#include <cstring>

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

// Each entry owns a block of 16 consecutive keys, so a key reaches at most the first 16 floats
// (four vectors) of its entry.
constexpr int32_t kComponentsPerKey = 16;
// The smallest file form of one constant: six int32 fields, no values, no name.
constexpr int32_t kMinFileConstantSize = 24;
constexpr int32_t kOwnMemorySize = 16;

}  // namespace

const TypeRecord ShaderConstants::TYPE("ShaderConstants", &Object::TYPE);

// Enters the concrete class in the factory map so streams can create it by name; the result only
// feeds the header's static initialiser.
bool ShaderConstants::RegisterStreamFactory() {
  FactoryMap::Register("ZelShaderConstants",
                       FactoryEntry{&CreateFromStreamOf<ShaderConstants>, &CreateNothing});
  return false;
}

ShaderConstants::ShaderConstants() = default;

ShaderConstants::~ShaderConstants() = default;

const TypeRecord& ShaderConstants::GetTypeRecord() const { return TYPE; }

template <class Fields>
void ShaderConstants::StreamFields(Fields& f) {
  f.LinkList(m_constants);
}

// The base class is read first, so the list is read from the position that the base fields leave
// in the stream.
void ShaderConstants::Load(SceneStream& stream, LinkRecord& record) {
  Object::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
}

void ShaderConstants::Link(SceneStream& stream, LinkRecord& record) {
  Object::Link(stream, record);
  FieldLinker f(stream, record);
  StreamFields(f);
}

// When the base registration returns false, the list is not visited and false is passed on.
bool ShaderConstants::Register(SceneStream& stream) {
  if (!Object::Register(stream)) return false;
  FieldRegistrar f(stream);
  StreamFields(f);
  return true;
}

void ShaderConstants::Save(SceneStream& stream) {
  Object::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

int32_t ShaderConstants::GetDiskSize() const {
  return Object::GetDiskSize() + FieldSizer::Of(*this);
}

int32_t ShaderConstants::GetMemorySize() const {
  // Counts 4 bytes per list slot; the entries' own sizes are not added here.
  return Object::GetMemorySize() + kOwnMemorySize + 4 * GetQuantity();
}

std::unique_ptr<TextTree> ShaderConstants::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<ShaderConstants>, TYPE);
  // Two text lines and one child for the base part plus one child for each entry; a null entry
  // leaves its child slot unset.
  auto tree = std::make_unique<TextTree>(2, 0, 1 + GetQuantity(), 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetString(1, FormatInt(GetQuantity(), "quantity ="));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Object>, Object::TYPE));
  for (int32_t i = 0; i < GetQuantity(); ++i) {
    ShaderConst* entry = m_constants[static_cast<size_t>(i)].Get();
    if (entry) tree->SetChild(1 + i, entry->BuildTextTree(false));
  }
  return tree;
}

void* ShaderConstants::GetKeyedValue(int32_t key) {
  if (key < KEY_BASE) return nullptr;
  // Example: key 0x5000 + 37 gives offset 37, entry 2 and component 5, which is accepted only when
  // entry 2 holds at least two vectors (8 floats).
  const uint32_t offset = static_cast<uint32_t>(key - KEY_BASE);
  const uint32_t index = offset / kComponentsPerKey;
  const int32_t component = static_cast<int32_t>(offset % kComponentsPerKey);
  if (index >= static_cast<uint32_t>(GetQuantity())) return nullptr;
  ShaderConst* entry = m_constants[index].Get();
  if (!entry || component >= 4 * entry->GetSize()) return nullptr;
  return entry->GetData() + component;
}

KeyedValue ShaderConstants::DescribeKeyedValue(int32_t key) {
  auto* address = static_cast<float*>(GetKeyedValue(key));
  if (address == nullptr) return KeyedValue{};
  // GetKeyedValue already rejected keys below KEY_BASE, indexes outside the list and null entries,
  // so the entry lookup here cannot miss.
  const uint32_t offset = static_cast<uint32_t>(key - KEY_BASE);
  ShaderConst* entry = m_constants[offset / kComponentsPerKey].Get();
  // Example: entry size 2 with component 5 leaves 8 − 5 = 3 floats, which is 12 bytes.
  const uint32_t left = static_cast<uint32_t>(4 * entry->GetSize()) - offset % kComponentsPerKey;
  return KeyedValue{address, left * static_cast<uint32_t>(sizeof(float)), KeyedValueType::FLOAT};
}

Pointer<ShaderConst> ShaderConstants::GetConstant(int32_t index) const {
  if (index < 0 || index >= GetQuantity()) return nullptr;
  return m_constants[static_cast<size_t>(index)];
}

void ShaderConstants::AddConstant(ShaderConst* constant) { m_constants.emplace_back(constant); }

void ShaderConstants::ComputeFromState(Renderer& renderer, const Renderer::StateArray& states) {
  for (const Pointer<ShaderConst>& entry : m_constants) {
    if (entry) entry->ComputeFromState(renderer, states);
  }
}

void ShaderConstants::WriteFile(ShaderFileWriter& writer) const {
  writer.WriteInt32(GetQuantity());
  for (const Pointer<ShaderConst>& entry : m_constants) {
    if (entry) {
      entry->WriteFile(writer);
    } else {
      Pointer<ShaderConst> empty(new ShaderConst());
      empty->WriteFile(writer);
    }
  }
}

bool ShaderConstants::ReadFile(ShaderFileReader& reader) {
  // The old entries go before anything is read, so a failed read leaves the list empty rather than
  // stale.
  m_constants.clear();
  const int32_t count = reader.ReadInt32();
  // Rejects a count whose constants could not fit in the bytes left (24 bytes each at least)
  // before the loop starts; for example, count 5 needs 120 bytes.
  if (!reader.CheckCount(count, kMinFileConstantSize)) return false;
  for (int32_t i = 0; i < count; ++i) {
    Pointer<ShaderConst> constant(new ShaderConst());
    if (!constant->ReadFile(reader)) {
      // Drops the constants already read, so a failure never leaves a partial list.
      m_constants.clear();
      return false;
    }
    m_constants.push_back(constant);
  }
  return true;
}

}  // namespace zel
