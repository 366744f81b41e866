/*
 * Exercises FileListC, the list of file and folder handles, covering name lookup, indexed access,
 * which importables the list frees on destruction and undo cloning, and the undo records made on
 * add, remove and edit. Importables come from the shared composition fixture, whose
 * g_live_importables counter shows how many are alive. Leak and double-release checks therefore
 * compare that counter before and after. RecordingUndo is an UndoC that keeps everything it is
 * handed, so the tests can read back the codes and objects.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/file_handle.h"
#include "runtime/file_list.h"
#include "runtime/file_param.h"
#include "runtime/undo.h"
#include "tests/runtime/composition_fixture.h"

using composition_test::g_live_importables;
using composition_test::TestImageImportableC;
using composition_test::TestImportableC;

namespace {

// Copies passed to record_copy are owned here and released in the destructor; objects passed to
// record_object are only listed, so a test that keeps them must release them itself.
class RecordingUndo : public UndoC {
 public:
  ~RecordingUndo() override {
    for (EditableC* copy : copies) copy->release();
  }
  void record_copy(EditableC* copy) override { copies.push_back(copy); }
  void record_object(EditableC* object, int code) override {
    objects.push_back(object);
    codes.push_back(code);
  }
  std::vector<EditableC*> copies;
  std::vector<EditableC*> objects;
  std::vector<int> codes;
};

}  // namespace

TEST(FileListTest, FindFileComparesNameAndExtensionIgnoringCase) {
  FileListC list;
  list.add_folder("images", 0);
  FileHandleC* first = list.add_file(new TestImportableC("C:\\demo\\gfx\\logo.png"), 0);
  FileHandleC* second = list.add_file(new TestImportableC("other/logo.png"), 0);
  FileHandleC* drive = list.add_file(new TestImportableC("D:intro.JPG"), 0);
  FileHandleC* bare = list.add_file(new TestImportableC("music.mp3"), 0);
  struct Case {
    const char* wanted;
    FileHandleC* found;
  };
  // Only the last path component is compared, case-insensitively, against name plus extension; a
  // backslash, a slash or a drive colon ends the directory part, so "D:intro.JPG" matches
  // "intro.jpg". A partial name or extension, an empty string, a bare extension, a trailing
  // separator and null all find nothing. Two files share "logo.png", and the first one added wins,
  // which is why second is never expected.
  const Case cases[] = {
      {"LOGO.PNG", first},         {"x:\\y\\Logo.Png", first}, {"logo", nullptr},
      {"logo.pn", nullptr},        {"", nullptr},             {".png", nullptr},
      {"c:\\dir\\", nullptr},      {"intro.jpg", drive},      {"/a/b/MUSIC.MP3", bare},
      {"images", nullptr},  // folders have no importable
      {nullptr, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(list.find_file(c.wanted), c.found) << (c.wanted != nullptr ? c.wanted : "null");
  }
  (void)second;
}

TEST(FileListTest, IndexedAccessAndFolders) {
  FileListC list;
  FileHandleC* folder = list.add_folder("group", 3);
  EXPECT_EQ(folder->get_kind(), FILE_KIND_FOLDER);
  EXPECT_STREQ(folder->get_name(), "group");
  EXPECT_EQ(folder->get_flags(), 3u);
  // A folder keeps the name and flags given, while its host value and folder index start at -1.
  EXPECT_EQ(folder->get_host_value(), -1);
  EXPECT_EQ(folder->get_folder_index(), -1);
  EXPECT_EQ(list.get_file(0), folder);
  EXPECT_EQ(list.get_file(1), nullptr);
  EXPECT_EQ(list.get_file(-1), nullptr);
  // An index outside 0..count-1 is ignored by delete_file and gives null from get_file.
  list.delete_file(5);
  EXPECT_EQ(list.get_file_count(), 1);
}

TEST(FileListTest, DestroyingTheListReleasesEachImportableOnce) {
  const int live_before = g_live_importables;
  {
    auto* list = new FileListC();
    FileHandleC* handle = list->add_file(new TestImageImportableC("pic.png"), 0);
    list->add_file(new TestImportableC("scene.ulk"), 0);
    // Two parameters refer to the same handle; neither owns it.
    FileParamC* a = FileParamC::create(nullptr, "a", SUPERCLASS_NONE, CLASS_NONE, 0, 0, false);
    FileParamC* b = FileParamC::create(nullptr, "b", SUPERCLASS_NONE, CLASS_NONE, 1, 0, false);
    a->set_file(0, handle);
    b->set_file(0, handle);
    // Each parameter's add_file_references adds one use to its stored handle, so the shared handle
    // counts 2.
    a->add_file_references();
    b->add_file_references();
    EXPECT_EQ(handle->get_use_count(), 2);
    EXPECT_EQ(g_live_importables, live_before + 2);
    a->release();
    b->release();
    // The list is released last; the counter check after the block shows both importables were
    // freed, once each.
    list->release();
  }
  EXPECT_EQ(g_live_importables, live_before);
}

TEST(FileListTest, UndoCopyOwnsNothing) {
  const int live_before = g_live_importables;
  FileListC list;
  list.add_file(new TestImportableC("x.ulk"), 0);
  // The clone leaves the original's importable alone: releasing it frees nothing (the counter
  // stays one above) and the original's name still reads back.
  EditableC* copy = list.clone_for_undo();
  copy->release();
  EXPECT_EQ(g_live_importables, live_before + 1);
  EXPECT_STREQ(list.get_file(0)->get_importable()->get_file_name(), "x.ulk");
}

TEST(FileListTest, EditPropertiesNeedsAnUndoRecord) {
  FileListC list;
  list.add_file(new TestImportableC("x.ulk"), 0);
  list.add_folder("f", 0);
  EXPECT_TRUE(list.edit_file_properties(0, nullptr, nullptr, nullptr));  // player: nothing
  RecordingUndo undo;
  list.set_undo(&undo);
  // With an undo set, editing a file entry hands a copy of its importable to record_copy.
  EXPECT_TRUE(list.edit_file_properties(0, nullptr, nullptr, nullptr));
  EXPECT_EQ(undo.copies.size(), 1u);  // the importable was registered for undo
  // A folder has no importable, so editing it returns false, while an out-of-range index returns
  // true.
  EXPECT_FALSE(list.edit_file_properties(1, nullptr, nullptr, nullptr));
  EXPECT_TRUE(list.edit_file_properties(9, nullptr, nullptr, nullptr));
  // undo was declared after list and is destroyed first, so the list's pointer to it is cleared
  // beforehand.
  list.set_undo(nullptr);
}

TEST(FileListTest, AddAndDeleteUnderUndo) {
  FileListC list;
  RecordingUndo undo;
  list.set_undo(&undo);
  auto* importable = new TestImportableC("y.ulk");
  FileHandleC* handle = list.add_file(importable, 0);
  list.remove_file(handle);
  list.remove_file(handle);  // no longer in the list: nothing
  list.set_undo(nullptr);
  // Adding records the importable and then its handle as UNDO_ADDED; the first remove records two
  // UNDO_REMOVED entries, and the second remove, for a handle no longer listed, records nothing.
  EXPECT_EQ(undo.codes, (std::vector<int>{UNDO_ADDED, UNDO_ADDED, UNDO_REMOVED, UNDO_REMOVED}));
  ASSERT_EQ(undo.objects.size(), 4u);
  EXPECT_EQ(undo.objects[0], importable);
  EXPECT_EQ(undo.objects[1], handle);
  EXPECT_EQ(list.get_file_count(), 0);
  importable->release();  // the host took them over
  handle->release();
}

TEST(FileListTest, FindEqualAndImportableEquality) {
  FileListC list;
  list.add_file(new TestImportableC("same.png"), 0);
  FileHandleC* image = list.add_file(new TestImageImportableC("same.png"), 0);
  TestImageImportableC probe("same.png");
  TestImportableC other_class("same.png");
  // equals needs the same class as well as the same name.
  EXPECT_FALSE(probe.equals(&other_class));
  EXPECT_TRUE(probe.equals(list.get_file(1)->get_importable()));
  // The first entry is a plain importable and is passed over; the image handle at index 1 is
  // returned.
  EXPECT_EQ(list.find_equal(&probe), image);
  // Unlike find_file, find_equal compares the name case-sensitively.
  TestImageImportableC renamed("SAME.png");
  EXPECT_EQ(list.find_equal(&renamed), nullptr);  // byte for byte
}

TEST(FileListTest, HandleCopyLeavesIndexAndHostValue) {
  FileHandleC source;
  source.set_name("n");
  source.set_kind(FILE_KIND_FOLDER);
  source.add_use();
  source.set_folder_index(4);
  source.set_host_value(9);
  FileHandleC copy;
  copy.copy(&source);
  EXPECT_STREQ(copy.get_name(), "n");
  EXPECT_EQ(copy.get_use_count(), 1);
  EXPECT_EQ(copy.get_kind(), FILE_KIND_FOLDER);
  // copy takes the name, use count and kind, but resets the folder index and the host value to -1.
  EXPECT_EQ(copy.get_folder_index(), -1);
  EXPECT_EQ(copy.get_host_value(), -1);
  copy.toggle_kind(3);
  EXPECT_EQ(copy.get_kind(), 2u);
}
