/*
 * Exercises FileParamC, the parameter that maps a time to a file handle and a local time. The
 * tests cover which handles its super-class and class filters accept, and how the time offset and
 * scale give the local time. They also cover how animated file keys switch files over time, what a
 * clone keeps, and save/load through chunked bytes with handles patched back from a FileListC.
 * Files builds one list of two images, a scene and a folder, each with its index as host value,
 * and the round-trip test loads against that list. Every parameter made with create or clone is
 * released by the test that made it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/chunk_writer.h"
#include "runtime/file_handle.h"
#include "runtime/file_key.h"
#include "runtime/file_list.h"
#include "runtime/file_param.h"
#include "runtime/key_controller.h"
#include "runtime/mem_chunk_writer.h"
#include "runtime/param_list_group.h"
#include "runtime/time_context.h"
#include "tests/runtime/composition_fixture.h"

using composition_test::load_object;
using composition_test::save_object;
using composition_test::TestEffectC;
using composition_test::TestImageImportableC;
using composition_test::TestImportableC;
using composition_test::with_magic;

namespace {

struct Files {
  Files() {
    image_a = list.add_file(new TestImageImportableC("a.png"), 0);
    image_b = list.add_file(new TestImageImportableC("b.png"), 0);
    scene = list.add_file(new TestImportableC("s.ulk", 100), 0);
    folder = list.add_folder("folder", 0);
    // Each handle's host value is set to its index in the list.
    for (int i = 0; i < list.get_file_count(); ++i) list.get_file(i)->set_host_value(i);
  }
  FileListC list;
  FileHandleC* image_a;
  FileHandleC* image_b;
  FileHandleC* scene;
  FileHandleC* folder;
};

FileParamC* any_file() {
  // No super-class or class filter, so every handle these tests pass to it is stored.
  return FileParamC::create(nullptr, "File", SUPERCLASS_NONE, CLASS_NONE, 0, 8, true);
}

}  // namespace

TEST(FileParamTest, FiltersDecideWhatIsStored) {
  Files files;
  TestEffectC effect;  // its "Image" parameter takes image importables only
  effect.image()->set_file(0, files.image_a);
  EXPECT_EQ(effect.image()->get_file_handle(0), files.image_a);
  // The image filter refuses the scene, which clears the stored handle rather than keeping
  // image_a.
  effect.image()->set_file(5, files.scene);
  EXPECT_EQ(effect.image()->get_file_handle(0), nullptr);
  ASSERT_EQ(effect.m_notifications.size(), 2u);  // notified also when nothing was accepted
  EXPECT_EQ(effect.m_notifications[1].time, 5);
  effect.image()->set_file(0, files.folder);  // no importable
  EXPECT_EQ(effect.image()->get_file_handle(0), nullptr);

  // A class filter alone: image_a is refused and the scene accepted.
  FileParamC* by_class = FileParamC::create(nullptr, "f", SUPERCLASS_NONE,
                                            composition_test::TEST_IMPORTABLE_CLASS, 0, 0, false);
  by_class->set_file(0, files.image_a);
  EXPECT_EQ(by_class->get_file_handle(0), nullptr);
  by_class->set_file(0, files.scene);
  EXPECT_EQ(by_class->get_file_handle(0), files.scene);
  EXPECT_EQ(by_class->get_flags(), PARAM_DEFAULT_FLAG | PARAM_FILE_FLAG);
  by_class->release();
}

TEST(FileParamTest, LocalTimeFromOffsetAndScale) {
  struct Case {
    int offset;
    float scale;
    int t;
    int local;
  };
  // Local time is (t + offset) * scale truncated toward zero: (5 + 10) * 0.5 = 7.5 gives 7, and (5
  // - 10) * 0.5 = -2.5 gives -2, not -3.
  const Case cases[] = {{10, 2.0f, 5, 30}, {10, 0.5f, 5, 7}, {0, 1.0f, -3, -3}, {-10, 0.5f, 5, -2}};
  Files files;
  for (const Case& c : cases) {
    FileParamC* param = any_file();
    param->set_file(0, files.scene);
    param->set_time_offset(0, c.offset);
    param->set_time_scale(0, c.scale);
    FileHandleC* handle = nullptr;
    int local = 0;
    param->get_file(c.t, handle, local);
    EXPECT_EQ(handle, files.scene);
    EXPECT_EQ(local, c.local) << c.offset << " " << c.scale << " " << c.t;
    param->release();
  }
}

TEST(FileParamTest, AnimatedFileKeysSwitchFiles) {
  Files files;
  FileParamC* param = any_file();
  param->add_flags(PARAM_ANIMATED);
  param->set_file(0, files.image_a);
  param->set_file(100, files.image_b);
  param->set_time_offset(100, 4);
  // set_time_offset at 100 changes the existing key there and adds none.
  ASSERT_EQ(param->get_controller()->get_key_count(), 2);
  struct Case {
    int t;
    FileHandleC* file;
    int local;
    int offset;
  };
  // Each key holds from its time until the next one, and the first key also covers earlier times;
  // local time counts from the key's own time plus its offset, so 150 under the key at 100 with
  // offset 4 gives 50 + 4 = 54.
  for (const Case& c : {Case{-5, files.image_a, -5, 0}, Case{99, files.image_a, 99, 0},
                        Case{100, files.image_b, 4, 4}, Case{150, files.image_b, 54, 4}}) {
    FileHandleC* handle = nullptr;
    int local = 0;
    param->get_file(c.t, handle, local);
    EXPECT_EQ(handle, c.file) << c.t;
    EXPECT_EQ(local, c.local) << c.t;
    EXPECT_EQ(param->get_time_offset(c.t), c.offset) << c.t;
  }
  param->add_file_references();
  // Each distinct handle in the keys gains one use.
  EXPECT_EQ(files.image_a->get_use_count(), 1);
  EXPECT_EQ(files.image_b->get_use_count(), 1);
  // The scene is referred to by no key, and the call gives 0.
  EXPECT_EQ(param->notify_file_changed(files.scene), 0);
  param->release();
}

TEST(FileParamTest, DurationAndLabels) {
  Files files;
  TimeContextC time_context(120, 4, 2);
  FileParamC* param = any_file();
  // Without a file, the duration is -1 and the start label is 0.
  EXPECT_EQ(param->get_duration(0, &time_context), -1);
  EXPECT_EQ(param->get_start_label(0, &time_context), 0.0f);
  param->set_file(0, files.scene);
  param->set_time_scale(0, 2.0f);
  // A scale of 2 turns the scene's 100 into 50; a scale of 0 gives -1.
  EXPECT_EQ(param->get_duration(0, &time_context), 50);
  param->set_time_scale(0, 0.0f);
  EXPECT_EQ(param->get_duration(0, &time_context), -1);
  EXPECT_EQ(param->get_end_label(0, &time_context), 2.5f);
  param->release();
}

TEST(FileParamTest, CloneKeepsTheMappingButNotTheKeys) {
  Files files;
  FileParamC* param = any_file();
  param->set_file(0, files.image_a);
  param->set_time_offset(0, 10);
  param->set_time_scale(0, 3.0f);
  param->add_flags(PARAM_ANIMATED);
  param->set_file(50, files.image_b);
  auto* clone = static_cast<FileParamC*>(param->clone());
  // The clone has no keys; its unanimated value is the last handle set, image_b, together with the
  // offset and scale set before animation began.
  EXPECT_EQ(clone->get_controller()->get_key_count(), 0);
  EXPECT_EQ(clone->get_file_handle(0), files.image_b);
  EXPECT_EQ(clone->get_time_offset(0), 10);
  EXPECT_EQ(clone->get_time_scale(0), 3.0f);
  EXPECT_EQ(clone->get_class_filter(), CLASS_NONE);
  clone->release();
  param->release();
}

TEST(FileParamTest, RoundTripPatchesHandles) {
  Files files;
  FileParamC* param = FileParamC::create(nullptr, "File", SUPERCLASS_IMAGE_IMPORT, CLASS_NONE, 0,
                                         8, true);
  param->set_file(0, files.image_b);
  param->set_time_offset(0, -7);
  param->set_time_scale(0, 0.25f);
  param->add_flags(PARAM_ANIMATED);
  param->set_file(0, files.image_a);
  param->set_file(64, files.image_b);
  const auto first = save_object(*param);
  FileParamC loaded;
  auto result = load_object(first, loaded, nullptr, &files.list);
  EXPECT_EQ(result.status, IO_OK);
  EXPECT_TRUE(result.errors.empty());
  // The three handles patched are the unanimated image_b and the keys at 0 and 64.
  EXPECT_EQ(result.patch_count, 3);  // the stored handle and both keys
  EXPECT_EQ(loaded.get_super_class_filter(), SUPERCLASS_IMAGE_IMPORT);
  EXPECT_EQ(loaded.get_file_handle(10), files.image_a);
  EXPECT_EQ(loaded.get_file_handle(70), files.image_b);
  // With animation off, the unanimated value shows again, and the keys did not overwrite it.
  loaded.del_flags(PARAM_ANIMATED);
  EXPECT_EQ(loaded.get_file_handle(0), files.image_b);
  EXPECT_EQ(loaded.get_time_offset(0), -7);
  loaded.add_flags(PARAM_ANIMATED);
  // The same bytes come back, so the filter, the unanimated value and both keys all survive a load
  // and a second save.
  EXPECT_EQ(save_object(loaded), first);
  param->release();
}

TEST(FileParamTest, WithoutAFileNoFiltersAreStored) {
  FileParamC* param = FileParamC::create(nullptr, "File", SUPERCLASS_IMAGE_IMPORT,
                                         composition_test::TEST_IMAGE_CLASS, 0, 8, true);
  FileParamC loaded;
  auto result = load_object(save_object(*param), loaded);
  EXPECT_EQ(result.patch_count, 0);
  // With no file set, the saved bytes hold no filter, so the loaded copy keeps SUPERCLASS_NONE and
  // nothing is patched.
  EXPECT_EQ(loaded.get_super_class_filter(), SUPERCLASS_NONE);
  param->release();
}

TEST(FileParamTest, FloatKeysAreNeverTakenForFileKeys) {
  // The controller chunk says "float" whatever the parameter is; its float keys (with
  // the file flag set in their stored flags) must not be read as file keys.
  MemChunkWriterC writer;
  writer.open_memory(nullptr, 0);
  // Builds a saved parameter by hand: flags with the file and animated bits, then a controller
  // holding two key chunks at times 0 and 50, each with the value 123 and the KEY_FILE byte.
  writer.begin_chunk(0x2000, 1);
  writer.begin_chunk(0x1000, 1);
  writer.write_u32(PARAM_DEFAULT_FLAG | PARAM_FILE_FLAG | PARAM_ANIMATED);
  writer.write_i32(60);
  writer.end_chunk();
  writer.begin_chunk(0x8002, 1);
  writer.begin_chunk(0x1000, 1);
  for (uint8_t b : {1, 2, 1, 1}) writer.write_u8(b);
  writer.end_chunk();
  for (int time : {0, 50}) {
    writer.begin_chunk(0x2000, 1);
    writer.write_u8(2);
    writer.write_u8(1);
    writer.write_float(123.0f);
    writer.write_i32(time);
    writer.write_u8(KEY_FILE);
    for (int i = 0; i < 5; ++i) writer.write_float(0.0f);
    writer.end_chunk();
  }
  writer.end_chunk();
  writer.end_chunk();
  writer.close();
  Files files;
  FileParamC loaded;
  EXPECT_EQ(load_object(with_magic(writer.get_bytes()), loaded).status, IO_OK);
  ASSERT_EQ(loaded.get_controller()->get_key_count(), 2);
  FileHandleC* handle = files.image_a;
  int local = 9;
  loaded.get_file(25, handle, local);
  // get_file clears the handle passed in even though it held image_a, since no key gives a file.
  EXPECT_EQ(handle, nullptr);
  loaded.set_file(25, files.image_a);  // the key added is numeric: left alone
  loaded.set_time_offset(0, 3);
  loaded.add_file_references();
  EXPECT_EQ(loaded.notify_file_changed(files.image_a), 0);
  // The offset change, the reference pass and the change notice all leave the numeric keys
  // untouched: the offset stays 0, notify gives 0 and image_a gains no use.
  EXPECT_EQ(loaded.get_time_offset(0), 0);
  EXPECT_EQ(files.image_a->get_use_count(), 0);
}
