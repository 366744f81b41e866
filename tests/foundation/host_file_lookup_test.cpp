/*
 * Tests HostContext::FindFileHandle against a file list built fresh for each test. It covers how a
 * name is cut before the import interface sees it, and that the filters are passed through. It
 * also checks that a found importable with settings has them edited using the record's contexts,
 * and that records without an import interface never ask. The last area is the debug line written
 * on a miss. Find captures stderr around a single lookup and keeps it in m_debug for comparison.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/foundation/host_context.h"
#include "runtime/device_context.h"
#include "runtime/file_handle.h"
#include "runtime/file_list.h"
#include "runtime/time_context.h"
#include "tests/foundation/host_file_fixture.h"

using namespace zel;
using zel_test::HostTestImportableC;
using zel_test::HostTestImportInterfaceC;

namespace {

// The debugger line goes to stderr only when the debug sink is on, and the sink reads the
// variable once: turn it on before any test runs.
class DebugSinkOn : public ::testing::Environment {
 public:
  // The final argument 1 overwrites any value already in the environment.
  void SetUp() override { setenv("SORVANTE_DEBUG", "1", 1); }
};
[[maybe_unused]] ::testing::Environment* const g_debug_sink =
    ::testing::AddGlobalTestEnvironment(new DebugSinkOn);

// A document's file list: two images (one with settings), a scene, and a folder entry.
class HostFileLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder entry takes a file's name so that the lookups can show they never return it.
    m_folder = m_files.add_folder("wood.png", FILE_KIND_FOLDER);
    // The stored name has a drive, folders and mixed case, yet the cases below still find it by
    // "wood.png".
    m_wood = new HostTestImportableC("C:\\demo\\Tex\\Wood.PNG", SUPERCLASS_IMAGE_IMPORT,
                                     zel_test::HOST_TEST_IMAGE_CLASS);
    m_wood_handle = m_files.add_file(m_wood, 0);
    // Only rock is built with settings, so only rock should have its settings edited.
    m_rock = new HostTestImportableC("maps/rock.jpg", SUPERCLASS_IMAGE_IMPORT,
                                     zel_test::HOST_TEST_IMAGE_CLASS, true);
    m_rock_handle = m_files.add_file(m_rock, 0);
    // The scene belongs to SUPERCLASS_IMPORT rather than the image super class, so an image filter
    // excludes it.
    m_scene = new HostTestImportableC("D:scene.ulk", SUPERCLASS_IMPORT,
                                      zel_test::HOST_TEST_SCENE_CLASS);
    m_scene_handle = m_files.add_file(m_scene, 0);
  }

  FileHandleC* Find(HostContext& record, const char* name,
                    const SuperClassIdC& super_class = SUPERCLASS_NONE,
                    const ClassIdC& class_id = CLASS_NONE) {
    ::testing::internal::CaptureStderr();
    FileHandleC* handle = record.FindFileHandle(name, super_class, class_id);
    m_debug = ::testing::internal::GetCapturedStderr();
    return handle;
  }

  FileListC m_files;
  HostTestImportInterfaceC m_import{&m_files};
  TimeContextC m_time{60, 1, 0};
  FileHandleC* m_folder = nullptr;
  HostTestImportableC* m_wood = nullptr;
  FileHandleC* m_wood_handle = nullptr;
  HostTestImportableC* m_rock = nullptr;
  FileHandleC* m_rock_handle = nullptr;
  HostTestImportableC* m_scene = nullptr;
  FileHandleC* m_scene_handle = nullptr;
  std::string m_debug;
};

struct LookupCase {
  const char* name;
  const char* asked;     // what the import interface is asked for
  // This value indexes the handles array in the test, where 0 is nullptr.
  int expected;          // 0 none, 1 wood, 2 rock, 3 scene
};

}  // namespace

// The name is cut at its second dot, if it has one, before it is passed on. In
// "my.folder\\wood.png" the folder's dot counts as the first dot, so the request becomes
// "my.folder\\wood" and misses. Each miss must write exactly one debug line naming what was asked.
TEST_F(HostFileLookup, NamesAreCutAtTheSecondDotAndMatchedWithoutCaseOrFolders) {
  HostContext record(&m_import, &m_time);
  const LookupCase cases[] = {
      {"wood.png", "wood.png", 1},
      {"WOOD.png", "WOOD.png", 1},
      {"wood.png.1", "wood.png", 1},
      {"Wood.Png.12.3", "Wood.Png", 1},  // three dots: cut at the second
      {"textures\\wood.png", "textures\\wood.png", 1},
      {"E:\\other\\place\\WoOd.pNg.7", "E:\\other\\place\\WoOd.pNg", 1},
      {"my.folder\\wood.png", "my.folder\\wood", 0},  // a dot in a folder counts too
      {"ROCK.JPG", "ROCK.JPG", 2},
      {"scene.ulk", "scene.ulk", 3},
      {"wood", "wood", 0},  // no dot: asked whole, and no file is named so
      {"wood.jpg", "wood.jpg", 0},
      {"missing.png", "missing.png", 0},
      {"", "", 0},
  };
  FileHandleC* handles[] = {nullptr, m_wood_handle, m_rock_handle, m_scene_handle};
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.name);
    m_import.requests.clear();
    FileHandleC* found = Find(record, c.name);
    EXPECT_EQ(found, handles[c.expected]);
    // Every lookup asks exactly once, even for an empty name.
    ASSERT_EQ(m_import.requests.size(), 1u);
    EXPECT_EQ(m_import.requests[0], c.asked);
    if (c.expected == 0) {
      EXPECT_EQ(m_debug, std::string("No file handle for '") + c.asked + "'!\n");
    } else {
      EXPECT_EQ(m_debug, "");
    }
  }
  // The folder entry named like a file is never the answer.
  EXPECT_NE(Find(record, "wood.png"), m_folder);
}

TEST_F(HostFileLookup, FiltersArePassedToTheImportInterface) {
  HostContext record(&m_import, &m_time);
  EXPECT_EQ(Find(record, "wood.png", SUPERCLASS_IMAGE_IMPORT), m_wood_handle);
  EXPECT_EQ(Find(record, "wood.png", SUPERCLASS_IMAGE_IMPORT, zel_test::HOST_TEST_IMAGE_CLASS),
            m_wood_handle);
  EXPECT_EQ(Find(record, "scene.ulk", SUPERCLASS_IMAGE_IMPORT), nullptr);
  EXPECT_EQ(m_debug, "No file handle for 'scene.ulk'!\n");
  // A class filter alone excludes wood, because wood is an image and not a scene.
  EXPECT_EQ(Find(record, "wood.png", SUPERCLASS_NONE, zel_test::HOST_TEST_SCENE_CLASS), nullptr);
}

TEST_F(HostFileLookup, AFoundImportableWithSettingsEditsThem) {
  DeviceContextC devices;
  HostContext record(&m_import, &m_time);
  // This is set by hand because the import form leaves DeviceContext null; the settings call must
  // receive it.
  record.DeviceContext = &devices;
  EXPECT_EQ(Find(record, "rock.jpg"), m_rock_handle);
  ASSERT_EQ(m_rock->settings_calls.size(), 1u);
  EXPECT_EQ(m_rock->settings_calls[0].device_context, &devices);
  EXPECT_EQ(m_rock->settings_calls[0].time_context, &m_time);
  EXPECT_EQ(m_rock->settings_calls[0].import_interface, &m_import);
  // Without settings nothing is edited.
  EXPECT_EQ(Find(record, "wood.png"), m_wood_handle);
  EXPECT_TRUE(m_wood->settings_calls.empty());
  // A miss edits nothing either.
  Find(record, "rock.png");
  EXPECT_EQ(m_rock->settings_calls.size(), 1u);
}

TEST_F(HostFileLookup, WithoutAnImportInterfaceNothingIsAskedOrWritten) {
  TimeContextC time(60, 1, 0);
  DeviceContextC devices;
  HostContext plain;
  HostContext load(HostContextMode::LOAD);
  HostContext frame(nullptr, &time, &devices);
  HostContext import_without(nullptr, &time);
  // These cover every form that leaves ImportInterface null, including the import form given a
  // null interface.
  for (HostContext* record : {&plain, &load, &frame, &import_without}) {
    EXPECT_EQ(Find(*record, "wood.png"), nullptr);
    EXPECT_EQ(m_debug, "");
  }
  EXPECT_TRUE(m_import.requests.empty());
}

TEST_F(HostFileLookup, ANullNameIsNoFile) {
  HostContext record(&m_import, &m_time);
  // A null name returns null before any request is made.
  EXPECT_EQ(Find(record, nullptr), nullptr);
  EXPECT_TRUE(m_import.requests.empty());
}

TEST_F(HostFileLookup, TheDebuggerLineIsCutToItsBuffer) {
  HostContext record(&m_import, &m_time);
  std::string long_name(3000, 'x');
  long_name += ".png";
  // The name is 3004 characters long, far longer than the 1023 characters captured, so the line
  // loses its tail while keeping its fixed prefix.
  EXPECT_EQ(Find(record, long_name.c_str()), nullptr);
  EXPECT_EQ(m_debug.size(), 1023u);
  EXPECT_EQ(m_debug.compare(0, 20, "No file handle for '"), 0);
}
