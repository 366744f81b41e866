#pragma once

// A fresh folder of a test's own below the system's temporary folder, removed with everything
// in it: files of fixed names written there cannot meet those of another test run at the same
// time (two checkouts tested at once share /tmp).

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace test_files {

class TempFolder {
 public:
  TempFolder() {
    std::error_code error;
    std::string pattern =
        (std::filesystem::temp_directory_path(error) / "sorvante-test-XXXXXX").string();
    if (!error && ::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Empty when the folder could not be made.
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace test_files
