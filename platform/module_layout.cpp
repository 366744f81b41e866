/*
 * Checks that an ELF image is a 64-bit little-endian x86-64 shared object whose program header
 * table and every segment's file bytes lie inside its size. It handles both bytes in memory and an
 * open descriptor. Both entry points share one template check and differ only in the reader they
 * pass: a memcpy from the buffer, or a pread loop that retries on EINTR. The static text of the
 * first failing check is returned, or null when none fails.
 */
#include "platform/module_layout.h"

#include <elf.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// `read(offset, out, length)` fills `out` with bytes of the module, which is `size` long; it is
// asked only for ranges within the size.
template <typename Read>
const char* layout_problem(std::uint64_t size, Read read) {
  Elf64_Ehdr header;
  if (size < sizeof(header) || !read(0, &header, sizeof(header))) {
    return "too short for an ELF header";
  }
  if (!is_x86_64_shared_object(header)) return "not a 64-bit x86-64 shared object";
  if (header.e_ehsize != sizeof(Elf64_Ehdr) || header.e_phentsize != sizeof(Elf64_Phdr)) {
    return "headers of the wrong size";
  }
  // PN_XNUM would move the count elsewhere; no module of ours has that many.
  if (header.e_phnum == 0 || header.e_phnum >= PN_XNUM) return "no usable program headers";
  // Widened before multiplying; for example, 3 headers of 56 bytes make 168 bytes, which must fit
  // between e_phoff and the end.
  const std::uint64_t table_size = std::uint64_t{header.e_phnum} * sizeof(Elf64_Phdr);
  if (!within_size(header.e_phoff, table_size, size)) return "program headers beyond its end";
  std::vector<Elf64_Phdr> segments(header.e_phnum);
  if (!read(header.e_phoff, segments.data(), table_size)) return "program headers unreadable";
  for (const Elf64_Phdr& segment : segments) {
    // Only p_filesz is checked, since only those bytes of a segment are taken from the module.
    if (!within_size(segment.p_offset, segment.p_filesz, size)) return "a segment beyond its end";
  }
  return nullptr;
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
  return layout_problem(size, [bytes](std::uint64_t offset, void* out, std::size_t length) {
    std::memcpy(out, static_cast<const unsigned char*>(bytes) + offset, length);
    return true;
  });
}

const char* module_file_layout_problem(int fd, std::uint64_t size) {
  return layout_problem(size, [fd](std::uint64_t offset, void* out, std::size_t length) {
    auto* bytes = static_cast<unsigned char*>(out);
    while (length > 0) {
      const ssize_t got = ::pread(fd, bytes, length, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      // Zero means the file ended before length bytes arrived, which counts as a failed read just
      // like an error.
      if (got <= 0) return false;
      bytes += got;
      offset += static_cast<std::uint64_t>(got);
      length -= static_cast<std::size_t>(got);
    }
    return true;
  });
}

}  // namespace platform
