/*
 * Checks the in-memory module loader against a test shared object read from the build. Exports are
 * counted, named, indexed and resolved by name. Loaded code must keep running after the source
 * bytes are wiped and freed. Truncated, foreign or inconsistent images must be refused with null.
 * The code must be mapped from an anonymous memory file, not a file on disk. Each test reads its
 * own copy through module_bytes, so a test that alters its copy leaves the others untouched.
 */
#include "platform/system/memory_module.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "player_fixture.h"

namespace {

using IntFunc = int (*)();

// A path that cannot be read gives an empty vector rather than an error, so each test's size check
// or load check is what catches it.
std::vector<uint8_t> module_bytes() { return player_test::read_file(SORVANTE_TEST_EXPORT_MODULE); }

TEST(MemoryModule, ExportsAreTheModulesFunctionsInNameOrder) {
  const std::vector<uint8_t> bytes = module_bytes();
  // The header is read field by field below, so the image must at least be longer than a 64-bit
  // ELF header.
  ASSERT_GT(bytes.size(), sizeof(Elf64_Ehdr));
  platform::MemoryModule* module = platform::load_memory_module(bytes.data(), bytes.size(), "exports");
  ASSERT_NE(module, nullptr);
  // Objects, hidden functions and _init/_fini take no index.
  ASSERT_EQ(platform::memory_module_export_count(module), 3);
  const struct {
    const char* name;
    int value;
  } expected[] = {{"alpha_value", 1}, {"middle_value", 13}, {"zeta_value", 26}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(platform::memory_module_export_name(module, i), expected[i].name);
    void* address = platform::memory_module_export(module, i);
    ASSERT_NE(address, nullptr);
    // Calling through the address proves it is the function's relocated code in the loaded image,
    // not just a symbol's stored value.
    EXPECT_EQ(reinterpret_cast<IntFunc>(address)(), expected[i].value);
    // Lookup by name must give the very address that lookup by index gave.
    EXPECT_EQ(platform::memory_module_symbol(module, expected[i].name), address);
  }
  // Both sides of the range, below zero and equal to the count, must give null.
  EXPECT_EQ(platform::memory_module_export(module, -1), nullptr);
  EXPECT_EQ(platform::memory_module_export(module, 3), nullptr);
  EXPECT_EQ(platform::memory_module_export_name(module, 3), nullptr);
  EXPECT_EQ(platform::memory_module_symbol(module, "hidden_value"), nullptr);
  EXPECT_EQ(platform::memory_module_symbol(module, "exported_number"), nullptr);
  // "alpha" is a prefix of alpha_value, so this shows names match whole, not by prefix.
  EXPECT_EQ(platform::memory_module_symbol(module, "alpha"), nullptr);
  EXPECT_EQ(platform::memory_module_symbol(module, nullptr), nullptr);
}

TEST(MemoryModule, TheBytesAreNotNeededAfterLoading) {
  std::vector<uint8_t> bytes = module_bytes();
  platform::MemoryModule* module = platform::load_memory_module(bytes.data(), bytes.size(), "copy");
  ASSERT_NE(module, nullptr);
  // Zeroing and then freeing the buffer means any page still backed by it would read zeros or
  // freed memory; the call below returning 26 shows the loader kept its own copy.
  std::memset(bytes.data(), 0, bytes.size());
  bytes.clear();
  bytes.shrink_to_fit();
  EXPECT_EQ(reinterpret_cast<IntFunc>(platform::memory_module_export(module, 2))(), 26);
}

TEST(MemoryModule, RefusesWhatIsNoLoadableModule) {
  const std::vector<uint8_t> good = module_bytes();
  // More than a page is needed so that each cut below still leaves a distinct, partial image.
  ASSERT_GT(good.size(), 4096u);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  // 40 bytes is shorter than the 64-byte ELF64 header, so even the header cannot be read whole.
  cases.push_back({"header only, cut short", std::vector<uint8_t>(good.begin(), good.begin() + 40)});
  cases.push_back({"cut before the section table",
                   std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)});
  cases.push_back({"cut by one byte", std::vector<uint8_t>(good.begin(), good.end() - 1)});
  std::vector<uint8_t> garbage(good.size());
  // A fixed pattern, the same on every run, so a failure here reproduces; the cast wraps each
  // value into one byte.
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 131 + 7);
  cases.push_back({"garbage", garbage});
  std::vector<uint8_t> elf32 = good;
  // Each altered image keeps everything else valid, so each case tests exactly one of the loader's
  // checks.
  elf32[EI_CLASS] = ELFCLASS32;
  cases.push_back({"32-bit class", elf32});
  std::vector<uint8_t> big_endian = good;
  big_endian[EI_DATA] = ELFDATA2MSB;
  cases.push_back({"big-endian", big_endian});
  std::vector<uint8_t> executable = good;
  const uint16_t exec_type = ET_EXEC;
  // The field is written in host order, which matches the image's little-endian encoding on a
  // little-endian host.
  std::memcpy(executable.data() + offsetof(Elf64_Ehdr, e_type), &exec_type, 2);
  cases.push_back({"not a shared object", executable});
  std::vector<uint8_t> other_machine = good;
  const uint16_t arm = EM_AARCH64;
  std::memcpy(other_machine.data() + offsetof(Elf64_Ehdr, e_machine), &arm, 2);
  cases.push_back({"another machine", other_machine});
  std::vector<uint8_t> huge_table = good;
  // An offset this close to 2^64 makes offset plus table size wrap around, so the loader must
  // reject it rather than compute a small, in-range end.
  const uint64_t far_offset = ~uint64_t{0} - 16;
  std::memcpy(huge_table.data() + offsetof(Elf64_Ehdr, e_shoff), &far_offset, 8);
  cases.push_back({"section table offset past the end", huge_table});
  // Its last loaded segment said to take 8 KiB more of the file than there are, and memory
  // beyond: the loader would clear the rest of a page that is not in the file and fault.
  std::vector<uint8_t> overlong = good;
  Elf64_Ehdr header;
  std::memcpy(&header, good.data(), sizeof(header));
  std::size_t last_load = 0;
  // Walks the program headers and keeps the file offset of the last PT_LOAD header.
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    const std::size_t at = header.e_phoff + i * sizeof(segment);
    std::memcpy(&segment, good.data() + at, sizeof(segment));
    if (segment.p_type == PT_LOAD) last_load = at;
  }
  // Offset zero holds the ELF header itself, so zero can only mean no loadable segment was found.
  ASSERT_NE(last_load, 0u);
  Elf64_Phdr segment;
  std::memcpy(&segment, good.data() + last_load, sizeof(segment));
  // Example: a 20000-byte image whose segment starts at 16384 gets a file size of 20000 - 16384 +
  // 8192 = 11808, ending 8192 bytes past the end of the bytes.
  segment.p_filesz = good.size() - segment.p_offset + 8192;
  // Memory size larger than file size leaves a tail to be zero-filled, the part the comment above
  // describes.
  segment.p_memsz = segment.p_filesz + 256;
  std::memcpy(overlong.data() + last_load, &segment, sizeof(segment));
  cases.push_back({"a segment past the end of the bytes", overlong});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::load_memory_module(c.bytes.data(), c.bytes.size(), "bad"), nullptr);
  }
  EXPECT_EQ(platform::load_memory_module(nullptr, 100, "null"), nullptr);
  EXPECT_EQ(platform::memory_module_export_count(nullptr), 0);
  EXPECT_EQ(platform::memory_module_export(nullptr, 0), nullptr);
}

TEST(MemoryModule, NothingIsWrittenToDisk) {
  // The module is reached through an anonymous memory file, not a path in a folder.
  const std::vector<uint8_t> bytes = module_bytes();
  // The name passed here is the one the mapping must carry in /proc/self/maps.
  platform::MemoryModule* module = platform::load_memory_module(bytes.data(), bytes.size(), "anon");
  ASSERT_NE(module, nullptr);
  const auto address = reinterpret_cast<uintptr_t>(platform::memory_module_export(module, 0));
  std::ifstream maps("/proc/self/maps");
  std::string line;
  std::string mapping;
  // Each maps line starts with "begin-end" in hex; the line whose range holds the export's address
  // is kept.
  while (std::getline(maps, line)) {
    unsigned long long begin = 0;
    unsigned long long end = 0;
    if (std::sscanf(line.c_str(), "%llx-%llx", &begin, &end) == 2 && address >= begin &&
        address < end) {
      mapping = line;
    }
  }
  // A mapping from a memory file created with memfd_create appears in /proc/self/maps as "/memfd:"
  // followed by its name.
  EXPECT_NE(mapping.find("/memfd:anon"), std::string::npos) << mapping;
}

}  // namespace
