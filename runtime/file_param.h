#pragma once

#include "runtime/class_id.h"
#include "runtime/param.h"

class FileHandleC;
class FileKeyC;
class TimeContextC;

// The parameter through which an effect refers to an imported file: a file handle of the
// document's file list (not owned), restricted by a class and a super-class filter, and a
// mapping (offset, then scale) from the effect's time onto the file's own time. Animated,
// it switches between files through file keys.
class FileParamC : public ParamC {
 public:
  // No filters, no file, offset 0, scale 1, a new file controller.
  FileParamC();
  explicit FileParamC(FileParamC* source) : ParamC(source) {}
  ~FileParamC() override = default;

  // A new parameter owned by the caller (normally handed to a group at once).
  static FileParamC* create(ParamGroupC* owner, const char* name, SuperClassIdC super_class_filter,
                            ClassIdC class_filter, int id, int style, bool animatable);

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;
  // Both take the base fields, the handle, the filters, offset and scale; the keys stay
  // with the object that had them.
  void copy(EditableC* other) override;
  void restore(EditableC* other) override;
  // Stored file references use the handle's host value, which a saving host sets to the
  // handle's index in the file list.
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;
  int get_type() override;
  // Ignored.
  void set_increment(float increment) override;
  // 1.
  float get_increment() override;
  // Writes nothing; false.
  bool get_min_max(float* min, float* max) override;

  // Sets the file (null when it does not pass the filters) and notifies the owner.
  virtual int set_file(int time, FileHandleC* file);
  // The file in force at time and the file's local time there.
  virtual void get_file(int time, FileHandleC*& out_handle, int& out_local_time);
  virtual FileHandleC* get_file_handle(int time);
  virtual SuperClassIdC get_super_class_filter();
  virtual ClassIdC get_class_filter();
  virtual void set_super_class_filter(SuperClassIdC filter);
  virtual void set_class_filter(ClassIdC filter);
  virtual int set_time_offset(int time, int offset);
  virtual int set_time_scale(int time, float scale);
  virtual int get_time_offset(int time);
  virtual float get_time_scale(int time);
  // The file's length in effect ticks; -1 without a file (or with scale 0).
  virtual int get_duration(int time, TimeContextC* time_context);
  virtual float get_start_label(int time, TimeContextC* time_context);
  virtual float get_end_label(int time, TimeContextC* time_context);
  virtual int notify_file_changed(FileHandleC* file);
  // Counts one use on every handle the parameter refers to.
  virtual void add_file_references();

 private:
  bool accepts(FileHandleC* file);
  // The file key in force at time (first key, last key or the one before the first later
  // key), without out-of-range wrapping; null without keys or for a numeric key.
  FileKeyC* key_in_force(int time);
  // Applies change to the file key at time (added when missing) under the parameter's
  // undo record; nothing when the controller makes keys of another kind.
  template <typename Change>
  void change_key(int time, Change change);

  FileHandleC* m_handle = nullptr;
  SuperClassIdC m_super_class_filter;
  ClassIdC m_class_filter;
  int m_offset = 0;
  float m_scale = 1.0f;
};
