#include "platform/system/module_layout.h"

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace platform {

namespace {

// The loader maps whole pages of this size; an address in a mapped page is readable.
constexpr std::uint64_t PAGE_SIZE = 4096;
// The end of the user address space on x86-64: a segment past it can never be mapped.
constexpr std::uint64_t ADDRESS_SPACE_END = std::uint64_t{1} << 47;

std::uint64_t page_start(std::uint64_t address) { return address & ~(PAGE_SIZE - 1); }
std::uint64_t page_end(std::uint64_t address) { return page_start(address + PAGE_SIZE - 1); }
std::uint64_t word_end(std::uint64_t offset) { return (offset + 7) & ~std::uint64_t{7}; }

// A range of addresses, [start, end).
struct Range {
  std::uint64_t start;
  std::uint64_t end;

  bool overlaps(std::uint64_t address, std::uint64_t length) const {
    return address < end && start < address + length;
  }
};

// A module's bytes with its loadable segments, which place its addresses. Every loop of the
// check counts its rounds as steps, so that a test can hold its time to the module's size.
class Image {
 public:
  Image(const unsigned char* bytes, std::uint64_t size) : bytes_(bytes), size_(size) {}

  std::uint64_t size() const { return size_; }
  std::uint64_t steps() const { return steps_; }
  void step() const { ++steps_; }

  // A copy of the object at a file offset; within_size(offset, sizeof(T), size()) holds.
  template <typename T>
  T at(std::uint64_t offset) const {
    T value;
    std::memcpy(&value, bytes_ + offset, sizeof(value));
    return value;
  }

  // Takes the next loadable segment; false when it is out of order or overlaps the last.
  bool add_load(const Elf64_Phdr& load) {
    if (!loads_.empty() && load.p_vaddr < loads_.back().p_vaddr + loads_.back().p_memsz) {
      return false;
    }
    loads_.push_back(load);
    return true;
  }

  // Places the pages once every loadable segment is taken. The loader maps the segments in
  // order, each over the pages it shares with the one before, and none for a segment without
  // memory: the mapped pages are those of the segments with memory, and a writable segment's
  // bytes stay writable up to the first page that a later segment that is not writable maps.
  void place_pages() {
    std::uint64_t read_only_from = ADDRESS_SPACE_END;
    for (auto load = loads_.rbegin(); load != loads_.rend(); ++load) {
      step();
      if ((load->p_flags & PF_W) == 0) {
        read_only_from = page_start(load->p_vaddr);
      } else if (load->p_memsz != 0) {
        const std::uint64_t end = std::min(load->p_vaddr + load->p_memsz, read_only_from);
        if (load->p_vaddr < end) join(writable_, {load->p_vaddr, end}, true);
      }
    }
    std::reverse(writable_.begin(), writable_.end());
    for (const Elf64_Phdr& load : loads_) {
      step();
      if (load.p_memsz == 0) continue;
      join(mapped_, {page_start(load.p_vaddr), page_end(load.p_vaddr + load.p_memsz)}, false);
      filed_.push_back(load);
    }
  }

  // True when every byte of [address, address + length) is in a page that the loader maps for
  // a loadable segment; neighbouring segments may share a page.
  bool mapped(std::uint64_t address, std::uint64_t length) const {
    return inside(mapped_, address, length);
  }

  // True when every byte of [address, address + length) is in a writable segment's bytes
  // that no later segment maps over.
  bool writable(std::uint64_t address, std::uint64_t length) const {
    return inside(writable_, address, length);
  }

  // The file offset of [address, address + length) when it lies in the file bytes of one
  // loadable segment, which are within the module's size; false when it does not.
  bool file_offset(std::uint64_t address, std::uint64_t length, std::uint64_t& offset) const {
    const auto after = std::upper_bound(
        filed_.begin(), filed_.end(), address,
        [this](std::uint64_t a, const Elf64_Phdr& load) { return step(), a < load.p_vaddr; });
    if (after == filed_.begin()) return false;
    const Elf64_Phdr& load = *(after - 1);
    const std::uint64_t into = address - load.p_vaddr;
    if (!within_size(into, length, load.p_filesz)) return false;
    offset = load.p_offset + into;
    return true;
  }

  // Where the loader reads back `size` bytes of program headers at file offset `offset` when
  // no segment says where they are: in the first loadable segment whose file pages hold them;
  // none when no segment does (it then reads a copy of its own).
  Range headers_in_pages(std::uint64_t offset, std::uint64_t size) const {
    for (const Elf64_Phdr& load : filed_) {
      step();
      const std::uint64_t first = page_start(load.p_offset);
      const std::uint64_t pages = page_end(load.p_vaddr + load.p_filesz) - page_start(load.p_vaddr);
      if (first <= offset && offset + size <= first + pages) {
        const std::uint64_t address = page_start(load.p_vaddr) + (offset - first);
        return {address, address + size};
      }
    }
    return {0, 0};
  }

 private:
  // Adds a range after (or, backwards, before) the last, joined with it where they meet.
  static void join(std::vector<Range>& ranges, Range range, bool backwards) {
    if (!ranges.empty() && !backwards && range.start <= ranges.back().end) {
      ranges.back().end = std::max(ranges.back().end, range.end);
    } else if (!ranges.empty() && backwards && range.end >= ranges.back().start) {
      ranges.back().start = std::min(ranges.back().start, range.start);
    } else {
      ranges.push_back(range);
    }
  }

  // True when [address, address + length) lies inside one of the ranges, which are ascending
  // and apart.
  bool inside(const std::vector<Range>& ranges, std::uint64_t address, std::uint64_t length) const {
    if (length == 0) return true;
    if (address >= ADDRESS_SPACE_END || length > ADDRESS_SPACE_END - address) return false;
    const auto after = std::upper_bound(
        ranges.begin(), ranges.end(), address,
        [this](std::uint64_t a, const Range& range) { return step(), a < range.start; });
    if (after == ranges.begin()) return false;
    return address + length <= (after - 1)->end;
  }

  const unsigned char* bytes_;
  std::uint64_t size_;
  mutable std::uint64_t steps_ = 0;
  std::vector<Elf64_Phdr> loads_;  // ascending by address, apart
  std::vector<Elf64_Phdr> filed_;  // those with memory
  std::vector<Range> mapped_;      // ascending, apart
  std::vector<Range> writable_;    // ascending, apart
};

// The loader walks the property notes, when they are aligned for it, and reads each to the
// length it declares.
bool property_notes_fit(const Image& image, const Elf64_Phdr& segment) {
  if (segment.p_align != 8) return true;
  std::uint64_t offset = 0;
  if (!image.file_offset(segment.p_vaddr, segment.p_memsz, offset)) return false;
  std::uint64_t at = 0;
  while (at + sizeof(Elf64_Nhdr) < segment.p_memsz) {
    image.step();
    const Elf64_Nhdr note = image.at<Elf64_Nhdr>(offset + at);
    const std::uint64_t description = word_end(at + sizeof(Elf64_Nhdr) + note.n_namesz);
    at = word_end(description + note.n_descsz);
    if (at > segment.p_memsz) return false;
  }
  return true;
}

// What the program headers tell the dynamic section's checks.
struct Segments {
  Elf64_Phdr dynamic{};
  bool thread_local_image = false;
  Range headers{0, 0};  // where the loader reads the program headers back; empty for nowhere
};

// The program header checks.
const char* segments_problem(Image& image, Segments& found) {
  const Elf64_Ehdr header = image.at<Elf64_Ehdr>(0);
  if (header.e_ehsize != sizeof(Elf64_Ehdr) || header.e_phentsize != sizeof(Elf64_Phdr)) {
    return "headers of the wrong size";
  }
  // PN_XNUM would move the count elsewhere; no module of ours has that many.
  if (header.e_phnum == 0 || header.e_phnum >= PN_XNUM) return "no usable program headers";
  const std::uint64_t table_size = std::uint64_t{header.e_phnum} * sizeof(Elf64_Phdr);
  if (!within_size(header.e_phoff, table_size, image.size())) return "program headers beyond its end";
  std::vector<Elf64_Phdr> segments;
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    image.step();
    segments.push_back(image.at<Elf64_Phdr>(header.e_phoff + i * sizeof(Elf64_Phdr)));
  }
  for (const Elf64_Phdr& segment : segments) {
    image.step();
    if (!within_size(segment.p_offset, segment.p_filesz, image.size())) {
      return "a segment beyond its end";
    }
    if (segment.p_type != PT_LOAD) continue;
    // The loader maps the file bytes as far as they go and reserves memory only to p_memsz:
    // more file bytes than memory would be mapped over whatever follows.
    if (segment.p_filesz > segment.p_memsz) return "a loadable segment with more bytes than memory";
    if (!within_size(segment.p_vaddr, segment.p_memsz, ADDRESS_SPACE_END)) {
      return "a loadable segment outside the address space";
    }
    // It reserves from the first segment's address to the last one's end and maps the others
    // into that range at fixed addresses.
    if (!image.add_load(segment)) return "loadable segments out of order";
  }
  image.place_pages();

  int dynamic_count = 0;
  int property_count = 0;
  for (const Elf64_Phdr& segment : segments) {
    image.step();
    switch (segment.p_type) {
      case PT_DYNAMIC:
        // The loader adds the load address to the dynamic section's addresses in place when
        // its segment says it is writable.
        if ((segment.p_flags & PF_W) != 0 && !image.writable(segment.p_vaddr, segment.p_memsz)) {
          return "a writable dynamic section outside writable memory";
        }
        found.dynamic = segment;
        ++dynamic_count;
        break;
      case PT_GNU_PROPERTY:
        // The linker writes one; the loader walks all the notes again for each.
        if (++property_count > 1) return "more than one property segment";
        if (!image.mapped(segment.p_vaddr, segment.p_memsz) || !property_notes_fit(image, segment)) {
          return "property notes outside the loaded bytes";
        }
        break;
      case PT_PHDR: {
        // The loader reads the program headers back from here for as long as the module stays.
        std::uint64_t offset = 0;
        if (!image.file_offset(segment.p_vaddr, table_size, offset) || offset != header.e_phoff) {
          return "a program header segment that does not hold them";
        }
        found.headers = {segment.p_vaddr, segment.p_vaddr + table_size};
        break;
      }
      case PT_GNU_RELRO:
      case PT_NOTE:
        if (!image.mapped(segment.p_vaddr, segment.p_memsz)) {
          return "a segment outside the loaded memory";
        }
        break;
      case PT_TLS:
        // Only the initial image is copied from the module; the rest of a block is zeroed.
        if (segment.p_filesz > segment.p_memsz || !image.mapped(segment.p_vaddr, segment.p_filesz)) {
          return "the thread-local image outside the loaded memory";
        }
        found.thread_local_image = true;
        break;
      default:
        break;
    }
  }
  if (dynamic_count != 1) return "not one dynamic section";
  if (found.headers.start == found.headers.end) {
    found.headers = image.headers_in_pages(header.e_phoff, table_size);
  }
  return nullptr;
}

// The dynamic section's entries, the last of each tag (as the loader takes them), and the
// string offsets of the names it reads.
struct Dynamic {
  std::map<Elf64_Sxword, Elf64_Xword> values;
  std::vector<Elf64_Xword> names;

  bool has(Elf64_Sxword tag) const { return values.count(tag) != 0; }
  Elf64_Xword operator[](Elf64_Sxword tag) const {
    const auto found = values.find(tag);
    return found != values.end() ? found->second : 0;
  }
};

bool is_name_tag(Elf64_Sxword tag) {
  switch (tag) {
    case DT_NEEDED:
    case DT_SONAME:
    case DT_RPATH:
    case DT_RUNPATH:
    case DT_AUXILIARY:
    case DT_FILTER:
      return true;
    default:
      return false;
  }
}

// The tags of the entries looked at below: the standard ones, the hash and version tables and
// the count of relative relocations. The loader ignores tags it does not know, and so does the
// check.
bool is_checked_tag(Elf64_Sxword tag) {
  return (tag >= 0 && tag < DT_NUM) || tag == DT_GNU_HASH || tag == DT_VERSYM ||
         tag == DT_VERDEF || tag == DT_VERNEED || tag == DT_RELACOUNT;
}

// The section is read from the file bytes at its address, where the loader reads it, and must
// end with a null entry within its segment: the loader reads on to one.
const char* read_dynamic(const Image& image, const Elf64_Phdr& segment, Dynamic& dynamic) {
  std::uint64_t offset = 0;
  if (!image.file_offset(segment.p_vaddr, segment.p_memsz, offset)) {
    return "the dynamic section outside the loaded bytes";
  }
  for (std::uint64_t i = 0; i < segment.p_memsz / sizeof(Elf64_Dyn); ++i) {
    image.step();
    const Elf64_Dyn entry = image.at<Elf64_Dyn>(offset + i * sizeof(Elf64_Dyn));
    if (entry.d_tag == DT_NULL) return nullptr;
    if (is_checked_tag(entry.d_tag)) dynamic.values[entry.d_tag] = entry.d_un.d_val;
    if (is_name_tag(entry.d_tag)) dynamic.names.push_back(entry.d_un.d_val);
  }
  return "a dynamic section without its end";
}

// A table that the dynamic section places: its address, and the entry giving its size or, for
// one whose size is not declared, the least the loader reads at the address.
struct Table {
  Elf64_Sxword address;
  Elf64_Sxword size;  // DT_NULL: the size is `least`
  std::uint64_t least;
};

constexpr Table TABLES[] = {
    {DT_PLTGOT, DT_NULL, sizeof(Elf64_Addr)},
    {DT_HASH, DT_NULL, 2 * sizeof(Elf64_Word)},
    {DT_GNU_HASH, DT_NULL, 4 * sizeof(Elf64_Word)},
    {DT_STRTAB, DT_STRSZ, 0},
    {DT_SYMTAB, DT_NULL, sizeof(Elf64_Sym)},
    {DT_RELA, DT_RELASZ, 0},
    {DT_JMPREL, DT_PLTRELSZ, 0},
    {DT_RELR, DT_RELRSZ, 0},
    {DT_INIT, DT_NULL, 1},
    {DT_FINI, DT_NULL, 1},
    {DT_INIT_ARRAY, DT_INIT_ARRAYSZ, 0},
    {DT_FINI_ARRAY, DT_FINI_ARRAYSZ, 0},
    {DT_PREINIT_ARRAY, DT_PREINIT_ARRAYSZ, 0},
    {DT_VERSYM, DT_NULL, sizeof(Elf64_Half)},
    {DT_VERDEF, DT_NULL, sizeof(Elf64_Verdef)},
    {DT_VERNEED, DT_NULL, sizeof(Elf64_Verneed)},
};

// The bytes the loader writes for a relocation of the type; 0 for a type it does not apply
// (R_X86_64_COPY among them: it copies as many bytes as a symbol declares, and no module of ours
// has one).
std::uint64_t relocation_bytes(std::uint32_t type) {
  switch (type) {
    case R_X86_64_64:
    case R_X86_64_GLOB_DAT:
    case R_X86_64_JUMP_SLOT:
    case R_X86_64_RELATIVE:
    case R_X86_64_RELATIVE64:
    case R_X86_64_IRELATIVE:
    case R_X86_64_SIZE64:
    case R_X86_64_DTPMOD64:
    case R_X86_64_DTPOFF64:
    case R_X86_64_TPOFF64:
      return 8;
    case R_X86_64_32:
    case R_X86_64_PC32:
    case R_X86_64_SIZE32:
      return 4;
    case R_X86_64_TLSDESC:  // the descriptor's function and its argument
      return 16;
    default:
      return 0;
  }
}

bool is_thread_local_type(std::uint32_t type) {
  return type == R_X86_64_DTPMOD64 || type == R_X86_64_DTPOFF64 || type == R_X86_64_TPOFF64 ||
         type == R_X86_64_TLSDESC;
}

// Where relocations may write: the writable memory (every mapped page, while the loader
// relocates a module that says its code has relocations), apart from what the loader reads
// while it relocates or afterwards: the dynamic section, the relocation and string tables and
// the program headers.
class Targets {
 public:
  Targets(const Image& image, const Segments& segments, const Dynamic& dynamic)
      : image_(image),
        text_relocations_(dynamic.has(DT_TEXTREL) || (dynamic[DT_FLAGS] & DF_TEXTREL) != 0) {
    kept_.push_back({segments.dynamic.p_vaddr, segments.dynamic.p_vaddr + segments.dynamic.p_memsz});
    kept_.push_back(segments.headers);
    for (const auto& [address, size] : {std::pair{DT_RELA, DT_RELASZ}, std::pair{DT_JMPREL, DT_PLTRELSZ},
                                        std::pair{DT_RELR, DT_RELRSZ}, std::pair{DT_STRTAB, DT_STRSZ}}) {
      if (dynamic.has(address)) kept_.push_back({dynamic[address], dynamic[address] + dynamic[size]});
    }
  }

  const char* problem(std::uint64_t address, std::uint64_t length) const {
    if (text_relocations_ ? !image_.mapped(address, length) : !image_.writable(address, length)) {
      return "a relocation outside writable memory";
    }
    for (const Range& kept : kept_) {
      if (kept.overlaps(address, length)) return "a relocation writing what the loader reads";
    }
    return nullptr;
  }

 private:
  const Image& image_;
  bool text_relocations_;
  std::vector<Range> kept_;  // the tables' sizes are checked against the mapped pages first
};

// Every relocation of a table writes the bytes of its type where relocations may write; a
// thread-local one without a symbol takes the module's own block, so the module needs one. The
// loader applies the first `relative` relocations as relative ones, without reading their types
// first, and asserts that they are.
const char* relocations_problem(const Image& image, const Dynamic& dynamic, const Targets& targets,
                                bool thread_local_image, Elf64_Sxword address, Elf64_Sxword size,
                                std::uint64_t relative) {
  if (!dynamic.has(address)) return nullptr;
  std::uint64_t offset = 0;
  if (!image.file_offset(dynamic[address], dynamic[size], offset)) {
    return "relocations outside the loaded bytes";
  }
  // The loader relocates whole entries up to the table's end: a part of one would be read
  // past it.
  if (dynamic[size] % sizeof(Elf64_Rela) != 0) return "relocations of the wrong size";
  const std::uint64_t count = dynamic[size] / sizeof(Elf64_Rela);
  if (relative > count) return "more relative relocations than relocations";
  for (std::uint64_t i = 0; i < count; ++i) {
    image.step();
    const Elf64_Rela relocation = image.at<Elf64_Rela>(offset + i * sizeof(Elf64_Rela));
    const std::uint32_t type = ELF64_R_TYPE(relocation.r_info);
    if (i < relative && type != R_X86_64_RELATIVE) return "a counted relative relocation of another type";
    if (type == R_X86_64_NONE) continue;
    const std::uint64_t bytes = relocation_bytes(type);
    if (bytes == 0) return "a relocation of a type the loader does not apply";
    if (is_thread_local_type(type) && ELF64_R_SYM(relocation.r_info) == 0 && !thread_local_image) {
      return "a thread-local relocation in a module without thread-local storage";
    }
    if (const char* problem = targets.problem(relocation.r_offset, bytes)) return problem;
  }
  return nullptr;
}

// Compact relative relocations: an even entry is the address of a word, and the odd ones after
// it are bitmaps, whose bits from the second on name the 63 words that follow the last named.
const char* compact_relocations_problem(const Image& image, const Dynamic& dynamic,
                                        const Targets& targets) {
  if (!dynamic.has(DT_RELR)) return nullptr;
  std::uint64_t offset = 0;
  if (!image.file_offset(dynamic[DT_RELR], dynamic[DT_RELRSZ], offset)) {
    return "relocations outside the loaded bytes";
  }
  if (dynamic[DT_RELRSZ] % sizeof(Elf64_Relr) != 0) return "relocations of the wrong size";
  constexpr std::uint64_t WORD = sizeof(Elf64_Addr);
  constexpr std::uint64_t BITMAP_WORDS = 8 * sizeof(Elf64_Relr) - 1;
  bool placed = false;
  // The first word a bitmap names: an address checked below the address space's end, and 504
  // bytes on for each bitmap since, which the table's bytes count; far from wrapping.
  std::uint64_t next = 0;
  for (std::uint64_t i = 0; i < dynamic[DT_RELRSZ] / sizeof(Elf64_Relr); ++i) {
    image.step();
    const Elf64_Relr entry = image.at<Elf64_Relr>(offset + i * sizeof(Elf64_Relr));
    if ((entry & 1) == 0) {
      if (const char* problem = targets.problem(entry, WORD)) return problem;
      placed = true;
      next = entry + WORD;
      continue;
    }
    if (!placed) return "a relocation bitmap before its address";
    for (std::uint64_t bit = 1; bit <= BITMAP_WORDS; ++bit) {
      if (((entry >> bit) & 1) == 0) continue;
      image.step();
      if (const char* problem = targets.problem(next + (bit - 1) * WORD, WORD)) return problem;
    }
    next += BITMAP_WORDS * WORD;
  }
  return nullptr;
}

// The hash tables' headers size their bucket arrays, which the loader indexes by a hash modulo
// the bucket count.
const char* hash_problem(const Image& image, const Dynamic& dynamic) {
  std::uint64_t offset = 0;
  if (dynamic.has(DT_HASH)) {
    if (!image.file_offset(dynamic[DT_HASH], 2 * sizeof(Elf64_Word), offset)) {
      return "a hash table outside the loaded bytes";
    }
    const std::uint64_t buckets = image.at<Elf64_Word>(offset);
    const std::uint64_t chains = image.at<Elf64_Word>(offset + sizeof(Elf64_Word));
    if (buckets == 0) return "a hash table of the wrong shape";
    if (!image.mapped(dynamic[DT_HASH], (2 + buckets + chains) * sizeof(Elf64_Word))) {
      return "a hash table outside the loaded memory";
    }
  }
  if (dynamic.has(DT_GNU_HASH)) {
    if (!image.file_offset(dynamic[DT_GNU_HASH], 4 * sizeof(Elf64_Word), offset)) {
      return "a hash table outside the loaded bytes";
    }
    const std::uint64_t buckets = image.at<Elf64_Word>(offset);
    const std::uint64_t bloom_words = image.at<Elf64_Word>(offset + 2 * sizeof(Elf64_Word));
    // The loader masks bloom indices with the count less one.
    if (buckets == 0 || bloom_words == 0 || (bloom_words & (bloom_words - 1)) != 0) {
      return "a hash table of the wrong shape";
    }
    const std::uint64_t length =
        4 * sizeof(Elf64_Word) + bloom_words * sizeof(Elf64_Addr) + buckets * sizeof(Elf64_Word);
    if (!image.mapped(dynamic[DT_GNU_HASH], length)) return "a hash table outside the loaded memory";
  }
  return nullptr;
}

const char* dynamic_problem(const Image& image, const Segments& segments) {
  Dynamic dynamic;
  if (const char* problem = read_dynamic(image, segments.dynamic, dynamic)) return problem;
  if (!dynamic.has(DT_STRTAB) || !dynamic.has(DT_STRSZ) || !dynamic.has(DT_SYMTAB)) {
    return "no string or symbol table";
  }
  for (const Table& table : TABLES) {
    if (!dynamic.has(table.address)) continue;
    if (table.size != DT_NULL && !dynamic.has(table.size)) return "a table without its size";
    const std::uint64_t length = table.size != DT_NULL ? dynamic[table.size] : table.least;
    if (!image.mapped(dynamic[table.address], length)) return "a table outside the loaded memory";
  }
  // The loader asserts these, and reads the sizes of the tables it relocates through.
  if (dynamic.has(DT_RELA) && dynamic[DT_RELAENT] != sizeof(Elf64_Rela)) {
    return "relocations of the wrong size";
  }
  if (dynamic.has(DT_RELR) && dynamic[DT_RELRENT] != sizeof(Elf64_Relr)) {
    return "relocations of the wrong size";
  }
  if ((dynamic.has(DT_JMPREL) || dynamic.has(DT_PLTREL)) &&
      (!dynamic.has(DT_JMPREL) || !dynamic.has(DT_PLTRELSZ) || dynamic[DT_PLTREL] != DT_RELA)) {
    return "procedure linkage relocations incomplete";
  }
  std::uint64_t strings = 0;
  const std::uint64_t string_size = dynamic[DT_STRSZ];
  if (string_size == 0 || !image.file_offset(dynamic[DT_STRTAB], string_size, strings) ||
      image.at<char>(strings + string_size - 1) != '\0') {
    return "a string table outside the loaded bytes or without its end";
  }
  for (const Elf64_Xword name : dynamic.names) {
    image.step();
    if (name >= string_size) return "a name past the string table";
  }
  const Targets targets(image, segments, dynamic);
  const bool tls = segments.thread_local_image;
  if (const char* problem = relocations_problem(image, dynamic, targets, tls, DT_RELA, DT_RELASZ,
                                                 dynamic[DT_RELACOUNT])) {
    return problem;
  }
  if (const char* problem =
          relocations_problem(image, dynamic, targets, tls, DT_JMPREL, DT_PLTRELSZ, 0)) {
    return problem;
  }
  if (const char* problem = compact_relocations_problem(image, dynamic, targets)) return problem;
  return hash_problem(image, dynamic);
}

const char* layout_problem(Image& image) {
  if (image.size() < sizeof(Elf64_Ehdr)) return "too short for an ELF header";
  if (!is_x86_64_shared_object(image.at<Elf64_Ehdr>(0))) return "not a 64-bit x86-64 shared object";
  Segments segments;
  if (const char* problem = segments_problem(image, segments)) return problem;
  return dynamic_problem(image, segments);
}

}  // namespace

bool is_x86_64_shared_object(const Elf64_Ehdr& header) {
  return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
         header.e_ident[EI_CLASS] == ELFCLASS64 && header.e_ident[EI_DATA] == ELFDATA2LSB &&
         header.e_ident[EI_VERSION] == EV_CURRENT && header.e_type == ET_DYN &&
         header.e_machine == EM_X86_64;
}

const char* module_layout_problem(const void* bytes, std::size_t size) {
  std::uint64_t steps = 0;
  return module_layout_problem(bytes, size, steps);
}

const char* module_layout_problem(const void* bytes, std::size_t size, std::uint64_t& steps) {
  steps = 0;
  if (bytes == nullptr) return "no bytes";
  Image image(static_cast<const unsigned char*>(bytes), size);
  const char* problem = layout_problem(image);
  steps = image.steps();
  return problem;
}

}  // namespace platform
