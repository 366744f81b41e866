// A module is handed to the dynamic loader only when it holds what its headers declare and its
// program headers and dynamic section point where the loader can follow them: a hand-made
// module of 4096 bytes, each case one field away from one that passes.

#include "platform/system/module_layout.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "tests/platform/many_segments_module.h"

namespace {

// The file's length and the first segment's file size. whole_module maps twice this, so its mapped
// pages run from 0 to 8192.
constexpr std::size_t MODULE_SIZE = 4096;
// Where the hand-made module keeps its tables: file offsets and addresses are the same.
constexpr uint64_t DYNAMIC = 1024;
// DT_NEEDED's value 1 is the offset of "libc.so.6" in this table; the five bytes after its null
// are nulls too.
constexpr uint64_t STRINGS = 2048;  // "\0libc.so.6\0" padded with nulls to STRINGS_SIZE
constexpr uint64_t STRINGS_SIZE = 16;
// A header of 16 bytes, one bloom word of 8 and one bucket of 4: 36 bytes in all. Only the first
// 20 are written, and the rest stay zero.
constexpr uint64_t GNU_HASH = 2304;
// Four words, 16 bytes, ending at 2416.
constexpr uint64_t HASH = 2400;
// Nothing is written here, so the symbols read as zeros of sizeof(Elf64_Sym) each.
constexpr uint64_t SYMBOLS = 2560;
constexpr uint64_t RELOCATIONS = 3072;     // one relative relocation
constexpr uint64_t PLT_RELOCATIONS = 3096;  // one jump slot
// One 8-byte entry, left zero.
constexpr uint64_t INIT_ARRAY = 3200;
constexpr uint64_t COMPACT_RELOCATIONS = 3328;  // none unless a case places some
// 32 bytes from 608 to 640: a 12-byte header, the 4-byte name and a 16-byte descriptor, matching
// the 32-byte property segments the cases add here.
constexpr uint64_t NOTE = 608;  // a property note: its header, "GNU", one property of 4 bytes
constexpr uint64_t FAR = uint64_t{1} << 44;  // far outside anything mapped

// A description of the module that bytes_of lays out as file bytes. Each case edits a fresh one
// from whole_module, whose defaults pass the check.
struct Module {
  // bytes_of fills e_phnum from the segment count unless counted_segments is false.
  Elf64_Ehdr header{};
  std::vector<Elf64_Phdr> segments;  // [0] the loadable one, [1] the dynamic one
  std::vector<Elf64_Dyn> dynamic;    // without the null entry that ends it
  // false: the dynamic entries are written without a DT_NULL after them.
  bool dynamic_ended = true;
  bool counted_segments = true;  // false: e_phnum as the header has it
  // These five words cover 20 bytes; the bloom word's high half and the one bucket come from zero
  // bytes after them.
  Elf64_Word gnu_hash[5] = {1, 1, 1, 6, 0};  // buckets, symbol offset, bloom words, shift, then
                                              // the bloom word's low half
  Elf64_Word hash[4] = {1, 1, 0, 0};         // buckets, chains, a bucket, a chain
  // Writes the word at 4096, the first byte of zeroed memory in the writable segment, and uses no
  // symbol.
  Elf64_Rela relocation{4096, ELF64_R_INFO(0, R_X86_64_RELATIVE), 0};
  // The next word, 4104, against symbol 1.
  Elf64_Rela plt_relocation{4104, ELF64_R_INFO(1, R_X86_64_JUMP_SLOT), 0};
  // 4 bytes of name ("GNU" and its null) and 16 of descriptor.
  Elf64_Nhdr note{4, 16, NT_GNU_PROPERTY_TYPE_0};
  uint64_t gnu_hash_at = GNU_HASH;  // where gnu_hash is written; the entry says where it is read
  std::vector<uint64_t> compact_relocations;  // written at COMPACT_RELOCATIONS
  // The file is cut to this after being laid out; a larger size adds zero bytes after the tables.
  std::size_t size = MODULE_SIZE;

  // Both rely on whole_module's order of the first two segments.
  Elf64_Phdr& load() { return segments[0]; }
  Elf64_Phdr& dynamic_segment() { return segments[1]; }
  // Returns a reference into the first entry with the tag, so a duplicate added later is not
  // reached. When the tag is missing, it records a failure and hands back the first entry's value,
  // so the case can still write without going out of range.
  Elf64_Xword& value(Elf64_Sxword tag) {
    for (Elf64_Dyn& entry : dynamic) {
      if (entry.d_tag == tag) return entry.d_un.d_val;
    }
    ADD_FAILURE() << "no entry " << tag;
    return dynamic.front().d_un.d_val;
  }
  // Erases every entry with the tag; none is an error.
  void remove(Elf64_Sxword tag) {
    std::erase_if(dynamic, [tag](const Elf64_Dyn& entry) { return entry.d_tag == tag; });
  }
  // Appended after the present entries, before the DT_NULL that bytes_of adds. For a repeated tag
  // the cases expect the last one to count.
  void add(Elf64_Sxword tag, Elf64_Xword value) { dynamic.push_back({tag, {value}}); }
  // Offset 0, readable only, alignment 8. Cases change other fields through segments.back().
  void add_segment(Elf64_Word type, uint64_t address, uint64_t file_size, uint64_t memory_size) {
    segments.push_back({type, PF_R, 0, address, address, file_size, memory_size, 8});
  }
  // A table of compact relocations holding the entries.
  void add_compact(std::vector<uint64_t> entries) {
    compact_relocations = std::move(entries);
    // Entries are 8 bytes each: two entries give a size of 16.
    add(DT_RELR, COMPACT_RELOCATIONS);
    add(DT_RELRSZ, compact_relocations.size() * 8);
    add(DT_RELRENT, 8);
  }
  // No relocation tables.
  void remove_relocations() {
    // The jump slot entries go as well, leaving the loader nothing to write.
    for (Elf64_Sxword tag : {DT_RELA, DT_RELASZ, DT_RELAENT, DT_JMPREL, DT_PLTRELSZ, DT_PLTREL}) {
      remove(tag);
    }
  }
};

// The module every case starts from. It passes the check as it stands, so each failing case traces
// to its one change.
Module whole_module() {
  Module m;
  m.header = module_check::shared_object_header(0);  // e_phnum is set when it is laid out
  // The whole file, and a page of zeroed memory after it.
  m.segments.push_back({PT_LOAD, PF_R | PF_W, 0, 0, 0, MODULE_SIZE, 2 * MODULE_SIZE, 4096});
  // Sizes left at 0, so bytes_of sets them to the laid-out entries.
  m.segments.push_back({PT_DYNAMIC, PF_R | PF_W, DYNAMIC, DYNAMIC, DYNAMIC, 0, 0, 8});
  // Each relocation table holds one 24-byte entry, DT_PLTREL names the RELA form, and the
  // initialiser array holds one 8-byte entry.
  m.dynamic = {{DT_NEEDED, {1}},
               {DT_STRTAB, {STRINGS}},
               {DT_STRSZ, {STRINGS_SIZE}},
               {DT_SYMTAB, {SYMBOLS}},
               {DT_SYMENT, {sizeof(Elf64_Sym)}},
               {DT_GNU_HASH, {GNU_HASH}},
               {DT_HASH, {HASH}},
               {DT_RELA, {RELOCATIONS}},
               {DT_RELASZ, {sizeof(Elf64_Rela)}},
               {DT_RELAENT, {sizeof(Elf64_Rela)}},
               {DT_JMPREL, {PLT_RELOCATIONS}},
               {DT_PLTRELSZ, {sizeof(Elf64_Rela)}},
               {DT_PLTREL, {DT_RELA}},
               {DT_INIT_ARRAY, {INIT_ARRAY}},
               {DT_INIT_ARRAYSZ, {8}}};
  return m;
}

// Copies the object's raw bytes. The caller keeps offset plus its size inside the vector.
template <typename T>
void put(std::vector<uint8_t>& bytes, uint64_t offset, const T& value) {
  std::memcpy(bytes.data() + offset, &value, sizeof(value));
}

// Takes the module by value, so sizing the dynamic segment and counting headers never reach the
// caller's copy.
std::vector<uint8_t> bytes_of(Module m) {
  std::vector<Elf64_Dyn> dynamic = m.dynamic;
  if (m.dynamic_ended) dynamic.push_back({DT_NULL, {0}});
  const uint64_t dynamic_size = dynamic.size() * sizeof(Elf64_Dyn);
  // Only when a case has left the size at 0, so a case that sets its own keeps it. Example: 15
  // entries and the null give 16 × 16 = 256 bytes, from 1024 to 1280.
  if (m.dynamic_segment().p_memsz == 0) {
    m.dynamic_segment().p_filesz = m.dynamic_segment().p_memsz = dynamic_size;
  }
  if (m.counted_segments) m.header.e_phnum = static_cast<Elf64_Half>(m.segments.size());
  // At least MODULE_SIZE, so every write at a fixed offset below stays in bounds when m.size is
  // smaller; the resize at the end then cuts it.
  std::vector<uint8_t> bytes(std::max<std::size_t>(m.size, MODULE_SIZE));
  put(bytes, 0, m.header);
  // Written straight after the ELF header whatever e_phoff says, so a case that changes e_phoff
  // points it away from them.
  std::memcpy(bytes.data() + sizeof(Elf64_Ehdr), m.segments.data(),
              m.segments.size() * sizeof(Elf64_Phdr));
  std::memcpy(bytes.data() + DYNAMIC, dynamic.data(), dynamic_size);
  // The 10 bytes include the terminating null.
  std::memcpy(bytes.data() + STRINGS + 1, "libc.so.6", 10);
  // At gnu_hash_at, which place_gnu_hash may move to the file's last 36 bytes.
  put(bytes, m.gnu_hash_at, m.gnu_hash);
  // One 8-byte word each, from 3328 on.
  for (std::size_t i = 0; i < m.compact_relocations.size(); ++i) {
    put(bytes, COMPACT_RELOCATIONS + 8 * i, m.compact_relocations[i]);
  }
  put(bytes, HASH, m.hash);
  put(bytes, RELOCATIONS, m.relocation);
  put(bytes, PLT_RELOCATIONS, m.plt_relocation);
  // The name "GNU" and its null follow the header; the descriptor is left zero.
  put(bytes, NOTE, m.note);
  std::memcpy(bytes.data() + NOTE + sizeof(Elf64_Nhdr), "GNU", 4);
  // Cuts the file, or extends it with zero bytes.
  bytes.resize(m.size);
  return bytes;
}

// what labels the trace, change edits a fresh whole module, and passes is the expected outcome.
struct Case {
  const char* what;
  std::function<void(Module&)> change;
  bool passes;
};

// A new whole_module for each case keeps changes from adding up. On a mismatch the message is the
// check's problem string, or "passed".
void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Module module = whole_module();
    c.change(module);
    const std::vector<uint8_t> bytes = bytes_of(module);
    const char* problem = platform::module_layout_problem(bytes.data(), bytes.size());
    EXPECT_EQ(problem == nullptr, c.passes) << (problem != nullptr ? problem : "passed");
  }
}

TEST(ModuleLayout, OnlyAWholeSharedObjectPasses) {
  // Worked bounds: a 256-byte segment at 3841 ends at 4097, one past the file; two headers at 3985
  // end at 4097; an offset of 2^64 − 16 plus 32 bytes wraps round to 16.
  expect_cases({
      {"whole", [](Module&) {}, true},
      {"file cut by one byte", [](Module& m) { m.size = MODULE_SIZE - 1; }, false},
      {"loaded bytes one past the end", [](Module& m) { m.load().p_filesz = MODULE_SIZE + 1; }, false},
      {"loaded bytes start past the end",
       [](Module& m) { m.load().p_offset = MODULE_SIZE + 4096; }, false},
      {"offset and size wrap around",
       [](Module& m) { m.load().p_offset = ~uint64_t{0} - 15; m.load().p_filesz = 32; }, false},
      {"empty segment at the end",
       [](Module& m) { m.add_segment(PT_NULL, 0, 0, 0); m.segments.back().p_offset = MODULE_SIZE; },
       true},
      {"other segment past the end",
       [](Module& m) {
         m.add_segment(PT_NULL, 0, 256, 256);
         m.segments.back().p_offset = MODULE_SIZE - 255;
       },
       false},
      {"program headers past the end", [](Module& m) { m.header.e_phoff = MODULE_SIZE - 111; }, false},
      {"program header offset wraps", [](Module& m) { m.header.e_phoff = ~uint64_t{0} - 63; }, false},
      {"only the ELF header", [](Module& m) { m.size = sizeof(Elf64_Ehdr); }, false},
      {"shorter than an ELF header", [](Module& m) { m.size = sizeof(Elf64_Ehdr) - 1; }, false},
      {"no program headers", [](Module& m) { m.counted_segments = false; }, false},
      {"program header count elsewhere",
       [](Module& m) { m.counted_segments = false; m.header.e_phnum = PN_XNUM; }, false},
      {"32-bit program headers", [](Module& m) { m.header.e_phentsize = sizeof(Elf32_Phdr); }, false},
      {"32-bit ELF header size", [](Module& m) { m.header.e_ehsize = sizeof(Elf32_Ehdr); }, false},
      {"32-bit class", [](Module& m) { m.header.e_ident[EI_CLASS] = ELFCLASS32; }, false},
      {"big-endian", [](Module& m) { m.header.e_ident[EI_DATA] = ELFDATA2MSB; }, false},
      {"unknown version", [](Module& m) { m.header.e_ident[EI_VERSION] = EV_NONE; }, false},
      {"no ELF magic", [](Module& m) { m.header.e_ident[EI_MAG1] = 'X'; }, false},
      {"an executable", [](Module& m) { m.header.e_type = ET_EXEC; }, false},
      {"another machine", [](Module& m) { m.header.e_machine = EM_386; }, false},
  });
  // A null pointer is a problem even with a nonzero size.
  EXPECT_NE(platform::module_layout_problem(nullptr, MODULE_SIZE), nullptr);
}

TEST(ModuleLayout, LoadableSegmentsMustBeMappable) {
  // Loadable segments must end by 2^47 and come in rising address order without overlap. A segment
  // at 2^47 − 4096 of 8192 bytes ends 4096 past the limit, while one at 2^47 − 8192 ends on it.
  // One at 8191 overlaps the first, which ends at 8192.
  expect_cases({
      {"more file bytes than memory",
       [](Module& m) {
         // 4095 bytes of memory for 4096 file bytes. The relocations move to the first page
         // because 4096 and 4104 would no longer be mapped.
         m.load().p_memsz = MODULE_SIZE - 1;
         m.relocation.r_offset = m.plt_relocation.r_offset = 8;
       },
       false},
      {"as much memory as file bytes",
       [](Module& m) {
         // Memory now ends at 4096, so the relocations move inside it, as in the failing case
         // above.
         m.load().p_memsz = MODULE_SIZE;
         m.relocation.r_offset = m.plt_relocation.r_offset = 8;
       },
       true},
      {"a second one ending past the address space",
       [](Module& m) { m.add_segment(PT_LOAD, (uint64_t{1} << 47) - 4096, 0, 8192); }, false},
      {"a second one ending at the address space's end",
       [](Module& m) { m.add_segment(PT_LOAD, (uint64_t{1} << 47) - 8192, 0, 8192); }, true},
      {"a second one overlapping the first",
       [](Module& m) { m.add_segment(PT_LOAD, 2 * MODULE_SIZE - 1, 0, 16); }, false},
      {"a second one right after the first",
       [](Module& m) { m.add_segment(PT_LOAD, 2 * MODULE_SIZE, 0, 16); }, true},
      {"a third one before the second",
       [](Module& m) {
         // 0x80000 comes after 0x100000 in the list, though lower in address.
         m.add_segment(PT_LOAD, 0x100000, 0, 16);
         m.add_segment(PT_LOAD, 0x80000, 0, 16);
       },
       false},
      {"none", [](Module& m) { m.load().p_type = PT_NULL; }, false},
  });
}

TEST(ModuleLayout, SegmentsTheLoaderFollowsLieInTheMappedPages) {
  expect_cases({
      {"dynamic section moved away", [](Module& m) { m.dynamic_segment().p_vaddr += 0x10000; }, false},
      {"dynamic section in the zeroed memory",
       [](Module& m) {
         // 4160 lies in the zeroed memory past the file's 4096 bytes.
         m.dynamic_segment().p_vaddr = MODULE_SIZE + 64;
         m.dynamic_segment().p_memsz = 64;
       },
       false},
      {"dynamic section running out of the file bytes",
       [](Module& m) { m.dynamic_segment().p_memsz = MODULE_SIZE; }, false},
      {"two dynamic sections",
       [](Module& m) {
         // Sized for the entries and the null, so both copies are otherwise correct and the only
         // fault is that there are two.
         m.dynamic_segment().p_filesz = m.dynamic_segment().p_memsz =
             (m.dynamic.size() + 1) * sizeof(Elf64_Dyn);
         m.segments.push_back(m.dynamic_segment());
       },
       false},
      {"no dynamic section", [](Module& m) { m.dynamic_segment().p_type = PT_NULL; }, false},
      {"dynamic section without its null entry", [](Module& m) { m.dynamic_ended = false; }, false},
      {"property notes inside", [](Module& m) { m.add_segment(PT_GNU_PROPERTY, NOTE, 32, 32); }, true},
      {"property note longer than its segment",
       [](Module& m) { m.note.n_descsz = 24; m.add_segment(PT_GNU_PROPERTY, NOTE, 32, 32); }, false},
      {"property note name longer than its segment",
       [](Module& m) { m.note.n_namesz = 1 << 30; m.add_segment(PT_GNU_PROPERTY, NOTE, 32, 32); },
       false},
      {"property notes in the zeroed memory",
       [](Module& m) { m.add_segment(PT_GNU_PROPERTY, MODULE_SIZE, 0, 32); }, false},
      {"unaligned property notes unmapped",
       [](Module& m) {
         // Alignment 4 still leaves the segment subject to the mapping check.
         m.add_segment(PT_GNU_PROPERTY, FAR, 32, 32);
         m.segments.back().p_align = 4;
       },
       false},
      {"unaligned property notes, which the loader does not read",
       [](Module& m) {
         // A descriptor of 2^30 bytes inside a 4-aligned segment passes, since the case expects
         // the loader not to read it.
         m.note.n_descsz = 1 << 30;
         m.add_segment(PT_GNU_PROPERTY, NOTE, 32, 32);
         m.segments.back().p_align = 4;
       },
       true},
      {"property notes unmapped",
       [](Module& m) { m.add_segment(PT_GNU_PROPERTY, 0x7f0000000000, 32, 32); }, false},
      {"notes unmapped", [](Module& m) { m.add_segment(PT_NOTE, FAR, 24, 24); }, false},
      {"notes inside", [](Module& m) { m.add_segment(PT_NOTE, 700, 24, 24); }, true},
      {"notes at the end of the mapped pages",
       [](Module& m) { m.add_segment(PT_NOTE, 2 * MODULE_SIZE - 24, 0, 24); }, true},
      {"notes one byte past the mapped pages",
       [](Module& m) { m.add_segment(PT_NOTE, 2 * MODULE_SIZE - 23, 0, 24); }, false},
      // The relro range may run to the end of the last page a segment takes.
      {"relro to the page's end past the segment",
       [](Module& m) {
         // The segment ends at 4196, inside the page from 4096 to 8192, so relro may reach 8192.
         m.load().p_memsz = MODULE_SIZE + 100;
         m.add_segment(PT_GNU_RELRO, 0, MODULE_SIZE, 2 * MODULE_SIZE);
       },
       true},
      {"relro past the last page",
       [](Module& m) { m.add_segment(PT_GNU_RELRO, 0, MODULE_SIZE, 2 * MODULE_SIZE + 1); }, false},
      {"relro across a gap",
       [](Module& m) {
         // Pages 8192 to 16384 are mapped by neither segment, and relro from 0 to 20480 spans
         // them.
         m.add_segment(PT_LOAD, 4 * MODULE_SIZE, 0, MODULE_SIZE);
         m.add_segment(PT_GNU_RELRO, 0, 0, 5 * MODULE_SIZE);
       },
       false},
      {"relro across neighbouring segments",
       [](Module& m) {
         // The second segment's first page starts at 8192, where the first's pages end, so relro
         // to 12288 stays in mapped pages.
         m.add_segment(PT_LOAD, 2 * MODULE_SIZE + 16, 0, MODULE_SIZE);
         m.add_segment(PT_GNU_RELRO, 0, 0, 3 * MODULE_SIZE);
       },
       true},
      {"thread-local image inside, its zeroed part beyond",
       [](Module& m) { m.add_segment(PT_TLS, 3500, 16, uint64_t{1} << 40); }, true},
      {"thread-local image unmapped", [](Module& m) { m.add_segment(PT_TLS, FAR, 16, 16); }, false},
      {"thread-local image larger than its block",
       [](Module& m) { m.add_segment(PT_TLS, 3500, 16, 8); }, false},
  });
}

TEST(ModuleLayout, DynamicEntriesPointIntoTheModule) {
  // Worked bounds: with DT_STRSZ 10 the table covers 2048 to 2057, just before the null at 2058.
  // Offset 15 is the table's last byte, a null, so an empty name there passes. The initialiser
  // array from 3200 with 8192 bytes runs past 8192. A finaliser array at 4096 is mapped zeroes and
  // passes. The value of the last DT_STRTAB is the one judged, and unknown tags are ignored.
  expect_cases({
      {"string table 2^44 away", [](Module& m) { m.value(DT_STRTAB) += FAR; }, false},
      {"no string table", [](Module& m) { m.remove(DT_STRTAB); }, false},
      {"no string table size", [](Module& m) { m.remove(DT_STRSZ); }, false},
      {"empty string table", [](Module& m) { m.value(DT_STRSZ) = 0; }, false},
      {"no symbol table", [](Module& m) { m.remove(DT_SYMTAB); }, false},
      {"string table out of the file bytes, in zeroed memory",
       [](Module& m) { m.value(DT_STRTAB) = MODULE_SIZE + 16; }, false},
      {"string table not ended by a null", [](Module& m) { m.value(DT_STRSZ) = 10; }, false},
      {"needed name at the string table's last byte",
       [](Module& m) { m.value(DT_NEEDED) = STRINGS_SIZE - 1; }, true},
      {"needed name past the string table", [](Module& m) { m.value(DT_NEEDED) = STRINGS_SIZE; }, false},
      {"library name past the string table", [](Module& m) { m.add(DT_SONAME, 1 << 20); }, false},
      {"search path past the string table", [](Module& m) { m.add(DT_RUNPATH, STRINGS_SIZE); }, false},
      {"old search path past the string table", [](Module& m) { m.add(DT_RPATH, STRINGS_SIZE); }, false},
      {"filter name past the string table", [](Module& m) { m.add(DT_FILTER, STRINGS_SIZE); }, false},
      {"symbol table wild", [](Module& m) { m.value(DT_SYMTAB) = FAR; }, false},
      {"global offset table wild", [](Module& m) { m.add(DT_PLTGOT, FAR); }, false},
      {"initialiser wild", [](Module& m) { m.add(DT_INIT, FAR); }, false},
      {"finaliser wild", [](Module& m) { m.add(DT_FINI, ~uint64_t{0}); }, false},
      {"initialiser array wild", [](Module& m) { m.value(DT_INIT_ARRAY) = FAR; }, false},
      {"initialiser array past the mapped pages",
       [](Module& m) { m.value(DT_INIT_ARRAYSZ) = 2 * MODULE_SIZE; }, false},
      {"initialiser array without its size", [](Module& m) { m.remove(DT_INIT_ARRAYSZ); }, false},
      {"finaliser array without its size", [](Module& m) { m.add(DT_FINI_ARRAY, INIT_ARRAY); }, false},
      {"finaliser array in the zeroed memory",
       [](Module& m) { m.add(DT_FINI_ARRAY, MODULE_SIZE); m.add(DT_FINI_ARRAYSZ, 8); }, true},
      {"symbol versions wild", [](Module& m) { m.add(DT_VERSYM, FAR); }, false},
      {"needed versions wild", [](Module& m) { m.add(DT_VERNEED, FAR); }, false},
      {"defined versions wild", [](Module& m) { m.add(DT_VERDEF, FAR); }, false},
      {"the last of an entry counts: a wild one, then a good one",
       [](Module& m) { m.dynamic.insert(m.dynamic.begin(), {DT_STRTAB, {FAR}}); }, true},
      {"the last of an entry counts: a good one, then a wild one",
       [](Module& m) { m.add(DT_STRTAB, FAR); }, false},
      {"entries the loader does not know", [](Module& m) { m.add(0x12345678, FAR); m.add(-5, FAR); },
       true},
  });
}

TEST(ModuleLayout, RelocationsWriteInsideTheMappedPages) {
  // A table of 4096 bytes from 3072 ends at 7168, past the file bytes though inside the mapped
  // pages. A relocation at 8185 writes to 8193, while 8184 writes the last word. R_X86_64_NONE
  // writes nothing, so any offset passes. In the compact cases the 8-byte table at 3072 reads the
  // relocation's r_offset 4096 as its one entry, an even word inside the writable memory.
  expect_cases({
      {"table wild", [](Module& m) { m.value(DT_RELA) = FAR; }, false},
      {"table past the file bytes", [](Module& m) { m.value(DT_RELASZ) = MODULE_SIZE; }, false},
      {"table without its size", [](Module& m) { m.remove(DT_RELASZ); }, false},
      {"entries of another size", [](Module& m) { m.value(DT_RELAENT) = 16; }, false},
      {"entry size missing", [](Module& m) { m.remove(DT_RELAENT); }, false},
      {"no table at all",
       [](Module& m) { m.remove(DT_RELA); m.remove(DT_RELASZ); m.remove(DT_RELAENT); }, true},
      {"relocation writing far away", [](Module& m) { m.relocation.r_offset = FAR; }, false},
      {"relocation writing past the mapped pages",
       [](Module& m) { m.relocation.r_offset = 2 * MODULE_SIZE - 7; }, false},
      {"relocation writing the last word of the mapped pages",
       [](Module& m) { m.relocation.r_offset = 2 * MODULE_SIZE - 8; }, true},
      {"an empty relocation anywhere",
       [](Module& m) { m.relocation = {FAR, ELF64_R_INFO(0, R_X86_64_NONE), 0}; }, true},
      {"jump slot writing far away", [](Module& m) { m.plt_relocation.r_offset = FAR; }, false},
      {"jump slots wild", [](Module& m) { m.value(DT_JMPREL) = FAR; }, false},
      {"jump slots without their size", [](Module& m) { m.remove(DT_PLTRELSZ); }, false},
      {"jump slots of the other kind", [](Module& m) { m.value(DT_PLTREL) = DT_REL; }, false},
      {"jump slots without their kind", [](Module& m) { m.remove(DT_PLTREL); }, false},
      {"a kind without jump slots", [](Module& m) { m.remove(DT_JMPREL); }, false},
      {"compact relocations without their entry size",
       [](Module& m) { m.add(DT_RELR, RELOCATIONS); m.add(DT_RELRSZ, 8); }, false},
      {"compact relocations whole",
       [](Module& m) { m.add(DT_RELR, RELOCATIONS); m.add(DT_RELRSZ, 8); m.add(DT_RELRENT, 8); },
       true},
      {"compact relocations wild",
       [](Module& m) { m.add(DT_RELR, FAR); m.add(DT_RELRSZ, 8); m.add(DT_RELRENT, 8); }, false},
  });
}

// The mapped pages end where the file does; the relocations write into its first bytes.
void end_mapped_at_the_file(Module& m) {
  // With memory cut to 4096, the relocations at 4096 and 4104 would fall outside, so they move to
  // the first page.
  m.load().p_memsz = MODULE_SIZE;
  m.relocation.r_offset = 8;
  m.plt_relocation.r_offset = 16;
}

// Moves both the table's bytes and the DT_GNU_HASH entry, so they agree, and sets the bloom word
// count.
void place_gnu_hash(Module& m, uint64_t address, Elf64_Word bloom_words) {
  m.gnu_hash_at = address;
  m.value(DT_GNU_HASH) = address;
  m.gnu_hash[2] = bloom_words;
}

TEST(ModuleLayout, HashTablesFitTheirHeaders) {
  // Worked bounds: SysV buckets (8192 − 2400) / 4 − 3 = 1445 give 8 + 5780 + 4 = 5792 bytes from
  // 2400, ending at 8192; one bucket more ends at 8196. 0x40000000 GNU buckets take 2^32 bytes,
  // and 2^20 bloom words take 8 MiB. The bloom count must be a nonzero power of two. Neither hash
  // table at all is allowed.
  expect_cases({
      {"table wild", [](Module& m) { m.value(DT_HASH) = FAR; }, false},
      {"chains past the mapped pages", [](Module& m) { m.hash[1] = 0x10000000; }, false},
      {"buckets to the end of the mapped pages",
       [](Module& m) { m.hash[0] = (2 * MODULE_SIZE - HASH) / 4 - 3; }, true},
      {"buckets one past the mapped pages",
       [](Module& m) { m.hash[0] = (2 * MODULE_SIZE - HASH) / 4 - 2; }, false},
      {"header in the zeroed memory", [](Module& m) { m.value(DT_HASH) = MODULE_SIZE; }, false},
      {"GNU table wild", [](Module& m) { m.value(DT_GNU_HASH) = FAR; }, false},
      {"GNU table in the zeroed memory", [](Module& m) { m.value(DT_GNU_HASH) = MODULE_SIZE; }, false},
      {"GNU buckets past the mapped pages", [](Module& m) { m.gnu_hash[0] = 0x40000000; }, false},
      {"GNU bloom words past the mapped pages", [](Module& m) { m.gnu_hash[2] = 1 << 20; }, false},
      {"GNU bloom words not a power of two", [](Module& m) { m.gnu_hash[2] = 3; }, false},
      {"GNU bloom words none", [](Module& m) { m.gnu_hash[2] = 0; }, false},
      {"GNU bloom words four", [](Module& m) { m.gnu_hash[2] = 4; }, true},
      // Buckets are taken modulo their count.
      {"no buckets", [](Module& m) { m.hash[0] = 0; }, false},
      {"no GNU buckets", [](Module& m) { m.gnu_hash[0] = 0; }, false},
      // Mapped to the file's end: a header of 16 bytes, two bloom words of 8 and one bucket of 4
      // end at the mapped end when placed 36 bytes before it.
      {"two GNU bloom words ending at the mapped end",
       [](Module& m) { end_mapped_at_the_file(m); place_gnu_hash(m, MODULE_SIZE - 36, 2); }, true},
      {"two GNU bloom words ending 4 bytes past it",
       [](Module& m) { end_mapped_at_the_file(m); place_gnu_hash(m, MODULE_SIZE - 32, 2); }, false},
      {"neither table", [](Module& m) { m.remove(DT_HASH); m.remove(DT_GNU_HASH); }, true},
  });
}

// A second loadable segment of one page at `address`, read-only; none of the module's tables is
// in it.
void add_read_only_page(Module& m, uint64_t address) {
  // add_segment leaves it readable only; memory 4096, no file bytes.
  m.add_segment(PT_LOAD, address, 0, 4096);
  m.segments.back().p_align = 4096;
}

// Well past the first segment's pages, which end at 8192, so the page shares none with it.
constexpr uint64_t READ_ONLY = 0x10000;
// The end of the first segment's memory: 2 × 4096.
constexpr uint64_t MAPPED_END = 2 * MODULE_SIZE;

// The loader writes relocations without asking whether the memory is writable, and faults where
// it is not: only a writable loadable segment takes them, unless the module says its code has
// relocations (then the loader makes every segment writable while it relocates).
TEST(ModuleLayout, RelocationsWriteOnlyWritableMemory) {
  // The checked write ranges are those of the relocation types used, and the writable pages are
  // those of the last segment mapping each page.
  expect_cases({
      {"into a read-only segment",
       [](Module& m) { add_read_only_page(m, READ_ONLY); m.relocation.r_offset = READ_ONLY; }, false},
      {"jump slot into a read-only segment",
       [](Module& m) { add_read_only_page(m, READ_ONLY); m.plt_relocation.r_offset = READ_ONLY + 8; },
       false},
      {"into a read-only segment of a module with text relocations",
       [](Module& m) {
         add_read_only_page(m, READ_ONLY);
         m.relocation.r_offset = READ_ONLY;
         // DT_TEXTREL's presence alone counts; its value is 0.
         m.add(DT_TEXTREL, 0);
       },
       true},
      {"into a read-only segment of a module whose flags say it has text relocations",
       [](Module& m) {
         add_read_only_page(m, READ_ONLY);
         m.relocation.r_offset = READ_ONLY;
         // DF_TEXTREL in DT_FLAGS counts the same as DT_TEXTREL; DF_BIND_NOW alone, two cases
         // down, does not.
         m.add(DT_FLAGS, DF_TEXTREL | DF_BIND_NOW);
       },
       true},
      {"into a read-only segment of a module with other flags",
       [](Module& m) {
         add_read_only_page(m, READ_ONLY);
         m.relocation.r_offset = READ_ONLY;
         m.add(DT_FLAGS, DF_BIND_NOW);
       },
       false},
      {"text relocations still inside the mapped pages",
       [](Module& m) { m.add(DT_TEXTREL, 0); m.relocation.r_offset = MAPPED_END; }, false},
      {"the only segment read-only",
       [](Module& m) { m.load().p_flags = PF_R; m.dynamic_segment().p_flags = PF_R; }, false},
      {"the only segment read-only, without relocations",
       [](Module& m) {
         // The dynamic segment is read-only too; compare the last case of
         // RelocationsLeaveWhatTheLoaderReads, where only the loadable segment is.
         m.load().p_flags = PF_R;
         m.dynamic_segment().p_flags = PF_R;
         m.remove_relocations();
       },
       true},
      // The segment ends at 6000, in its second page.
      {"at the writable segment's last word",
       [](Module& m) { m.load().p_memsz = 6000; m.relocation.r_offset = 5992; }, true},
      {"past the writable segment's end, in its last page",
       [](Module& m) { m.load().p_memsz = 6000; m.relocation.r_offset = 6000; }, false},
      {"across the writable segment's end",
       [](Module& m) { m.load().p_memsz = 6000; m.relocation.r_offset = 5996; }, false},
      // A segment mapped after the writable one takes the page they share.
      {"in a page that a later read-only segment maps",
       [](Module& m) { m.load().p_memsz = 6000; add_read_only_page(m, 6000); }, false},
      {"before the page that a later read-only segment maps",
       [](Module& m) {
         // The read-only page at 6000 maps 4096 to 8192 after the writable segment, so both
         // relocations move below 4096.
         m.load().p_memsz = 6000;
         add_read_only_page(m, 6000);
         m.relocation.r_offset = 4088;
         m.plt_relocation.r_offset = 4080;
       },
       true},
      {"in a page that a later writable segment maps",
       [](Module& m) {
         m.load().p_memsz = 6000;
         add_read_only_page(m, 6000);
         // The later segment's write permission decides the shared page.
         m.segments.back().p_flags = PF_R | PF_W;
       },
       true},
      {"in a page that an earlier read-only segment shares",
       [](Module& m) {
         // The read-only page ends at 8292, and the writable segment mapped after it takes the
         // page from 8192; the write at 8292 lands there.
         add_read_only_page(m, MAPPED_END);
         m.segments.back().p_memsz = 100;
         m.add_segment(PT_LOAD, MAPPED_END + 100, 0, 100);
         m.segments.back().p_flags = PF_R | PF_W;
         m.relocation.r_offset = MAPPED_END + 100;
       },
       true},
  });
}

// Relocations are what the loader writes while it still reads the dynamic section, the
// relocation and string tables and the program headers: none may write over them.
TEST(ModuleLayout, RelocationsLeaveWhatTheLoaderReads) {
  // Worked bounds: the dynamic section spans 1024 to 1280, the relocation table 3072 to 3096, the
  // jump slots 3096 to 3120 and the program headers start at 64.
  expect_cases({
      {"into the dynamic section", [](Module& m) { m.relocation.r_offset = DYNAMIC + 8; }, false},
      {"just before the dynamic section", [](Module& m) { m.relocation.r_offset = DYNAMIC - 8; }, true},
      {"just after the dynamic section",
       [](Module& m) { m.relocation.r_offset = DYNAMIC + (m.dynamic.size() + 1) * sizeof(Elf64_Dyn); },
       true},
      {"over the dynamic section's last byte",
       [](Module& m) {
         // A write from 1279 covers the null entry's last byte.
         m.relocation.r_offset = DYNAMIC + (m.dynamic.size() + 1) * sizeof(Elf64_Dyn) - 1;
       },
       false},
      {"into the relocation table", [](Module& m) { m.plt_relocation.r_offset = RELOCATIONS + 16; }, false},
      {"into the jump slots", [](Module& m) { m.relocation.r_offset = PLT_RELOCATIONS; }, false},
      {"into the string table", [](Module& m) { m.relocation.r_offset = STRINGS + 8; }, false},
      {"into the program headers, where a segment says they are",
       [](Module& m) {
         // The PT_PHDR is added first, so the three headers span 64 to 232.
         m.add_segment(PT_PHDR, sizeof(Elf64_Ehdr), 0, 0);
         m.relocation.r_offset = sizeof(Elf64_Ehdr) + 8;
       },
       false},
      // Where no segment says, the loader reads them back from the pages of the first loadable
      // segment whose file bytes hold them: here, the writable one.
      {"into the program headers, in the loadable segment's pages",
       [](Module& m) { m.relocation.r_offset = sizeof(Elf64_Ehdr) + 8; }, false},
      {"just after the program headers",
       [](Module& m) {
         // Past all headers, whatever their count.
         m.relocation.r_offset = sizeof(Elf64_Ehdr) + m.segments.size() * sizeof(Elf64_Phdr);
       },
       true},
      {"a program header segment where they are",
       [](Module& m) { m.add_segment(PT_PHDR, sizeof(Elf64_Ehdr), 0, 0); }, true},
      {"a program header segment elsewhere", [](Module& m) { m.add_segment(PT_PHDR, 256, 0, 0); }, false},
      {"a program header segment unmapped", [](Module& m) { m.add_segment(PT_PHDR, FAR, 0, 0); }, false},
      // The loader adds the load address to the dynamic section's entries in place only when
      // its segment says it is writable.
      {"a writable dynamic section in a read-only segment",
       [](Module& m) { m.load().p_flags = PF_R; m.remove_relocations(); }, false},
  });
}

// Each type writes its own number of bytes; the first DT_RELACOUNT relocations are applied as
// relative ones without looking, and the loader asserts they are; a thread-local relocation
// without a symbol takes the module's own block.
TEST(ModuleLayout, RelocationsOfEachType) {
  // Places the relocation so its write of `bytes` ends exactly at 8192; symbol 0 makes one with no
  // symbol.
  const auto at_end = [](uint32_t type, uint64_t bytes, uint32_t symbol = 1) {
    return [=](Module& m) {
      m.relocation = {MAPPED_END - bytes, ELF64_R_INFO(symbol, type), 0};
    };
  };
  // One byte further than at_end, so the write crosses 8192 by one.
  const auto past_end = [](uint32_t type, uint64_t bytes) {
    return [=](Module& m) { m.relocation = {MAPPED_END - bytes + 1, ELF64_R_INFO(1, type), 0}; };
  };
  expect_cases({
      {"64 at the last word", at_end(R_X86_64_64, 8), true},
      {"64 one past", past_end(R_X86_64_64, 8), false},
      {"global data at the last word", at_end(R_X86_64_GLOB_DAT, 8), true},
      {"indirect at the last word", at_end(R_X86_64_IRELATIVE, 8, 0), true},
      {"32 at the last 4 bytes", at_end(R_X86_64_32, 4), true},
      {"32 one past", past_end(R_X86_64_32, 4), false},
      {"relative to the code at the last 4 bytes", at_end(R_X86_64_PC32, 4), true},
      {"64 at the last 4 bytes", at_end(R_X86_64_64, 4), false},
      {"descriptor at the last 16 bytes", at_end(R_X86_64_TLSDESC, 16), true},
      {"descriptor at the last word", at_end(R_X86_64_TLSDESC, 8), false},
      {"copy", at_end(R_X86_64_COPY, 8), false},
      {"a type the loader does not apply", at_end(R_X86_64_GOTPCRELX, 8), false},
      {"thread offset against a symbol", at_end(R_X86_64_TPOFF64, 8), true},
      {"thread offset without a symbol", at_end(R_X86_64_TPOFF64, 8, 0), false},
      {"thread module without a symbol", at_end(R_X86_64_DTPMOD64, 8, 0), false},
      {"thread-relative offset without a symbol", at_end(R_X86_64_DTPOFF64, 8, 0), false},
      {"descriptor without a symbol", at_end(R_X86_64_TLSDESC, 16, 0), false},
      {"thread offset without a symbol, in a module with thread-local storage",
       [](Module& m) {
         // With a PT_TLS segment, a thread offset with no symbol takes the module's own block and
         // passes.
         m.relocation = {4096, ELF64_R_INFO(0, R_X86_64_TPOFF64), 0};
         m.add_segment(PT_TLS, 3500, 16, 16);
       },
       true},
      {"one relative relocation counted", [](Module& m) { m.add(DT_RELACOUNT, 1); }, true},
      {"a counted one of another type",
       [](Module& m) {
         m.add(DT_RELACOUNT, 1);
         // Counted as relative, yet of another type.
         m.relocation.r_info = ELF64_R_INFO(0, R_X86_64_64);
       },
       false},
      {"one of another type, none counted",
       [](Module& m) {
         m.add(DT_RELACOUNT, 0);
         // A count of 0 leaves the R_X86_64_64 relocation to be checked as itself.
         m.relocation.r_info = ELF64_R_INFO(0, R_X86_64_64);
       },
       true},
      {"more counted than there are", [](Module& m) { m.add(DT_RELACOUNT, 2); }, false},
      // The loader reads whole entries up to a table's end.
      {"a table of part of an entry", [](Module& m) { m.value(DT_RELASZ) = 30; }, false},
      {"jump slots of part of an entry", [](Module& m) { m.value(DT_PLTRELSZ) = 20; }, false},
  });
}

// A compact relocation's even entry names a word, and each odd one after it the words of its
// set bits from the second on, over the 63 words that follow: every one named is written.
TEST(ModuleLayout, CompactRelocationsWriteOnlyWritableMemory) {
  // 8184: the word whose 8 bytes end at 8192.
  constexpr uint64_t LAST_WORD = MAPPED_END - 8;
  // After an even word at A, bit i of the next odd entry names A + 8i. {4096, 0b1011} names 4104
  // and 4120. {8176, 0b11} names 8184, and 0b101 names 8192. Bit 63 after 4096 names 4600. After
  // one bitmap the base moves on 504 bytes: from 7680 a second bitmap's bit 1 names 8192. A size
  // of 12 is one and a half entries.
  expect_cases({
      {"a word and a bitmap inside",
       [](Module& m) { m.add_compact({4096, (0b101 << 1) | 1}); }, true},
      {"a word in a read-only segment",
       [](Module& m) { add_read_only_page(m, READ_ONLY); m.add_compact({READ_ONLY}); }, false},
      {"a word in a read-only segment of a module with text relocations",
       [](Module& m) {
         add_read_only_page(m, READ_ONLY);
         m.add_compact({READ_ONLY});
         m.add(DT_TEXTREL, 0);
       },
       true},
      {"the last word", [](Module& m) { m.add_compact({LAST_WORD}); }, true},
      {"past the last word", [](Module& m) { m.add_compact({MAPPED_END}); }, false},
      {"far away", [](Module& m) { m.add_compact({FAR}); }, false},
      {"a bitmap's first bit naming the last word",
       [](Module& m) { m.add_compact({LAST_WORD - 8, 0b11}); }, true},
      {"a bitmap's second bit naming past the last word",
       [](Module& m) { m.add_compact({LAST_WORD - 8, 0b101}); }, false},
      {"a bitmap's last bit naming the 63rd word after",
       [](Module& m) { m.add_compact({4096, (uint64_t{1} << 63) | 1}); }, true},
      {"a second bitmap past the last word",
       [](Module& m) { m.add_compact({MAPPED_END - 64 * 8, 1, 0b11}); }, false},
      {"a second bitmap naming nothing",
       [](Module& m) { m.add_compact({MAPPED_END - 64 * 8, 1, 1}); }, true},
      {"a bitmap before any word", [](Module& m) { m.add_compact({0b11}); }, false},
      {"a word in the dynamic section", [](Module& m) { m.add_compact({DYNAMIC}); }, false},
      {"a word in their own table", [](Module& m) { m.add_compact({COMPACT_RELOCATIONS}); }, false},
      {"a table of part of an entry",
       [](Module& m) { m.add_compact({4096, 4104}); m.value(DT_RELRSZ) = 12; }, false},
  });
}

// A second property segment fails even with the same contents as the first.
TEST(ModuleLayout, OnePropertySegment) {
  expect_cases({
      {"one", [](Module& m) { m.add_segment(PT_GNU_PROPERTY, NOTE, 32, 32); }, true},
      {"two",
       [](Module& m) {
         m.add_segment(PT_GNU_PROPERTY, NOTE, 32, 32);
         m.add_segment(PT_GNU_PROPERTY, NOTE, 32, 32);
       },
       false},
  });
}

// The check's time grows with the module's size: each relocation and segment is found among the
// loadable segments by halving, so a module of the most program headers there can be and many
// relocations takes a few dozen steps for each, where finding each by walking the segments would
// take tens of thousands.
TEST(ModuleLayout, TheCheckTakesStepsInProportionToTheModule) {
  // The bound's factor per header and relocation.
  constexpr uint64_t STEPS_PER_ENTRY = 40;
  const struct {
    unsigned headers;
    uint64_t relocations;
  } cases[] = {{4, 1}, {16, 1000}, {1000, 1000}, {65534, 1}, {65534, 300000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.headers) + " headers, " + std::to_string(c.relocations) +
                 " relocations");
    // The generated module is expected to pass, so the step count covers a full check.
    const std::vector<uint8_t> bytes = module_check::many_segments_module(c.headers, c.relocations);
    uint64_t steps = 0;
    // This overload also reports in steps how many the check took.
    const char* problem = platform::module_layout_problem(bytes.data(), bytes.size(), steps);
    EXPECT_EQ(problem, nullptr) << problem;
    EXPECT_LE(steps, STEPS_PER_ENTRY * (c.headers + c.relocations));
  }
}

}  // namespace
