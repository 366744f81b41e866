/*
 * Tests the listing of a plugin folder. A temporary folder is filled with files, a folder, a FIFO
 * and links, and the names returned must be exactly the regular files, or links to them, whose
 * names end in .dll or .so in any case. A folder that cannot be listed gives false and clears the
 * stale names handed in.
 */
#include "platform/system/plugin_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(PluginFolder, ListsRegularFilesWithModuleSuffixesIgnoringCase) {
  std::string pattern = (fs::temp_directory_path() / "sorvante-folder-XXXXXX").string();
  const fs::path folder = ::mkdtemp(pattern.data());
  for (const char* name : {"a.dll", "B.DLL", "c.So", "d.so", ".so", "e.txt", "f.dll.bak", "g.sox", "hdll"}) {
    std::ofstream(folder / name) << "x";
  }
  fs::create_directory(folder / "folder.dll");
  ::mkfifo((folder / "pipe.so").c_str(), 0600);
  fs::create_symlink(folder / "d.so", folder / "link.so");
  fs::create_symlink(folder / "folder.dll", folder / "link_to_folder.so");
  fs::create_symlink(folder / "missing", folder / "dangling.dll");

  std::vector<std::string> names = {"stale"};
  ASSERT_TRUE(platform::list_plugin_files(folder.c_str(), names));
  std::sort(names.begin(), names.end());
  // ".so" is kept, the whole name being the suffix, and link.so is kept because it leads to a
  // regular file; the links to the folder and to nothing are left out.
  EXPECT_EQ(names, (std::vector<std::string>{".so", "B.DLL", "a.dll", "c.So", "d.so", "link.so"}));
  fs::remove_all(folder);
}

TEST(PluginFolder, FolderThatCannotBeOpened) {
  std::vector<std::string> names = {"stale"};
  EXPECT_FALSE(platform::list_plugin_files("/nonexistent/plugins", names));
  EXPECT_TRUE(names.empty());
  EXPECT_FALSE(platform::list_plugin_files("", names));
  EXPECT_FALSE(platform::list_plugin_files(nullptr, names));
  EXPECT_FALSE(platform::list_plugin_files("/etc/hostname", names));
}

}  // namespace
