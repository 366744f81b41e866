/*
 * Checks the program's exported interface in two ways. One test calls the four exported functions
 * directly and checks the single class description and the name string they hand out. The other
 * reads the running program's own ELF file from /proc/self/exe and collects the defined global
 * functions from each dynamic symbol table. It then compares their names and link-time distances
 * with the functions linked into the test. exported_functions returns an empty map when the header
 * or section table does not fit in the file, and skips any symbol table or name whose offsets fall
 * outside it.
 */
#include "runtime/executable_exports.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "runtime/class_id.h"
#include "runtime/opengl_device_desc.h"

namespace {

// The global functions this program defines in its dynamic symbol table, by name with their
// link-time addresses, read from the program's own ELF file. Weak C++ template instances
// that the linker leaves visible beside the shared C++ library are not the program's
// interface and are left out.
std::map<std::string, uint64_t> exported_functions() {
  std::ifstream file("/proc/self/exe", std::ios::binary);
  // The whole executable is read into one buffer so that every header, table and string below is
  // copied out by offset; an unreadable file leaves the vector empty, which the size check turns
  // into an empty map.
  std::vector<char> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::map<std::string, uint64_t> result;
  if (image.size() < sizeof(Elf64_Ehdr)) return result;
  Elf64_Ehdr header;
  // memcpy rather than a pointer cast means the buffer needs no particular alignment; the header
  // is always read in the 64-bit layout.
  std::memcpy(&header, image.data(), sizeof header);
  // The whole section header table must lie inside the image; e_shnum is widened to 64 bits before
  // the multiply, and an e_shoff of zero means the file has no section headers.
  if (header.e_shoff == 0 || header.e_shoff + uint64_t{header.e_shnum} * sizeof(Elf64_Shdr) > image.size()) {
    return result;
  }
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  std::memcpy(sections.data(), image.data() + header.e_shoff, header.e_shnum * sizeof(Elf64_Shdr));
  for (const Elf64_Shdr& section : sections) {
    // A dynamic symbol table's sh_link names the section holding its strings; an index past the
    // table is skipped rather than read.
    if (section.sh_type != SHT_DYNSYM || section.sh_link >= sections.size()) continue;
    const Elf64_Shdr& strings = sections[section.sh_link];
    if (section.sh_offset + section.sh_size > image.size() ||
        strings.sh_offset + strings.sh_size > image.size()) {
      continue;
    }
    // Integer division drops any trailing partial entry.
    const size_t count = section.sh_size / sizeof(Elf64_Sym);
    for (size_t i = 0; i < count; ++i) {
      Elf64_Sym symbol;
      std::memcpy(&symbol, image.data() + section.sh_offset + i * sizeof symbol, sizeof symbol);
      // Imports have section index SHN_UNDEF and are dropped, and so is every symbol that is not a
      // function or whose binding is not global, which removes the weak template instances and
      // local symbols.
      if (symbol.st_shndx == SHN_UNDEF || ELF64_ST_TYPE(symbol.st_info) != STT_FUNC ||
          ELF64_ST_BIND(symbol.st_info) != STB_GLOBAL) {
        continue;
      }
      if (symbol.st_name >= strings.sh_size) continue;
      // A name that appears in several dynamic symbol tables keeps the value from the last one
      // read.
      result[std::string(image.data() + strings.sh_offset + symbol.st_name)] = symbol.st_value;
    }
  }
  return result;
}

TEST(ExecutableExports, DescribeTheOpenGLDeviceDriverOnly) {
  EXPECT_EQ(get_classdesc_count(), 1);
  EXPECT_EQ(get_api_version(), 7);
  // There is exactly one description, so index 1 and negative indices both fall outside it and
  // yield null.
  EXPECT_EQ(get_classdesc(1), nullptr);
  EXPECT_EQ(get_classdesc(-1), nullptr);
  PluginClass::ClassDescC* desc = get_classdesc(0);
  ASSERT_NE(desc, nullptr);
  // Pointer equality: index 0 is the very object get_opengl_device_desc returns.
  EXPECT_EQ(desc, get_opengl_device_desc());
  EXPECT_EQ(desc->get_class_id(), CLASS_OPENGL_DEVICE);
  EXPECT_STREQ(desc->get_name(), "OpenGL Device Driver");

  const std::string name = get_dll_name();
  const std::string prefix = "opengldevice.dll - OpenGL Device Driver";
  // Only the fixed title at the start and OPENGL_DEVICE_COPYRIGHT at the end are checked; whatever
  // lies between them is not.
  EXPECT_EQ(name.compare(0, prefix.size(), prefix), 0) << name;
  const std::string copyright = OPENGL_DEVICE_COPYRIGHT;
  ASSERT_GE(name.size(), copyright.size());
  EXPECT_EQ(name.substr(name.size() - copyright.size()), copyright) << name;
}

TEST(ExecutableExports, TheProgramExportsExactlyTheFourFunctions) {
  const std::map<std::string, uint64_t> exported = exported_functions();
  std::vector<std::string> names;
  for (const auto& entry : exported) names.push_back(entry.first);
  // A std::map yields its keys sorted, so the expected names are listed alphabetically.
  EXPECT_EQ(names, (std::vector<std::string>{"get_api_version", "get_classdesc", "get_classdesc_count",
                                              "get_dll_name"}));
  // The exported entries are these very functions: their distances match the running code's.
  if (exported.size() == 4) {
    // The load base is one function's running address minus its link-time value; each other
    // function must then sit at base plus its own st_value, and for a program linked at fixed
    // addresses the base is zero.
    const auto base = reinterpret_cast<uintptr_t>(&get_classdesc_count) - exported.at("get_classdesc_count");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&get_classdesc), base + exported.at("get_classdesc"));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&get_api_version), base + exported.at("get_api_version"));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&get_dll_name), base + exported.at("get_dll_name"));
  }
}

}  // namespace
