// A module is handed to the dynamic loader only when it holds what its headers declare: hand-made
// headers, each case one field away from a whole module of 4096 bytes, read from memory and from
// a file.

#include "platform/module_layout.h"

#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <vector>

#include "tests/temp_folder.h"

namespace {

constexpr std::size_t MODULE_SIZE = 4096;

struct Image {
  Elf64_Ehdr header{};
  Elf64_Phdr load{};     // the whole file, and more memory
  Elf64_Phdr dynamic{};  // inside the loaded bytes
  std::size_t size = MODULE_SIZE;
};

Image whole_module() {
  Image image;
  Elf64_Ehdr& h = image.header;
  std::memcpy(h.e_ident, ELFMAG, SELFMAG);
  h.e_ident[EI_CLASS] = ELFCLASS64;
  h.e_ident[EI_DATA] = ELFDATA2LSB;
  h.e_ident[EI_VERSION] = EV_CURRENT;
  h.e_type = ET_DYN;
  h.e_machine = EM_X86_64;
  h.e_version = EV_CURRENT;
  h.e_phoff = sizeof(Elf64_Ehdr);
  h.e_ehsize = sizeof(Elf64_Ehdr);
  h.e_phentsize = sizeof(Elf64_Phdr);
  h.e_phnum = 2;
  image.load = {PT_LOAD, PF_R | PF_W, 0, 0, 0, MODULE_SIZE, 2 * MODULE_SIZE, 4096};
  image.dynamic = {PT_DYNAMIC, PF_R | PF_W, 1024, 1024, 1024, 256, 256, 8};
  return image;
}

std::vector<uint8_t> bytes_of(const Image& image) {
  std::vector<uint8_t> bytes(image.size);
  const std::size_t phdrs = sizeof(Elf64_Ehdr) + 2 * sizeof(Elf64_Phdr);
  std::vector<uint8_t> headers(phdrs);
  std::memcpy(headers.data(), &image.header, sizeof(Elf64_Ehdr));
  std::memcpy(headers.data() + sizeof(Elf64_Ehdr), &image.load, sizeof(Elf64_Phdr));
  std::memcpy(headers.data() + sizeof(Elf64_Ehdr) + sizeof(Elf64_Phdr), &image.dynamic,
              sizeof(Elf64_Phdr));
  std::memcpy(bytes.data(), headers.data(), std::min(phdrs, bytes.size()));
  return bytes;
}

const char* file_problem(const std::vector<uint8_t>& bytes) {
  const test_files::TempFolder folder;
  std::ofstream(folder / "module.so", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  const int fd = ::open((folder / "module.so").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "cannot open";
  const char* problem = platform::module_file_layout_problem(fd, bytes.size());
  ::close(fd);
  return problem;
}

TEST(ModuleLayout, OnlyAWholeSharedObjectPasses) {
  const struct {
    const char* what;
    std::function<void(Image&)> change;
    bool whole;
  } cases[] = {
      {"whole", [](Image&) {}, true},
      {"segment ends at the file's end", [](Image& m) { m.load.p_filesz = MODULE_SIZE; }, true},
      {"empty segment at the end",
       [](Image& m) { m.dynamic = {PT_NOTE, 0, MODULE_SIZE, 0, 0, 0, 0, 4}; }, true},
      {"file cut by one byte", [](Image& m) { m.size = MODULE_SIZE - 1; }, false},
      {"loaded bytes one past the end", [](Image& m) { m.load.p_filesz = MODULE_SIZE + 1; }, false},
      {"loaded bytes start past the end",
       [](Image& m) { m.load.p_offset = MODULE_SIZE + 4096; }, false},
      {"offset and size wrap around",
       [](Image& m) { m.load.p_offset = ~uint64_t{0} - 15; m.load.p_filesz = 32; }, false},
      {"other segment past the end",
       [](Image& m) { m.dynamic.p_offset = MODULE_SIZE - 255; }, false},
      {"program headers past the end",
       [](Image& m) { m.header.e_phoff = MODULE_SIZE - 111; }, false},
      {"program header offset wraps",
       [](Image& m) { m.header.e_phoff = ~uint64_t{0} - 63; }, false},
      {"only the ELF header", [](Image& m) { m.size = sizeof(Elf64_Ehdr); }, false},
      {"shorter than an ELF header", [](Image& m) { m.size = sizeof(Elf64_Ehdr) - 1; }, false},
      {"no program headers", [](Image& m) { m.header.e_phnum = 0; }, false},
      {"program header count elsewhere", [](Image& m) { m.header.e_phnum = PN_XNUM; }, false},
      {"32-bit program headers",
       [](Image& m) { m.header.e_phentsize = sizeof(Elf32_Phdr); }, false},
      {"32-bit ELF header size", [](Image& m) { m.header.e_ehsize = sizeof(Elf32_Ehdr); }, false},
      {"32-bit class", [](Image& m) { m.header.e_ident[EI_CLASS] = ELFCLASS32; }, false},
      {"big-endian", [](Image& m) { m.header.e_ident[EI_DATA] = ELFDATA2MSB; }, false},
      {"unknown version", [](Image& m) { m.header.e_ident[EI_VERSION] = EV_NONE; }, false},
      {"no ELF magic", [](Image& m) { m.header.e_ident[EI_MAG1] = 'X'; }, false},
      {"an executable", [](Image& m) { m.header.e_type = ET_EXEC; }, false},
      {"another machine", [](Image& m) { m.header.e_machine = EM_386; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Image image = whole_module();
    c.change(image);
    const std::vector<uint8_t> bytes = bytes_of(image);
    const char* in_memory = platform::module_layout_problem(bytes.data(), bytes.size());
    const char* in_file = file_problem(bytes);
    EXPECT_EQ(in_memory == nullptr, c.whole) << in_memory;
    EXPECT_EQ(in_file == nullptr, c.whole) << in_file;
  }
  EXPECT_NE(platform::module_layout_problem(nullptr, MODULE_SIZE), nullptr);
}

// A file that is shorter when read than its size says (cut while being checked) is no module.
TEST(ModuleLayout, AFileThatCannotBeReadIsNoModule) {
  const std::vector<uint8_t> bytes = bytes_of(whole_module());
  const test_files::TempFolder folder;
  std::ofstream(folder / "module.so", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), 100);
  const int fd = ::open((folder / "module.so").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_NE(platform::module_file_layout_problem(fd, MODULE_SIZE), nullptr);
  ::close(fd);
  EXPECT_NE(platform::module_file_layout_problem(-1, MODULE_SIZE), nullptr);
}

}  // namespace
