#pragma once

// Whole files in and out, for the tools beside the tests (seed writers, a fuzz target's
// stand-alone runner), which link no test library of their own.

#include <dirent.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace test_files {

// Appends the file's bytes to `bytes`; false when it cannot be opened or read to its end.
inline bool read_whole_file(const char* path, std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  uint8_t buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

// False unless every byte reached the file and it closed cleanly.
inline bool write_whole_file(const std::string& path, const uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

// Removes the files of `folder` whose names start with `prefix` (every file but the dot
// entries when it is empty): seeds of an earlier run go before new ones are written, so that a
// run with fewer parts leaves no old ones.
inline void remove_files_starting_with(const std::string& folder, const std::string& prefix) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (name.rfind(prefix, 0) == 0) ::unlink((folder + "/" + name).c_str());
  }
  ::closedir(dir);
}

}  // namespace test_files
