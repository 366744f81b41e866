#include "platform/system/module_layout.h"

#include <elf.h>

#include <cstring>
#include <map>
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

// A module's bytes with its loadable segments, which place its addresses.
class Image {
 public:
  Image(const unsigned char* bytes, std::uint64_t size) : bytes_(bytes), size_(size) {}

  std::uint64_t size() const { return size_; }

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

  // True when every byte of [address, address + length) is in a page that the loader maps for
  // a loadable segment; neighbouring segments may share a page.
  bool mapped(std::uint64_t address, std::uint64_t length) const {
    if (length == 0) return true;
    if (address >= ADDRESS_SPACE_END || length > ADDRESS_SPACE_END - address) return false;
    const std::uint64_t end = address + length;
    for (const Elf64_Phdr& load : loads_) {
      if (load.p_memsz == 0) continue;  // the loader maps nothing for it
      const std::uint64_t first = page_start(load.p_vaddr);
      const std::uint64_t last = page_end(load.p_vaddr + load.p_memsz);
      if (address >= first && address < last) address = last;
      if (address >= end) return true;
    }
    return false;
  }

  // The file offset of [address, address + length) when it lies in the file bytes of one
  // loadable segment, which are within the module's size; false when it does not.
  bool file_offset(std::uint64_t address, std::uint64_t length, std::uint64_t& offset) const {
    for (const Elf64_Phdr& load : loads_) {
      if (address < load.p_vaddr) continue;
      const std::uint64_t into = address - load.p_vaddr;
      if (!within_size(into, length, load.p_filesz)) continue;
      offset = load.p_offset + into;
      return true;
    }
    return false;
  }

 private:
  const unsigned char* bytes_;
  std::uint64_t size_;
  std::vector<Elf64_Phdr> loads_;  // ascending by address, apart
};

// The loader walks the property notes, when they are aligned for it, and reads each to the
// length it declares.
bool property_notes_fit(const Image& image, const Elf64_Phdr& segment) {
  if (segment.p_align != 8) return true;
  std::uint64_t offset = 0;
  if (!image.file_offset(segment.p_vaddr, segment.p_memsz, offset)) return false;
  std::uint64_t at = 0;
  while (at + sizeof(Elf64_Nhdr) < segment.p_memsz) {
    const Elf64_Nhdr note = image.at<Elf64_Nhdr>(offset + at);
    const std::uint64_t description = word_end(at + sizeof(Elf64_Nhdr) + note.n_namesz);
    at = word_end(description + note.n_descsz);
    if (at > segment.p_memsz) return false;
  }
  return true;
}

// The program header checks; `dynamic` receives the one dynamic segment.
const char* segments_problem(Image& image, Elf64_Phdr& dynamic) {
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
    segments.push_back(image.at<Elf64_Phdr>(header.e_phoff + i * sizeof(Elf64_Phdr)));
  }
  for (const Elf64_Phdr& segment : segments) {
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

  int dynamic_count = 0;
  for (const Elf64_Phdr& segment : segments) {
    switch (segment.p_type) {
      case PT_DYNAMIC:
        dynamic = segment;
        ++dynamic_count;
        break;
      case PT_GNU_PROPERTY:
        if (!image.mapped(segment.p_vaddr, segment.p_memsz) || !property_notes_fit(image, segment)) {
          return "property notes outside the loaded bytes";
        }
        break;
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
        break;
      default:
        break;
    }
  }
  if (dynamic_count != 1) return "not one dynamic section";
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

// The tags of the entries looked at below: the standard ones, and the hash and version tables.
// The loader ignores tags it does not know, and so does the check.
bool is_checked_tag(Elf64_Sxword tag) {
  return (tag >= 0 && tag < DT_NUM) || tag == DT_GNU_HASH || tag == DT_VERSYM ||
         tag == DT_VERDEF || tag == DT_VERNEED;
}

// The section is read from the file bytes at its address, where the loader reads it, and must
// end with a null entry within its segment: the loader reads on to one.
const char* read_dynamic(const Image& image, const Elf64_Phdr& segment, Dynamic& dynamic) {
  std::uint64_t offset = 0;
  if (!image.file_offset(segment.p_vaddr, segment.p_memsz, offset)) {
    return "the dynamic section outside the loaded bytes";
  }
  for (std::uint64_t i = 0; i < segment.p_memsz / sizeof(Elf64_Dyn); ++i) {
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

// Every relocation of a table writes inside the mapped pages.
const char* relocations_problem(const Image& image, const Dynamic& dynamic, Elf64_Sxword address,
                                Elf64_Sxword size) {
  if (!dynamic.has(address)) return nullptr;
  std::uint64_t offset = 0;
  if (!image.file_offset(dynamic[address], dynamic[size], offset)) {
    return "relocations outside the loaded bytes";
  }
  for (std::uint64_t i = 0; i < dynamic[size] / sizeof(Elf64_Rela); ++i) {
    const Elf64_Rela relocation = image.at<Elf64_Rela>(offset + i * sizeof(Elf64_Rela));
    if (ELF64_R_TYPE(relocation.r_info) == R_X86_64_NONE) continue;
    if (!image.mapped(relocation.r_offset, sizeof(Elf64_Addr))) {
      return "a relocation outside the loaded memory";
    }
  }
  return nullptr;
}

// The hash tables' headers size their bucket arrays, which the loader indexes.
const char* hash_problem(const Image& image, const Dynamic& dynamic) {
  std::uint64_t offset = 0;
  if (dynamic.has(DT_HASH)) {
    if (!image.file_offset(dynamic[DT_HASH], 2 * sizeof(Elf64_Word), offset)) {
      return "a hash table outside the loaded bytes";
    }
    const std::uint64_t buckets = image.at<Elf64_Word>(offset);
    const std::uint64_t chains = image.at<Elf64_Word>(offset + sizeof(Elf64_Word));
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
    if (bloom_words == 0 || (bloom_words & (bloom_words - 1)) != 0) {
      return "a hash table of the wrong shape";
    }
    const std::uint64_t length =
        4 * sizeof(Elf64_Word) + bloom_words * sizeof(Elf64_Addr) + buckets * sizeof(Elf64_Word);
    if (!image.mapped(dynamic[DT_GNU_HASH], length)) return "a hash table outside the loaded memory";
  }
  return nullptr;
}

const char* dynamic_problem(const Image& image, const Elf64_Phdr& segment) {
  Dynamic dynamic;
  if (const char* problem = read_dynamic(image, segment, dynamic)) return problem;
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
    if (name >= string_size) return "a name past the string table";
  }
  if (const char* problem = relocations_problem(image, dynamic, DT_RELA, DT_RELASZ)) return problem;
  if (const char* problem = relocations_problem(image, dynamic, DT_JMPREL, DT_PLTRELSZ)) return problem;
  return hash_problem(image, dynamic);
}

}  // namespace

bool is_x86_64_shared_object(const Elf64_Ehdr& header) {
  return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
         header.e_ident[EI_CLASS] == ELFCLASS64 && header.e_ident[EI_DATA] == ELFDATA2LSB &&
         header.e_ident[EI_VERSION] == EV_CURRENT && header.e_type == ET_DYN &&
         header.e_machine == EM_X86_64;
}

const char* module_layout_problem(const void* bytes, std::size_t size) {
  if (bytes == nullptr) return "no bytes";
  Image image(static_cast<const unsigned char*>(bytes), size);
  if (size < sizeof(Elf64_Ehdr)) return "too short for an ELF header";
  if (!is_x86_64_shared_object(image.at<Elf64_Ehdr>(0))) return "not a 64-bit x86-64 shared object";
  Elf64_Phdr dynamic{};
  if (const char* problem = segments_problem(image, dynamic)) return problem;
  return dynamic_problem(image, dynamic);
}

}  // namespace platform
