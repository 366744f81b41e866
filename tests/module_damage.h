#pragma once

// Damage done by hand to the bytes of a built module, a few bytes changed each: what would end
// the player inside the system loader (following addresses into unmapped memory, writing memory
// that is not writable, failing its own asserts) unless the module check refuses it first.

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

// The file offset of the program header of the first (or last) loadable segment whose flags,
// masked, are `flags`; 0 when there is none.
inline std::size_t load_header(const Bytes& bytes, Elf64_Word mask, Elf64_Word flags,
                               bool last = false) {
  const auto header = get<Elf64_Ehdr>(bytes, 0);
  std::size_t found = 0;
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    const std::size_t at = header.e_phoff + i * sizeof(Elf64_Phdr);
    const auto segment = get<Elf64_Phdr>(bytes, at);
    if (segment.p_type != PT_LOAD || (segment.p_flags & mask) != flags) continue;
    found = at;
    if (!last) break;
  }
  return found;
}

// The file offset of a relocation of the table; the tables lie in the first loadable segment,
// whose addresses are its file offsets.
inline std::size_t relocation(const Bytes& bytes, Elf64_Sxword table, Elf64_Sxword size, bool last) {
  const uint64_t start = dynamic_value(bytes, table);
  return static_cast<std::size_t>(last ? start + dynamic_value(bytes, size) - sizeof(Elf64_Rela) : start);
}

inline void set_relocation(Bytes& bytes, std::size_t at, uint64_t offset, uint32_t type) {
  auto entry = get<Elf64_Rela>(bytes, at);
  entry.r_offset = offset;
  entry.r_info = ELF64_R_INFO(ELF64_R_SYM(entry.r_info), type);
  set(bytes, at, entry);
}

constexpr uint64_t FAR = uint64_t{1} << 44;

struct Damage {
  const char* what;
  // What the module check says of it; null where that depends on what the damage lands on,
  // which differs between builds.
  const char* reason;
  void (*apply)(Bytes&);
};

// Each needs the program header or dynamic entry it changes, which every built module has.
inline const std::vector<Damage>& damages() {
  static const std::vector<Damage> all = {
      {"dynamic section moved", nullptr,
       [](Bytes& m) {
         const std::size_t at = program_header(m, PT_DYNAMIC) + offsetof(Elf64_Phdr, p_vaddr);
         set<uint64_t>(m, at, get<uint64_t>(m, at) + 0x10000);
       }},
      {"string table 2^44 away", "a table outside the loaded memory",
       [](Bytes& m) { set_dynamic(m, DT_STRTAB, DT_STRTAB, dynamic_value(m, DT_STRTAB) + FAR); }},
      {"garbage dynamic entries", "a dynamic section without its end",
       [](Bytes& m) {
         const auto dynamic = get<Elf64_Phdr>(m, program_header(m, PT_DYNAMIC));
         for (std::size_t i = 0; i < dynamic.p_filesz; ++i) {
           m[dynamic.p_offset + i] = static_cast<uint8_t>(i * 131 + 7);
         }
       }},
      {"needed name past the string table", "a name past the string table",
       [](Bytes& m) {
         set_dynamic(m, DT_NEEDED, DT_NEEDED, dynamic_value(m, DT_STRSZ) + 100);
       }},
      // The GNU table's entry made one of the old kind where there is none of that kind (the
      // last entry of a tag is the one taken).
      {"hash table wild", "a table outside the loaded memory",
       [](Bytes& m) {
         set_dynamic(m, dynamic_entry(m, DT_HASH) != 0 ? DT_HASH : DT_GNU_HASH, DT_HASH, FAR);
       }},
      {"GNU hash table wild", "a table outside the loaded memory",
       [](Bytes& m) { set_dynamic(m, DT_GNU_HASH, DT_GNU_HASH, FAR); }},
      {"property notes unmapped", "property notes outside the loaded bytes",
       [](Bytes& m) {
         set(m, program_header(m, PT_GNU_STACK),
             Elf64_Phdr{PT_GNU_PROPERTY, PF_R, 0, 0x7f0000000000, 0x7f0000000000, 0, 32, 8});
       }},
      {"relro range wild", "a segment outside the loaded memory",
       [](Bytes& m) {
         const std::size_t at = program_header(m, PT_GNU_RELRO) + offsetof(Elf64_Phdr, p_vaddr);
         set<uint64_t>(m, at, FAR);
       }},
      {"a relocation writing far away", "a relocation outside writable memory",
       [](Bytes& m) {
         const std::size_t at = static_cast<std::size_t>(dynamic_value(m, DT_RELA));
         // The relocation table lies in the first loadable segment, whose addresses are its
         // file offsets.
         set<uint64_t>(m, at + offsetof(Elf64_Rela, r_offset), FAR);
       }},
      // The relocations below are the first of the table, one of the counted relative ones,
      // and the last jump slot: the modules have both.
      {"a relocation writing read-only data", "a relocation outside writable memory",
       [](Bytes& m) {
         set_relocation(m, relocation(m, DT_RELA, DT_RELASZ, false), 0, R_X86_64_RELATIVE);
       }},
      // The last, where the jump slots are; the first holds the dynamic section too.
      {"the writable segment made read-only", "a relocation outside writable memory",
       [](Bytes& m) { m[load_header(m, PF_W, PF_W, true) + offsetof(Elf64_Phdr, p_flags)] &= ~PF_W; }},
      // A copy of the dynamic section at the start of the code, its segment saying it is
      // written.
      {"a writable dynamic section in the code",
       "a writable dynamic section outside writable memory",
       [](Bytes& m) {
         const std::size_t at = program_header(m, PT_DYNAMIC);
         auto dynamic = get<Elf64_Phdr>(m, at);
         const auto code = get<Elf64_Phdr>(m, load_header(m, PF_X, PF_X));
         std::memmove(m.data() + code.p_offset, m.data() + dynamic.p_offset, dynamic.p_filesz);
         dynamic.p_offset = code.p_offset;
         dynamic.p_vaddr = dynamic.p_paddr = code.p_vaddr;
         set(m, at, dynamic);
       }},
      {"a counted relative relocation of another type",
       "a counted relative relocation of another type",
       [](Bytes& m) {
         const std::size_t at = relocation(m, DT_RELA, DT_RELASZ, false);
         set_relocation(m, at, get<Elf64_Rela>(m, at).r_offset, R_X86_64_64);
       }},
      {"a relocation writing the dynamic section", "a relocation writing what the loader reads",
       [](Bytes& m) {
         const auto dynamic = get<Elf64_Phdr>(m, program_header(m, PT_DYNAMIC));
         set_relocation(m, relocation(m, DT_RELA, DT_RELASZ, false), dynamic.p_vaddr + 8,
                        R_X86_64_RELATIVE);
       }},
      // A compact table of one address, that of the first loadable segment, read from the
      // offset in its program header; in the entries of the count of relative relocations and
      // of the initialiser and finaliser, which the loader can do without. (The loader refuses
      // this one itself, since the module does not ask for the library version that brings
      // compact relocations; one linked for them would fault.)
      {"a compact relocation writing read-only data", "a relocation outside writable memory",
       [](Bytes& m) {
         const uint64_t table = program_header(m, PT_LOAD) + offsetof(Elf64_Phdr, p_offset);
         set_dynamic(m, DT_RELACOUNT, DT_RELR, table);
         set_dynamic(m, DT_INIT, DT_RELRSZ, sizeof(Elf64_Relr));
         set_dynamic(m, DT_FINI, DT_RELRENT, sizeof(Elf64_Relr));
       }},
      // It writes 16 bytes: 8 past the module's last page, into whatever is mapped next or
      // none.
      {"a descriptor relocation at the last word of the mapped pages",
       "a relocation outside writable memory",
       [](Bytes& m) {
         const auto header = get<Elf64_Ehdr>(m, 0);
         uint64_t end = 0;
         for (unsigned i = 0; i < header.e_phnum; ++i) {
           const auto segment = get<Elf64_Phdr>(m, header.e_phoff + i * sizeof(Elf64_Phdr));
           if (segment.p_type == PT_LOAD) end = segment.p_vaddr + segment.p_memsz;
         }
         const uint64_t page_end = (end + 4095) & ~uint64_t{4095};
         set_relocation(m, relocation(m, DT_JMPREL, DT_PLTRELSZ, true), page_end - 8,
                        R_X86_64_TLSDESC);
       }},
      // Without a symbol it names the module's own thread-local block, which it has none of (a
      // build whose module has one has it taken away).
      {"a thread-local relocation without a symbol",
       "a thread-local relocation in a module without thread-local storage",
       [](Bytes& m) {
         if (const std::size_t tls = program_header(m, PT_TLS); tls != 0) {
           set<Elf64_Word>(m, tls + offsetof(Elf64_Phdr, p_type), PT_NULL);
         }
         const std::size_t at = relocation(m, DT_JMPREL, DT_PLTRELSZ, true);
         auto entry = get<Elf64_Rela>(m, at);
         entry.r_offset = get<Elf64_Phdr>(m, load_header(m, PF_W, PF_W, true)).p_vaddr;
         entry.r_info = ELF64_R_INFO(0, R_X86_64_TLSDESC);
         set(m, at, entry);
       }},
  };
  return all;
}

}  // namespace module_damage
