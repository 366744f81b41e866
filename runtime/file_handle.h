#pragma once

#include <cstdint>
#include <string>

#include "runtime/editable.h"

class ImportableC;

// Kind bit of a folder entry.
constexpr uint32_t FILE_KIND_FOLDER = 1;

// One entry of a document's file list: points to the importable that holds a file's
// content (owned by the file list, not by the handle) or, as a folder entry, to none.
// Effects refer to files only through handles.
class FileHandleC : public EditableC {
 public:
  FileHandleC() = default;
  explicit FileHandleC(FileHandleC* source) : EditableC(source) {}
  ~FileHandleC() override = default;

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;
  // Both take over use count, importable, flags, kind and name, not folder index or host
  // value.
  void copy(EditableC* other) override;
  void restore(EditableC* other) override;
  // The document stores handles as top-level entries; a handle saves and loads nothing.
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;

  virtual ImportableC* get_importable();
  virtual void set_importable(ImportableC* importable);
  // The index under which a saving host stores references to this handle; -1 until set.
  virtual int get_host_value();
  virtual void set_host_value(int value);
  virtual void add_use();
  virtual void reset_uses();
  virtual int get_use_count();
  virtual uint32_t get_flags();
  virtual void set_flags(uint32_t flags);
  virtual int get_folder_index();
  virtual void set_folder_index(int index);
  // The folder's name; file entries take their name from the importable.
  virtual const char* get_name();
  virtual void set_name(const char* name);
  virtual void set_kind(uint32_t kind);
  virtual void add_kind(uint32_t bits);
  virtual void del_kind(uint32_t bits);
  virtual void toggle_kind(uint32_t bits);
  virtual uint32_t get_kind();

 private:
  int m_use_count = 0;
  ImportableC* m_importable = nullptr;
  int m_host_value = -1;
  uint32_t m_flags = 0;
  int m_folder_index = -1;
  uint32_t m_kind = 0;
  std::string m_name;
};
