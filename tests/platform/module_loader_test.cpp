#include "platform/module_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using IntFunc = int (*)();

int call(void* symbol) { return reinterpret_cast<IntFunc>(symbol)(); }

TEST(ModuleLoader, FindsTheFirstNameThatExists) {
  platform::Module* module = platform::open_module(SORVANTE_TEST_MODULE_PATH);
  ASSERT_NE(module, nullptr);
  const struct {
    std::vector<const char*> names;
    int result;  // 0: nothing found
  } cases[] = {
      {{"module_first"}, 1},
      {{"missing", "module_second"}, 2},
      {{"module_second", "module_first"}, 2},
      {{"module_hidden"}, 0},
      {{"missing", nullptr}, 0},
      {{}, 0},
  };
  for (const auto& c : cases) {
    void* symbol = platform::find_module_symbol(module, c.names.data(), static_cast<int>(c.names.size()));
    if (c.result == 0) {
      EXPECT_EQ(symbol, nullptr);
    } else {
      ASSERT_NE(symbol, nullptr);
      EXPECT_EQ(call(symbol), c.result);
    }
  }
  platform::close_module(module);
}

TEST(ModuleLoader, BareNamesAreNeverSearchedFor) {
  // Even a name the system loader would find on its own is refused without a '/'.
  EXPECT_EQ(platform::open_module("libc.so.6"), nullptr);
  EXPECT_EQ(platform::open_module(fs::path(SORVANTE_TEST_MODULE_PATH).filename().c_str()), nullptr);
  EXPECT_EQ(platform::open_module(nullptr), nullptr);
  EXPECT_EQ(platform::open_module("/nonexistent/module.so"), nullptr);
  const char* names[] = {"module_first"};
  EXPECT_EQ(platform::find_module_symbol(nullptr, names, 1), nullptr);
  platform::close_module(nullptr);
}

TEST(ModuleLoader, RelativePathWithSlashIsTakenFromTheCurrentFolder) {
  const fs::path previous = fs::current_path();
  const fs::path module_path(SORVANTE_TEST_MODULE_PATH);
  fs::current_path(module_path.parent_path());
  platform::Module* module = platform::open_module(("./" + module_path.filename().string()).c_str());
  fs::current_path(previous);
  ASSERT_NE(module, nullptr);
  platform::close_module(module);
}

}  // namespace
