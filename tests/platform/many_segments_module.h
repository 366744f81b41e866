#pragma once

// A module that passes the module check, made to weigh its time: many loadable segments of a
// writable page each, and relocations spread over them, in the order of the segments and round
// again, so that each is found among all the others.

#include <elf.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace module_check {

constexpr std::uint64_t PAGE = 4096;

// The size in bytes of the module below; `headers` is at least 4.
inline std::uint64_t many_segments_module_size(unsigned headers, std::uint64_t relocations) {
  const std::uint64_t tables = sizeof(Elf64_Ehdr) + headers * sizeof(Elf64_Phdr) + 9 * sizeof(Elf64_Dyn) +
                               8 + sizeof(Elf64_Sym);
  return tables + relocations * sizeof(Elf64_Rela);
}

// The ELF header of a 64-bit x86-64 shared object whose program headers follow it, `headers`
// of them.
inline Elf64_Ehdr shared_object_header(unsigned headers) {
  Elf64_Ehdr header{};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = ELFCLASS64;
  header.e_ident[EI_DATA] = ELFDATA2LSB;
  header.e_ident[EI_VERSION] = EV_CURRENT;
  header.e_type = ET_DYN;
  header.e_machine = EM_X86_64;
  header.e_version = EV_CURRENT;
  header.e_phoff = sizeof(Elf64_Ehdr);
  header.e_ehsize = sizeof(Elf64_Ehdr);
  header.e_phentsize = sizeof(Elf64_Phdr);
  header.e_phnum = static_cast<Elf64_Half>(headers);
  return header;
}

// `headers` program headers: the file's segment, the dynamic one, a note for every four and
// loadable pages for the rest, each a page from the next; `relocations` relative relocations,
// all counted.
inline std::vector<std::uint8_t> many_segments_module(unsigned headers, std::uint64_t relocations) {
  const std::uint64_t size = many_segments_module_size(headers, relocations);
  std::vector<std::uint8_t> bytes(size);
  const auto put = [&bytes](std::uint64_t offset, const auto& value) {
    std::memcpy(bytes.data() + offset, &value, sizeof(value));
  };

  put(0, shared_object_header(headers));

  // The tables, in the file's segment, whose addresses are its offsets.
  const std::uint64_t dynamic = sizeof(Elf64_Ehdr) + headers * sizeof(Elf64_Phdr);
  const std::uint64_t strings = dynamic + 9 * sizeof(Elf64_Dyn);  // 8 nulls
  const std::uint64_t symbols = strings + 8;                      // the null symbol
  const std::uint64_t table = symbols + sizeof(Elf64_Sym);
  const Elf64_Dyn entries[] = {{DT_STRTAB, {strings}},
                               {DT_STRSZ, {8}},
                               {DT_SYMTAB, {symbols}},
                               {DT_SYMENT, {sizeof(Elf64_Sym)}},
                               {DT_RELA, {table}},
                               {DT_RELASZ, {relocations * sizeof(Elf64_Rela)}},
                               {DT_RELAENT, {sizeof(Elf64_Rela)}},
                               {DT_RELACOUNT, {relocations}},
                               {DT_NULL, {0}}};
  std::memcpy(bytes.data() + dynamic, entries, sizeof(entries));

  const unsigned notes = (headers - 2) / 4;
  const unsigned pages = headers - 2 - notes;
  const std::uint64_t first_page = (size + 2 * PAGE - 1) / PAGE * PAGE;
  std::uint64_t at = sizeof(Elf64_Ehdr);
  const auto segment = [&](const Elf64_Phdr& s) {
    put(at, s);
    at += sizeof(Elf64_Phdr);
  };
  segment({PT_LOAD, PF_R, 0, 0, 0, size, size, PAGE});
  segment({PT_DYNAMIC, PF_R, dynamic, dynamic, dynamic, sizeof(entries), sizeof(entries), 8});
  for (unsigned i = 0; i < notes; ++i) segment({PT_NOTE, PF_R, 0, 0, 0, 8, 8, 4});
  for (unsigned i = 0; i < pages; ++i) {
    const std::uint64_t address = first_page + 2 * PAGE * i;
    segment({PT_LOAD, PF_R | PF_W, 0, address, address, 0, PAGE, PAGE});
  }

  for (std::uint64_t i = 0; i < relocations; ++i) {
    const std::uint64_t word = (i / pages) % (PAGE / 8);
    const std::uint64_t target = first_page + 2 * PAGE * (i % pages) + 8 * word;
    put(table + i * sizeof(Elf64_Rela), Elf64_Rela{target, ELF64_R_INFO(0, R_X86_64_RELATIVE), 0});
  }
  return bytes;
}

}  // namespace module_check
