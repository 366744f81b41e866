#pragma once

#include <cstdint>
#include <vector>

#include "runtime/editable.h"

class DeviceContextC;
class FileHandleC;
class ImportableC;
class ImportInterfaceC;
class TimeContextC;

// A document's imported files: one handle per file or folder entry, in document order (a
// handle's index is how stored documents refer to it). The list owns the handles and
// their importables; an undo copy owns none.
class FileListC : public EditableC {
 public:
  FileListC() = default;
  explicit FileListC(FileListC* source) : EditableC(source) {}
  // Releases every handle's importable and then the handle, unless this is an undo copy.
  ~FileListC() override;

  // A new empty list, owned by the caller.
  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;
  // Both take over the other list's handle pointers without copying the handles.
  void copy(EditableC* other) override;
  void restore(EditableC* other) override;
  // The document stores files as top-level entries; the list saves and loads nothing.
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;

  // Appends a handle for the importable (taking it over) and returns the handle.
  virtual FileHandleC* add_file(ImportableC* importable, uint32_t flags);
  // Appends a folder entry and returns it.
  virtual FileHandleC* add_folder(const char* name, uint32_t flags);
  virtual int get_file_count();
  // Editing hosts only: both need a valid index and an undo record.
  virtual void reload_file(int index, ImportInterfaceC* import_interface);
  virtual void replace_file(int index, const char* path, ImportInterfaceC* import_interface);
  // The first handle whose importable's file name and extension equal those of file_name,
  // ignoring ASCII case and folders; null when file_name has no name part or nothing
  // matches.
  virtual FileHandleC* find_file(const char* file_name);
  // Null when the index is out of range.
  virtual FileHandleC* get_file(int index);
  virtual FileHandleC* find_equal(ImportableC* importable);
  virtual void remove_file(FileHandleC* handle);
  // Takes the entry out of the list. The list no longer owns the handle and its
  // importable: the undo record (when set) or the caller takes them over, since effects may
  // still point at the handle.
  virtual void delete_file(int index);
  virtual bool edit_file_properties(int index, DeviceContextC* device_context,
                                    TimeContextC* time_context,
                                    ImportInterfaceC* import_interface);

 private:
  void exchange_importable(int index, const char* path, ImportInterfaceC* import_interface);

  std::vector<FileHandleC*> m_files;
};
