/*
 * Implements the test doubles. The importable keeps a file name, a pair of class ids and a
 * settings flag, and it logs each settings-edit call. The import interface logs every requested
 * name before answering from a FileListC. It drops a found handle when the handle has no
 * importable, or when a filter other than NONE does not match the importable's super class or
 * class.
 */
#include "tests/foundation/host_file_fixture.h"

#include "runtime/file_handle.h"

namespace zel_test {

HostTestImportableC::HostTestImportableC(const char* file_name, SuperClassIdC super_class,
                                         ClassIdC class_id, bool has_settings)
    : m_file_name(file_name),
      m_super_class(super_class),
      m_class_id(class_id),
      m_has_settings(has_settings) {}

// A fresh object keeps the ids and the settings flag but gets an empty file name; the undo copy
// below keeps the name as well.
CoreObjectC* HostTestImportableC::create() {
  return new HostTestImportableC("", m_super_class, m_class_id, m_has_settings);
}

EditableC* HostTestImportableC::create_undo_copy() {
  return new HostTestImportableC(m_file_name.c_str(), m_super_class, m_class_id, m_has_settings);
}

void HostTestImportableC::copy(EditableC* other) {
  // Only the file name is copied, and other must be a HostTestImportableC for the cast to hold.
  m_file_name = static_cast<HostTestImportableC*>(other)->m_file_name;
}

void HostTestImportableC::restore(EditableC* other) { copy(other); }

// save and load write and read nothing and report 0.
int HostTestImportableC::save(ChunkWriterC*) { return 0; }

int HostTestImportableC::load(ChunkReaderC*) { return 0; }

bool HostTestImportableC::edit_properties(DeviceContextC* device_context,
                                          TimeContextC* time_context,
                                          ImportInterfaceC* import_interface) {
  settings_calls.push_back({device_context, time_context, import_interface});
  return true;
}

FileHandleC* HostTestImportInterfaceC::request_file(const char* file_name,
                                                    SuperClassIdC super_class_filter,
                                                    ClassIdC class_filter) {
  // The name is logged before the lookup, so misses are recorded too; a null name is logged as an
  // empty string.
  requests.emplace_back(file_name ? file_name : "");
  FileHandleC* handle = m_files->find_file(file_name);
  if (!handle) return nullptr;
  ImportableC* importable = handle->get_importable();
  if (!importable) return nullptr;
  if (super_class_filter != SUPERCLASS_NONE &&
      importable->get_super_class_id() != super_class_filter) {
    return nullptr;
  }
  if (class_filter != CLASS_NONE && importable->get_class_id() != class_filter) return nullptr;
  return handle;
}

}  // namespace zel_test
