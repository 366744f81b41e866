#pragma once

// Test doubles for the host bridge's file lookup: an importable with a file name and optional
// settings, and an import interface that answers through a real FileListC the way an editing
// host would (by file name, then the two filters).

#include <string>
#include <vector>

#include "runtime/class_id.h"
#include "runtime/file_list.h"
#include "runtime/import_interface.h"
#include "runtime/importable.h"

namespace zel_test {

const ClassIdC HOST_TEST_IMAGE_CLASS(0x7E570001, 0x10);
const ClassIdC HOST_TEST_SCENE_CLASS(0x7E570002, 0x10);

class HostTestImportableC : public ImportableC {
 public:
  HostTestImportableC(const char* file_name, SuperClassIdC super_class, ClassIdC class_id,
                      bool has_settings = false);

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;
  void copy(EditableC* other) override;
  void restore(EditableC* other) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;
  const char* get_file_name() override { return m_file_name.c_str(); }
  bool edit_properties(DeviceContextC* device_context, TimeContextC* time_context,
                       ImportInterfaceC* import_interface) override;
  bool has_properties() override { return m_has_settings; }
  int initialize(int, DeviceContextC*, TimeContextC*) override { return 1; }
  SuperClassIdC get_super_class_id() override { return m_super_class; }
  ClassIdC get_class_id() override { return m_class_id; }
  const char* get_class_name() override { return "Host Test Importable"; }
  const char* get_info() override { return "host test"; }
  void eval_state(int, DeviceContextC*, TimeContextC*) override {}
  int get_duration(TimeContextC*) override { return -1; }
  double get_start_label(TimeContextC*) override { return 0.0; }
  double get_end_label(TimeContextC*) override { return 0.0; }
  ClassIdC get_default_effect() override { return CLASS_NONE; }

  std::string m_file_name;
  SuperClassIdC m_super_class;
  ClassIdC m_class_id;
  bool m_has_settings;
  // What edit_properties was called with, one entry a call.
  struct SettingsCall {
    DeviceContextC* device_context;
    TimeContextC* time_context;
    ImportInterfaceC* import_interface;
  };
  std::vector<SettingsCall> settings_calls;
};

class HostTestImportInterfaceC : public ImportInterfaceC {
 public:
  explicit HostTestImportInterfaceC(FileListC* files) : m_files(files) {}

  // find_file, then SUPERCLASS_NONE and CLASS_NONE as "any".
  FileHandleC* request_file(const char* file_name, SuperClassIdC super_class_filter,
                            ClassIdC class_filter) override;
  int add_importable(ImportableC*, int) override { return 0; }

  std::vector<std::string> requests;

 private:
  FileListC* m_files;
};

}  // namespace zel_test
