/*
 * Implements the file parameter: an effect's link to one handle of the file list, with a class
 * filter, a super-class filter and an offset-and-scale mapping from effect time onto file time.
 * Each setter either edits a file key through change_key, when writes_keys() holds, or edits the
 * plain fields, and then notifies the owner at the given time. Each reader takes the key in force,
 * or asks the controller, when reads_keys() holds, and otherwise uses m_handle, m_offset and
 * m_scale. On disk a file reference is a number that the loader later turns back into a handle
 * pointer.
 */
#include "runtime/file_param.h"

#include <cstdint>

#include "runtime/chunk_writer.h"
#include "runtime/file_handle.h"
#include "runtime/file_key.h"
#include "runtime/float_to_int.h"
#include "runtime/importable.h"
#include "runtime/key_controller.h"

namespace {

// Chunk layout: the file chunk holds four u32 words (host value, super-class id, then the class
// id's two parts), the time-mapping chunk holds an i32 offset and a float scale, and the keys
// chunk holds whatever the controller writes.
constexpr uint32_t CHUNK_FILE = 0x8000;
constexpr uint32_t CHUNK_TIME_MAPPING = 0x8001;
constexpr uint32_t CHUNK_KEYS = 0x8002;

}  // namespace

FileParamC::FileParamC() {
  m_flags = PARAM_DEFAULT_FLAG | PARAM_FILE_FLAG;
  m_controller = KeyControllerC::create(CONTROLLER_TYPE_FILE);
}

FileParamC* FileParamC::create(ParamGroupC* owner, const char* name,
                               SuperClassIdC super_class_filter, ClassIdC class_filter, int id,
                               int style, bool animatable) {
  auto* param = new FileParamC();
  param->init(owner, name, id, style, animatable);
  param->m_super_class_filter = super_class_filter;
  param->m_class_filter = class_filter;
  return param;
}

CoreObjectC* FileParamC::create() { return new FileParamC(); }

EditableC* FileParamC::create_undo_copy() { return new FileParamC(this); }

void FileParamC::copy(EditableC* other) {
  auto* param = static_cast<FileParamC*>(other);
  copy_base(*param);
  m_handle = param->m_handle;
  m_super_class_filter = param->m_super_class_filter;
  m_class_filter = param->m_class_filter;
  m_offset = param->m_offset;
  m_scale = param->m_scale;
}

void FileParamC::restore(EditableC* other) {
  copy(other);
  // copy() leaves the owner alone; an undo copy keeps its source's.
  m_owner = static_cast<FileParamC*>(other)->m_owner;
}

int FileParamC::save(ChunkWriterC* writer) {
  int status = save_header(writer, false);
  // The keys chunk is written only when the controller has at least one key, so an unanimated
  // parameter stores no empty keys chunk.
  if (m_controller != nullptr && m_controller->get_key_count() > 0) {
    writer->begin_chunk(CHUNK_KEYS, 1);
    m_controller->save(writer);
    status = writer->end_chunk();
  }
  // Without a handle, neither the file chunk nor the time-mapping chunk is written, so offset and
  // scale are stored only alongside a file; on load, the parameter then keeps the values it
  // already holds.
  if (m_handle != nullptr) {
    writer->begin_chunk(CHUNK_FILE, 1);
    writer->write_u32(static_cast<uint32_t>(m_handle->get_host_value()));
    writer->write_u32(m_super_class_filter.get_id());
    writer->write_u32(m_class_filter.get_id_a());
    writer->write_u32(m_class_filter.get_id_b());
    writer->end_chunk();
    writer->begin_chunk(CHUNK_TIME_MAPPING, 1);
    writer->write_i32(m_offset);
    writer->write_float(m_scale);
    status = writer->end_chunk();
  }
  return status;
}

int FileParamC::load(ChunkReaderC* reader) {
  // The lambda runs once per chunk id. Any other id, and a keys chunk when there is no controller,
  // returns IO_OK without reading anything.
  return load_chunks(reader, false, [this, reader](uint32_t id) {
    int status = IO_OK;
    if (id == CHUNK_FILE) {
      // The loop stops at the first failed read and returns before any field changes, so a
      // truncated chunk leaves the filters and the handle as they were.
      uint32_t words[4] = {};
      for (int i = 0; status == IO_OK && i < 4; ++i) status = reader->read_u32(words[i]);
      if (status != IO_OK) return status;
      // The loader replaces the stored index by the handle once the file list is known.
      reader->add_pointer_patch(&m_handle, static_cast<int32_t>(words[0]));
      m_super_class_filter = SuperClassIdC(words[1]);
      m_class_filter = ClassIdC(words[2], words[3]);
    } else if (id == CHUNK_TIME_MAPPING) {
      // Values are read into locals first, so a failed read of either value leaves both m_offset
      // and m_scale unchanged.
      int32_t offset = 0;
      float scale = 1.0f;
      status = reader->read_i32(offset);
      if (status == IO_OK) status = reader->read_float(scale);
      if (status != IO_OK) return status;
      m_offset = offset;
      m_scale = scale;
    } else if (id == CHUNK_KEYS && m_controller != nullptr) {
      status = m_controller->load(reader);
    }
    return status;
  });
}

int FileParamC::get_type() { return PARAM_TYPE_FILE; }
void FileParamC::set_increment(float) {}
float FileParamC::get_increment() { return 1.0f; }
bool FileParamC::get_min_max(float*, float*) { return false; }

// Each filter is checked only when it is set. For example, with the class filter CLASS_NONE and a
// super-class filter set, any importable whose super class matches passes. A null file or a file
// with no importable never passes.
bool FileParamC::accepts(FileHandleC* file) {
  if (file == nullptr) return false;
  ImportableC* importable = file->get_importable();
  if (importable == nullptr) return false;
  if (m_class_filter != CLASS_NONE && m_class_filter != importable->get_class_id()) return false;
  if (m_super_class_filter != SUPERCLASS_NONE &&
      m_super_class_filter != importable->get_super_class_id()) {
    return false;
  }
  return true;
}

template <typename Change>
void FileParamC::change_key(int time, Change change) {
  // An existing key at exactly this time is reused, and one is added only when none exists. Each
  // begin_undo returns the undo record that was active before, and that record is put back
  // afterwards, key first and then controller, so an outer undo scope survives.
  KeyC* key = m_controller->get_key_at_time(time);
  UndoC* previous_controller_undo = m_controller->begin_undo(m_undo);
  if (key == nullptr) key = m_controller->add_key_at_time(time);
  // A controller whose stored type is not the file type makes numeric keys: never taken
  // for file keys.
  if (FileKeyC* file_key = FileKeyC::cast(key)) {
    UndoC* previous_key_undo = file_key->begin_undo(m_undo);
    change(file_key);
    file_key->set_undo(previous_key_undo);
  }
  m_controller->set_undo(previous_controller_undo);
}

int FileParamC::set_file(int time, FileHandleC* file) {
  // A file that fails the filters becomes null, so setting it clears the parameter instead of
  // keeping the old file. m_handle is updated even when keys are written.
  FileHandleC* accepted = accepts(file) ? file : nullptr;
  if (writes_keys()) change_key(time, [accepted](FileKeyC* key) { key->set_file(accepted); });
  m_handle = accepted;
  return notify_owner(time);
}

void FileParamC::get_file(int time, FileHandleC*& out_handle, int& out_local_time) {
  // With keys, the controller computes both the handle and the local time. Without keys, the local
  // time comes from the plain offset and scale.
  if (reads_keys()) {
    m_controller->eval_file(out_handle, out_local_time, time);
    return;
  }
  out_handle = m_handle;
  out_local_time = file_local_time(time, m_offset, m_scale);
}

FileHandleC* FileParamC::get_file_handle(int time) {
  FileHandleC* handle = nullptr;
  int local = 0;
  get_file(time, handle, local);
  return handle;
}

SuperClassIdC FileParamC::get_super_class_filter() { return m_super_class_filter; }
ClassIdC FileParamC::get_class_filter() { return m_class_filter; }
void FileParamC::set_super_class_filter(SuperClassIdC filter) { m_super_class_filter = filter; }
void FileParamC::set_class_filter(ClassIdC filter) { m_class_filter = filter; }

int FileParamC::set_time_offset(int time, int offset) {
  if (writes_keys()) {
    change_key(time, [offset](FileKeyC* key) { key->set_offset(offset); });
  } else {
    m_offset = offset;
  }
  return notify_owner(time);
}

int FileParamC::set_time_scale(int time, float scale) {
  if (writes_keys()) {
    change_key(time, [scale](FileKeyC* key) { key->set_scale(scale); });
  } else {
    m_scale = scale;
  }
  return notify_owner(time);
}

FileKeyC* FileParamC::key_in_force(int time) {
  const int count = m_controller->get_key_count();
  if (count == 0) return nullptr;
  KeyC* first = m_controller->get_key(0);
  KeyC* last = m_controller->get_key(count - 1);
  if (time <= first->time()) return FileKeyC::cast(first);
  if (time >= last->time()) return FileKeyC::cast(last);
  // Keys at 10, 20 and 30: time 5 gives the key at 10, and time 40 gives the key at 30 (both
  // handled by the checks above). Time 20 reaches i = 2, since 30 > 20, and returns the key at 20.
  // Time 25 also stops at i = 2 and returns the key at 20.
  for (int i = 1; i < count; ++i) {
    if (m_controller->get_key(i)->time() > time) return FileKeyC::cast(m_controller->get_key(i - 1));
  }
  return FileKeyC::cast(last);
}

int FileParamC::get_time_offset(int time) {
  if (!reads_keys()) return m_offset;
  const FileKeyC* key = key_in_force(time);
  // With no keys, or when the key in force is numeric, the plain field is returned.
  return key != nullptr ? key->offset() : m_offset;
}

float FileParamC::get_time_scale(int time) {
  if (!reads_keys()) return m_scale;
  const FileKeyC* key = key_in_force(time);
  return key != nullptr ? key->scale() : m_scale;
}

// Example: a file lasting 100 ticks at scale 2 lasts 50 effect ticks, and at scale 0.5 it lasts
// 200. When reading keys, a missing key gives -1 rather than falling back to m_handle.
int FileParamC::get_duration(int time, TimeContextC* time_context) {
  FileHandleC* handle = m_handle;
  float scale = m_scale;
  if (reads_keys()) {
    const FileKeyC* key = key_in_force(time);
    if (key == nullptr) return -1;
    handle = key->file();
    scale = key->scale();
  }
  if (handle == nullptr || handle->get_importable() == nullptr) return -1;
  if (scale == 0.0f) return -1;  // a frozen file has no length in effect time
  const int duration = handle->get_importable()->get_duration(time_context);
  return float_to_int(static_cast<float>(duration) / scale);
}

float FileParamC::get_start_label(int time, TimeContextC* time_context) {
  // get_file_handle goes through get_file, so the labels follow the keyed file when keys are read.
  // Without a file or importable, the result is 0.
  FileHandleC* handle = get_file_handle(time);
  if (handle == nullptr || handle->get_importable() == nullptr) return 0.0f;
  return static_cast<float>(handle->get_importable()->get_start_label(time_context));
}

float FileParamC::get_end_label(int time, TimeContextC* time_context) {
  FileHandleC* handle = get_file_handle(time);
  if (handle == nullptr || handle->get_importable() == nullptr) return 0.0f;
  return static_cast<float>(handle->get_importable()->get_end_label(time_context));
}

int FileParamC::notify_file_changed(FileHandleC* file) {
  // With keys, only the first key that refers to the file triggers a notification, at that key's
  // time; if no key refers to it, 0 is returned. Without keys, a matching file notifies at time 0.
  if (reads_keys()) {
    for (int i = 0; i < m_controller->get_key_count(); ++i) {
      const FileKeyC* key = FileKeyC::cast(m_controller->get_key(i));
      if (key != nullptr && key->file() == file) return notify_owner(key->time());
    }
    return 0;
  }
  return file == m_handle ? notify_owner(0) : 0;
}

void FileParamC::add_file_references() {
  if (reads_keys()) {
    // Each key that refers to a file adds one use, so a file on three keys counts three uses.
    // m_handle is not counted while keys are read.
    for (int i = 0; i < m_controller->get_key_count(); ++i) {
      const FileKeyC* key = FileKeyC::cast(m_controller->get_key(i));
      if (key != nullptr && key->file() != nullptr) key->file()->add_use();
    }
    return;
  }
  if (m_handle != nullptr) m_handle->add_use();
}
