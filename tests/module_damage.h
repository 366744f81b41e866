#pragma once

// Damage done by hand to the bytes of a built module, a few bytes changed each: what the system
// loader would follow into unmapped memory unless the module check refuses it first.

#include <elf.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace module_damage {

using Bytes = std::vector<uint8_t>;

template <typename T>
T get(const Bytes& bytes, std::size_t offset) {
  T value{};
  if (offset + sizeof(T) <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

template <typename T>
void set(Bytes& bytes, std::size_t offset, const T& value) {
  if (offset + sizeof(T) <= bytes.size()) std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

// The file offset of the first program header of the type; 0 when there is none.
inline std::size_t program_header(const Bytes& bytes, Elf64_Word type) {
  const auto header = get<Elf64_Ehdr>(bytes, 0);
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    const std::size_t at = header.e_phoff + i * sizeof(Elf64_Phdr);
    if (get<Elf64_Phdr>(bytes, at).p_type == type) return at;
  }
  return 0;
}

// The file offset of the first dynamic entry with the tag; 0 when there is none.
inline std::size_t dynamic_entry(const Bytes& bytes, Elf64_Sxword tag) {
  const std::size_t at = program_header(bytes, PT_DYNAMIC);
  if (at == 0) return 0;
  const auto dynamic = get<Elf64_Phdr>(bytes, at);
  for (std::size_t i = 0; i < dynamic.p_filesz / sizeof(Elf64_Dyn); ++i) {
    const std::size_t entry = dynamic.p_offset + i * sizeof(Elf64_Dyn);
    if (get<Elf64_Dyn>(bytes, entry).d_tag == tag) return entry;
  }
  return 0;
}

inline uint64_t dynamic_value(const Bytes& bytes, Elf64_Sxword tag) {
  return get<Elf64_Dyn>(bytes, dynamic_entry(bytes, tag)).d_un.d_val;
}

inline void set_dynamic(Bytes& bytes, Elf64_Sxword old_tag, Elf64_Sxword tag, uint64_t value) {
  set(bytes, dynamic_entry(bytes, old_tag), Elf64_Dyn{tag, {value}});
}

constexpr uint64_t FAR = uint64_t{1} << 44;

struct Damage {
  const char* what;
  void (*apply)(Bytes&);
};

// Each needs the program header or dynamic entry it changes, which every built module has.
inline const std::vector<Damage>& damages() {
  static const std::vector<Damage> all = {
      {"dynamic section moved",
       [](Bytes& m) {
         const std::size_t at = program_header(m, PT_DYNAMIC) + offsetof(Elf64_Phdr, p_vaddr);
         set<uint64_t>(m, at, get<uint64_t>(m, at) + 0x10000);
       }},
      {"string table 2^44 away",
       [](Bytes& m) { set_dynamic(m, DT_STRTAB, DT_STRTAB, dynamic_value(m, DT_STRTAB) + FAR); }},
      {"garbage dynamic entries",
       [](Bytes& m) {
         const auto dynamic = get<Elf64_Phdr>(m, program_header(m, PT_DYNAMIC));
         for (std::size_t i = 0; i < dynamic.p_filesz; ++i) {
           m[dynamic.p_offset + i] = static_cast<uint8_t>(i * 131 + 7);
         }
       }},
      {"needed name past the string table",
       [](Bytes& m) {
         set_dynamic(m, DT_NEEDED, DT_NEEDED, dynamic_value(m, DT_STRSZ) + 100);
       }},
      // The GNU table's entry made one of the old kind where there is none of that kind (the
      // last entry of a tag is the one taken).
      {"hash table wild",
       [](Bytes& m) {
         set_dynamic(m, dynamic_entry(m, DT_HASH) != 0 ? DT_HASH : DT_GNU_HASH, DT_HASH, FAR);
       }},
      {"GNU hash table wild", [](Bytes& m) { set_dynamic(m, DT_GNU_HASH, DT_GNU_HASH, FAR); }},
      {"property notes unmapped",
       [](Bytes& m) {
         set(m, program_header(m, PT_GNU_STACK),
             Elf64_Phdr{PT_GNU_PROPERTY, PF_R, 0, 0x7f0000000000, 0x7f0000000000, 0, 32, 8});
       }},
      {"relro range wild",
       [](Bytes& m) {
         const std::size_t at = program_header(m, PT_GNU_RELRO) + offsetof(Elf64_Phdr, p_vaddr);
         set<uint64_t>(m, at, FAR);
       }},
      {"a relocation writing far away",
       [](Bytes& m) {
         const std::size_t at = static_cast<std::size_t>(dynamic_value(m, DT_RELA));
         // The relocation table lies in the first loadable segment, whose addresses are its
         // file offsets.
         set<uint64_t>(m, at + offsetof(Elf64_Rela, r_offset), FAR);
       }},
  };
  return all;
}

}  // namespace module_damage
