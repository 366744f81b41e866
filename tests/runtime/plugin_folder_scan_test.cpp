/*
 * Checks how the class registry scans a plugin folder. Each case puts one file in a temporary
 * folder: a test module, a file that is no module, or a cut or damaged copy of a real module. It
 * then runs load_plugin_folder with stderr captured, and compares the debug lines written and the
 * classes registered. The debug sink must be switched on before any test runs, so a static
 * initialiser sets the variable when the program loads. Other tests cover descriptors given back,
 * silent missing folders, relative folders, long lines being cut, module classes ranking before
 * later built-ins with the same id, and PluginDllC used alone.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/system/module_loader.h"
#include "runtime/class_desc.h"
#include "runtime/class_registry.h"
#include "runtime/core_object.h"
#include "runtime/plugin_dll.h"
#include "tests/module_damage.h"
#include "tests/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The debug sink reads SORVANTE_DEBUG once, at its first line: switch it on before main.
const bool debug_enabled = [] {
  ::setenv("SORVANTE_DEBUG", "1", 1);
  // Tests assert on this value: a static bool is false until its initialiser runs, so a run that
  // skipped the setenv would fail at once instead of comparing empty output.
  return true;
}();

// overwrite_existing lets a name be reused without copy_file throwing.
void copy_module(const char* module_path, const fs::path& folder, const std::string& name) {
  fs::copy_file(module_path, folder / name, fs::copy_options::overwrite_existing);
}

// The temporary stream is flushed and closed at the end of the statement, so the file is complete
// before any scan reads it.
void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Capture and read-back bracket exactly one load_plugin_folder call, so the returned text is only
// what that scan wrote to stderr.
std::string scan(ClassRegistryC& registry, const std::string& folder) {
  testing::internal::CaptureStderr();
  registry.load_plugin_folder(folder.c_str());
  return testing::internal::GetCapturedStderr();
}

// Names come back in registry order, so comparing vectors also checks the order in which classes
// were registered.
std::vector<std::string> class_names(ClassRegistryC& registry) {
  std::vector<std::string> names;
  for (int i = 0; i < registry.get_class_count(); ++i) {
    names.emplace_back(registry.get_class(static_cast<unsigned>(i))->get_name());
  }
  return names;
}

// One parameter set: label becomes the test name suffix, and expected_lines is the whole stderr
// text of one scan.
struct ScanCase {
  const char* label;
  const char* module_path;  // null: a file that is no module at all
  const char* file_name;
  const char* expected_lines;
  std::vector<std::string> expected_classes;
};

class PluginFolderScan : public testing::TestWithParam<ScanCase> {};

// A case passes only if the text, the class list and the file name recorded for every class all
// match.
TEST_P(PluginFolderScan, WritesTheDebugLinesAndRegistersTheUsableModules) {
  ASSERT_TRUE(debug_enabled);
  const ScanCase& c = GetParam();
  const test_files::TempFolder folder;
  if (c.module_path != nullptr) {
    copy_module(c.module_path, folder.path(), c.file_name);
  } else {
    write_file(folder / c.file_name, "this is not a shared object");
  }
  ClassRegistryC registry;
  EXPECT_EQ(scan(registry, folder.path()), c.expected_lines);
  EXPECT_EQ(class_names(registry), c.expected_classes);
  // The name recorded per class is the bare file name as copied, such as "Decorated.DLL", not the
  // folder path.
  for (int i = 0; i < registry.get_class_count(); ++i) {
    EXPECT_STREQ(registry.get_dll_name(static_cast<unsigned>(i)), c.file_name);
  }
}

// The good module reports 3 classes but only two are registered: its class at index 1 answers null
// (see the bare-name test), so it is left out of both the list and the registry.
const std::vector<std::string> module_classes = {"Module Alpha", "Module Gamma"};

// Refused modules print "Failed." and register nothing; a missing export is named by a DLL_IFACE
// line first, while a version of 1.7 is printed before it is refused.
INSTANTIATE_TEST_SUITE_P(
    Modules, PluginFolderScan,
    testing::Values(
        ScanCase{"plain_names", SORVANTE_TEST_MODULE_PATH_GOOD, "good.so",
                 "Loading plugin good.so...\nAPI version: 0.7\n3 classes\n"
                 " * Module Alpha\n * Module Gamma\n",
                 module_classes},
        ScanCase{"decorated_names_upper_case_suffix", SORVANTE_TEST_MODULE_PATH_DECORATED,
                 "Decorated.DLL",
                 "Loading plugin Decorated.DLL...\nAPI version: 0.7\n3 classes\n"
                 " * Module Alpha\n * Module Gamma\n",
                 module_classes},
        ScanCase{"version_1_7_refused", SORVANTE_TEST_MODULE_PATH_VERSION_1_7, "v17.so",
                 "Loading plugin v17.so...\nAPI version: 1.7\nFailed.\n", {}},
        ScanCase{"no_exports", SORVANTE_TEST_MODULE_PATH_NO_EXPORTS, "sound.dll",
                 "Loading plugin sound.dll...\nDLL_IFACE: class_desc_count failed\nFailed.\n", {}},
        ScanCase{"no_api_version", SORVANTE_TEST_MODULE_PATH_NO_API_VERSION, "a.so",
                 "Loading plugin a.so...\nDLL_IFACE: class_api_version failed\nFailed.\n", {}},
        ScanCase{"no_dll_name", SORVANTE_TEST_MODULE_PATH_NO_DLL_NAME, "b.so",
                 "Loading plugin b.so...\nDLL_IFACE: class_dll_name failed\nFailed.\n", {}},
        ScanCase{"no_classdesc", SORVANTE_TEST_MODULE_PATH_NO_CLASSDESC, "c.so",
                 "Loading plugin c.so...\nDLL_IFACE: class_classdesc failed\nFailed.\n", {}},
        ScanCase{"not_a_module", nullptr, "broken.so", "Loading plugin broken.so...\nFailed.\n",
                 {}}),
    [](const testing::TestParamInfo<ScanCase>& info) { return info.param.label; });

// find_module_symbol takes an array of candidate names and its length. Here the plain C name must
// be absent and the C++ mangled form present, so the decorated case really tests lookup under
// mangled names.
TEST(PluginFolderScan, DecoratedModuleExportsOnlyDecoratedNames) {
  // Guards the variant above: it must really be found under the decorated names.
  platform::Module* module = platform::open_module(SORVANTE_TEST_MODULE_PATH_DECORATED);
  ASSERT_NE(module, nullptr);
  const char* plain[] = {"get_api_version"};
  const char* decorated[] = {"_Z15get_api_versionv"};
  EXPECT_EQ(platform::find_module_symbol(module, plain, 1), nullptr);
  EXPECT_NE(platform::find_module_symbol(module, decorated, 1), nullptr);
  platform::close_module(module);
}

TEST(PluginFolderScan, PassesOverFilesThatAreNoModules) {
  const test_files::TempFolder folder;
  copy_module(SORVANTE_TEST_MODULE_PATH_GOOD, folder.path(), "good.so");
  write_file(folder / "readme.txt", "not a module");
  write_file(folder / "good.so.txt", "not a module");
  fs::create_directory(folder / "folder.dll");
  ClassRegistryC registry;
  const std::string lines = scan(registry, folder.path());
  EXPECT_EQ(lines,
            "Loading plugin good.so...\nAPI version: 0.7\n3 classes\n"
            " * Module Alpha\n * Module Gamma\n");
  EXPECT_EQ(registry.get_class_count(), 2);
}

// A module cut short would fault inside the system loader, which maps the segments its headers
// declare: it is passed over as a file that is no module.
TEST(PluginFolderScan, PassesOverAModuleCutShort) {
  // The first 60000 bytes of a real module make a file whose headers describe more than it holds;
  // the read assert also requires the source to be at least that long.
  ASSERT_TRUE(debug_enabled);
  const test_files::TempFolder folder;
  std::ifstream whole(SORVANTE_BLUR_MODULE, std::ios::binary);
  std::vector<char> bytes(60000);
  ASSERT_TRUE(whole.read(bytes.data(), static_cast<std::streamsize>(bytes.size())));
  std::ofstream(folder / "blur.so", std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ClassRegistryC registry;
  EXPECT_EQ(scan(registry, folder.path()), "Loading plugin blur.so...\nFailed.\n");
  EXPECT_EQ(registry.get_class_count(), 0);
}

// A module whose program headers or dynamic section point where the system loader cannot
// follow would crash it: each damage is passed over as a file that is no module.
TEST(PluginFolderScan, PassesOverADamagedModule) {
  // Every damage starts from a fresh copy of the whole module in its own folder, so each scan sees
  // exactly one damaged file.
  ASSERT_TRUE(debug_enabled);
  std::ifstream file(SORVANTE_BLUR_MODULE, std::ios::binary);
  const module_damage::Bytes whole{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(whole.empty());
  for (const module_damage::Damage& damage : module_damage::damages()) {
    SCOPED_TRACE(damage.what);
    const test_files::TempFolder folder;
    module_damage::Bytes bytes = whole;
    damage.apply(bytes);
    std::ofstream(folder / "blur.so", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ClassRegistryC registry;
    EXPECT_EQ(scan(registry, folder.path()), "Loading plugin blur.so...\nFailed.\n");
    EXPECT_EQ(registry.get_class_count(), 0);
  }
}

// A module passed over is closed, and gives back its memory file: a folder of many would
// otherwise leave the player no descriptor for the modules it loads next.
TEST(PluginFolderScan, AModulePassedOverGivesBackItsDescriptor) {
  // Thirty copies of a module with no exports are each opened and refused. Counting /proc/self/fd
  // before and after shows every refused module closed its descriptor; the iterator's own
  // descriptor is open in both counts alike.
  const test_files::TempFolder folder;
  constexpr int MODULES = 30;
  for (int i = 0; i < MODULES; ++i) {
    copy_module(SORVANTE_TEST_MODULE_PATH_NO_EXPORTS, folder.path(), std::to_string(i) + ".so");
  }
  const auto open_descriptors = [] {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
  };
  const int before = open_descriptors();
  ClassRegistryC registry;
  const std::string lines = scan(registry, folder.path());
  EXPECT_EQ(open_descriptors(), before);
  std::size_t failed = 0;
  // Searching on from one past each match counts every "Failed.\n", which must equal the number of
  // modules copied.
  for (std::size_t at = lines.find("Failed.\n"); at != std::string::npos; at = lines.find("Failed.\n", at + 1)) {
    ++failed;
  }
  EXPECT_EQ(failed, static_cast<std::size_t>(MODULES));
}

// A folder that does not exist and an empty path both give no stderr text at all, not even a
// "Failed." line.
TEST(PluginFolderScan, MissingFolderLoadsNothingSilently) {
  ClassRegistryC registry;
  EXPECT_EQ(scan(registry, "/nonexistent/sorvante/plugins"), "");
  EXPECT_EQ(scan(registry, ""), "");
  EXPECT_EQ(registry.get_class_count(), 0);
}

// The relative name is resolved against the current folder, and the scan must leave that folder as
// it found it. The check compares against the canonical form of the temporary path, because the
// current path is reported in that form.
TEST(PluginFolderScan, RelativeFolderIsScannedWithoutChangingTheCurrentFolder) {
  const test_files::TempFolder parent;
  fs::create_directory(parent / "plugins");
  copy_module(SORVANTE_TEST_MODULE_PATH_GOOD, parent / "plugins", "good.so");
  const fs::path previous = fs::current_path();
  fs::current_path(parent.path());
  ClassRegistryC registry;
  scan(registry, "plugins");
  EXPECT_EQ(fs::current_path(), fs::canonical(parent.path()));
  // Restored before the TempFolder goes out of scope and removes the folder.
  fs::current_path(previous);
  EXPECT_EQ(registry.get_class_count(), 2);
}

// The name is 250 characters, so the first line is 15 + 250 + 4 = 269 characters. Only 254 are
// kept and the newline goes with the cut, so "API version: " follows straight on the cut text.
TEST(PluginFolderScan, LongDebugLinesAreCutAt254Characters) {
  const test_files::TempFolder folder;
  const std::string name = std::string(247, 'n') + ".so";
  copy_module(SORVANTE_TEST_MODULE_PATH_GOOD, folder.path(), name);
  ClassRegistryC registry;
  const std::string lines = scan(registry, folder.path());
  const std::string first = ("Loading plugin " + name + "...\n").substr(0, 254);
  EXPECT_EQ(lines.substr(0, first.size() + 13), first + "API version: ");
}

// Registering the module's own class desc again adds a third entry, index 2, marked "<internal>".
// Lookup by id still finds index 0, and the object's 0x5A flag byte shows the module made it.
TEST(PluginFolderScan, FolderClassTakesPrecedenceOverLaterBuiltInClassWithTheSameId) {
  const test_files::TempFolder folder;
  copy_module(SORVANTE_TEST_MODULE_PATH_GOOD, folder.path(), "good.so");
  ClassRegistryC registry;
  scan(registry, folder.path());
  ASSERT_EQ(registry.get_class_count(), 2);
  PluginClass::ClassDescC* from_module = registry.get_class(0);
  registry.register_class(from_module);  // same id, now as a built-in entry
  EXPECT_STREQ(registry.get_dll_name(0), "good.so");
  EXPECT_STREQ(registry.get_dll_name(2), "<internal>");

  CoreObjectC* object = registry.create_object(ClassIdC(0x7E570001, 0x10));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->get_flag_byte(), 0x5A);  // made by the module
  // Objects of a module must go before the module does.
  object->release();
  EXPECT_EQ(registry.find_class(ClassIdC(0x7E570003, 0x10)), registry.get_class(1));
  // The module holds its own copy of the constant: compare values, not addresses.
  EXPECT_EQ(*registry.get_class(1)->get_required_interface(5), CLASS_NONE);
}

// The current folder is restored before the asserts, so a failure cannot leave the process inside
// a folder TempFolder then deletes.
TEST(PluginDll, LoadsABareNameFromTheCurrentFolder) {
  const test_files::TempFolder folder;
  copy_module(SORVANTE_TEST_MODULE_PATH_GOOD, folder.path(), "bare.so");
  const fs::path previous = fs::current_path();
  fs::current_path(folder.path());
  PluginDllC module;
  const bool loaded = module.load("bare.so");
  fs::current_path(previous);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(module.get_api_version(), API_VERSION);
  // Count 3 but index 1 answers null and index 3 lies past the end, which is why only two classes
  // are registered in the scans.
  EXPECT_EQ(module.get_classdesc_count(), 3);
  EXPECT_NE(module.get_classdesc(0), nullptr);
  EXPECT_EQ(module.get_classdesc(1), nullptr);
  EXPECT_EQ(module.get_classdesc(3), nullptr);
}

// A failed load, including a null path, leaves the object answering zero and null.
TEST(PluginDll, WithoutAModuleAnswersNothing) {
  PluginDllC module;
  EXPECT_FALSE(module.load("/nonexistent/module.so"));
  EXPECT_FALSE(module.load(nullptr));
  EXPECT_EQ(module.get_api_version(), 0);
  EXPECT_EQ(module.get_classdesc_count(), 0);
  EXPECT_EQ(module.get_classdesc(0), nullptr);
}

}  // namespace
