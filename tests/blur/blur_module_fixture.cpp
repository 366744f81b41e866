/*
 * Test helpers that reach the blur module and its effects only through the runtime's own types.
 * module() loads the shared object once and never frees it. create_effect() builds effects from
 * descriptor 0, and the parameter lookups search a group by id and check the kind before casting.
 * save_effect and load_effect pass an effect through an in-memory chunk document that starts with
 * the document magic. exported_names parses the ELF file itself to list the dynamic symbols it
 * defines.
 */
#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "blur_module.h"
#include "runtime/chunk_reader.h"
#include "runtime/effect.h"
#include "runtime/int_param.h"
#include "runtime/mem_chunk_reader.h"
#include "runtime/mem_chunk_writer.h"
#include "runtime/param_group.h"
#include "runtime/plugin_dll.h"
#include "runtime/vector2_param.h"

namespace blur_test {

namespace {

// This is a linear scan that returns the first parameter whose id matches, so the id need not
// equal the position. It returns null when the group index is out of range or no id matches.
ParamC* find_param(EffectC* effect, int group_index, int id) {
  ParamGroupC* group = effect->get_param_group(group_index);
  if (group == nullptr) return nullptr;
  for (int i = 0; i < group->get_parameter_count(); ++i) {
    ParamC* param = group->get_parameter(i);
    if (param != nullptr && param->get_id() == id) return param;
  }
  return nullptr;
}

}  // namespace

PluginDllC& module() {
  // The function-local static runs this lambda only on the first call. The object is never
  // deleted, so the module stays loaded until the process ends.
  static PluginDllC* loaded = [] {
    auto* dll = new PluginDllC();
    dll->load(SORVANTE_BLUR_MODULE);
    return dll;
  }();
  return *loaded;
}

EffectC* create_effect() {
  // Descriptor 0 is the module's only class, and the static cast assumes that its create() returns
  // an effect.
  PluginClass::ClassDescC* desc = module().get_classdesc(0);
  return desc != nullptr ? static_cast<EffectC*>(desc->create()) : nullptr;
}

// Objects of the module are reached only through their virtual operations: a static cast
// after the type check, never a dynamic one (the module's type information is its own).
Vector2ParamC* vector2_param(EffectC* effect, int group, int id) {
  ParamC* param = find_param(effect, group, id);
  if (param == nullptr || param->get_type() != PARAM_TYPE_VECTOR2) return nullptr;
  return static_cast<Vector2ParamC*>(param);
}

IntParamC* int_param(EffectC* effect, int group, int id) {
  ParamC* param = find_param(effect, group, id);
  if (param == nullptr || param->get_type() != PARAM_TYPE_INT) return nullptr;
  return static_cast<IntParamC*>(param);
}

std::vector<uint8_t> save_effect(EffectC* effect) {
  MemChunkWriterC writer;
  // The magic is written first so that load_effect's open_memory accepts the result.
  writer.open_memory(DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH);
  // A failed save gives an empty vector rather than a partial document.
  if (effect->save(&writer) != IO_OK) return {};
  writer.close();
  return writer.get_bytes();
}

int load_effect(EffectC* effect, const std::vector<uint8_t>& document) {
  MemChunkReaderC reader(nullptr);
  const int status =
      reader.open_memory(document.data(), document.size(), DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH);
  if (status != IO_OK) return status;
  return effect->load(&reader);
}

std::set<std::string> exported_names(const char* path) {
  // The whole file is read into memory, so a missing file gives an empty image and an empty set.
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> image((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
  std::set<std::string> names;
  if (image.size() < sizeof(Elf64_Ehdr)) return names;
  Elf64_Ehdr header;
  std::memcpy(&header, image.data(), sizeof header);
  const auto section = [&](uint64_t index) {
    Elf64_Shdr s{};
    // If an entry lies past the image, the header stays zeroed, its type is not SHT_DYNSYM, and
    // the loop skips it.
    const uint64_t at = header.e_shoff + index * sizeof(Elf64_Shdr);
    if (at + sizeof s <= image.size()) std::memcpy(&s, image.data() + at, sizeof s);
    return s;
  };
  for (uint64_t i = 0; i < header.e_shnum; ++i) {
    const Elf64_Shdr symbols = section(i);
    if (symbols.sh_type != SHT_DYNSYM) continue;
    // The sh_link field of the dynamic symbol table indexes its string table.
    const Elf64_Shdr strings = section(symbols.sh_link);
    const uint64_t end = symbols.sh_offset + symbols.sh_size;
    // Each step must fit inside both the section's stated end and the file's real size.
    for (uint64_t at = symbols.sh_offset;
         at + sizeof(Elf64_Sym) <= end && at + sizeof(Elf64_Sym) <= image.size();
         at += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol;
      std::memcpy(&symbol, image.data() + at, sizeof symbol);
      const int binding = ELF64_ST_BIND(symbol.st_info);
      // Undefined imports and local symbols are skipped, and only defined global or weak symbols
      // count.
      if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK)) continue;
      const uint64_t name_at = strings.sh_offset + symbol.st_name;
      if (name_at >= image.size()) continue;
      const char* name = reinterpret_cast<const char*>(image.data() + name_at);
      // strnlen stops at the end of the image when a name has no terminator.
      names.insert(std::string(name, strnlen(name, image.size() - name_at)));
    }
  }
  return names;
}

}  // namespace blur_test
