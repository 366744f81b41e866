#pragma once

#include "runtime/key.h"

class FileHandleC;

// A file's own time `time` ticks into its mapping (the effect's time, or the time since the key
// in force): the offset added as ticks add, wrapped (runtime/tick_wrap.h), then scaled. For a
// file parameter without keys and for each of its keys alike.
int file_local_time(int time, int offset, float scale);

// A key of a file parameter: the file in force from the key's time on, and the mapping of
// the effect's time onto the file's own time (offset, then scale).
class FileKeyC : public KeyC {
 public:
  // No file, offset 0, scale 1, KEY_FILE.
  FileKeyC();
  explicit FileKeyC(FileKeyC* source);
  ~FileKeyC() override = default;

  // The key as a file key, or null when it is another kind.
  static FileKeyC* cast(KeyC* key) {
    return key != nullptr && key->get_kind() == Kind::file_key ? static_cast<FileKeyC*>(key)
                                                               : nullptr;
  }

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;
  void copy(EditableC* other) override;
  void restore(EditableC* other) override;
  // byte 2, i32 time, byte flags, i32 offset, f32 scale, i32 the handle's host value (-1
  // without a file).
  int save(ChunkWriterC* writer) override;
  // The stored file index is recorded with the reader for patching once the file list is
  // known.
  int load(ChunkReaderC* reader) override;

  virtual void set_file(FileHandleC* file);
  virtual FileHandleC* get_file();
  virtual void set_scale(float scale);
  virtual float get_scale();
  virtual void set_offset(int offset);
  virtual int get_offset();

  FileHandleC* file() const { return m_file; }
  float scale() const { return m_scale; }
  int offset() const { return m_offset; }

 private:
  int m_offset = 0;
  float m_scale = 1.0f;
  FileHandleC* m_file = nullptr;
};
