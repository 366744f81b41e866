/*
 * Holds an ordered list of runtime parameters behind the ParamGroupC interface. save stores each
 * parameter's type, name and style, so load can rebuild it through CreateParameter before it reads
 * its own data. copy builds fresh parameters, while restore and the undo-copy constructor share
 * pointers, so only a group that is not an undo copy releases them. A parameter's id travels in
 * its chunk id, not in the chunk body, and its place in the list is separate from that id.
 */
#include "engine/foundation/exposed_param_group.h"

#include <algorithm>
#include <string>

#include "runtime/chunk_reader.h"
#include "runtime/chunk_table.h"
#include "runtime/chunk_writer.h"
#include "runtime/class_id.h"
#include "runtime/color.h"
#include "runtime/color_param.h"
#include "runtime/file_param.h"
#include "runtime/float_param.h"
#include "runtime/int_param.h"
#include "runtime/param.h"
#include "runtime/text_param.h"
#include "runtime/vector2.h"
#include "runtime/vector2_param.h"
#include "runtime/vector3.h"
#include "runtime/vector3_param.h"

namespace zel {

namespace {

// These are the chunk ids of the group part and the parameter list; a parameter's chunk id is
// CHUNK_FIRST_PARAM plus its id.
constexpr uint32_t CHUNK_GROUP = 0x1000;
constexpr uint32_t CHUNK_PARAMETERS = 0x1500;
constexpr uint32_t CHUNK_FIRST_PARAM = 0x2000;
// Parameter names are read into a buffer of this many bytes (255 and the terminator).
constexpr uint32_t NAME_BUFFER = 256;

}  // namespace

ExposedParamGroup::~ExposedParamGroup() {
  if (!is_undo_copy()) ReleaseParameters();
}

void ExposedParamGroup::ReleaseParameters() {
  // Parameters are handed to release_object rather than deleted, and the list is emptied so no
  // pointer to them remains.
  for (ParamC* param : m_params) release_object(param);
  m_params.clear();
}

CoreObjectC* ExposedParamGroup::create() { return new ExposedParamGroup(); }

EditableC* ExposedParamGroup::create_undo_copy() { return new ExposedParamGroup(this); }

ParamC* ExposedParamGroup::CreateParameter(int32_t type, const char* name, int32_t id,
                                           int32_t style) {
  switch (type) {
    case PARAM_TYPE_INT:
      return IntParamC::create(this, name, 0, id, style, true, 0, 0, 1);
    case PARAM_TYPE_FLOAT:
      return FloatParamC::create(this, name, 0.0f, id, style, true, 0.0f, 0.0f, 0.01f);
    case PARAM_TYPE_VECTOR2:
      return Vector2ParamC::create(this, name, Vector2C(0, 0), id, style, true, Vector2C(0, 0),
                                   Vector2C(0, 0), 0.1f);
    case PARAM_TYPE_VECTOR3:
      return Vector3ParamC::create(this, name, Vector3C(0, 0, 0), id, style, true,
                                   Vector3C(0, 0, 0), Vector3C(0, 0, 0), 0.1f);
    case PARAM_TYPE_COLOR:
      return ColorParamC::create(this, name, ColorC{0.0f, 0.0f, 0.0f, 1.0f}, id, style, true);
    case PARAM_TYPE_TEXT:
      return TextParamC::create(this, name, name, id, style);
    case PARAM_TYPE_FILE:
      return FileParamC::create(this, name, SuperClassIdC(0), ClassIdC(0, 0), id, style, false);
    default:
      return nullptr;
  }
}

void ExposedParamGroup::copy(EditableC* other) {
  auto* group = static_cast<ExposedParamGroup*>(other);
  if (group == this) return;
  ParamGroupC::copy(other);
  // An undo copy's list holds its source's parameters, so it is only emptied, while a normal group
  // releases its own.
  if (is_undo_copy()) {
    m_params.clear();
  } else {
    ReleaseParameters();
  }
  for (ParamC* param : group->m_params) {
    ParamC* made = CreateParameter(param->get_type(), param->get_name(), param->get_id(),
                                   param->get_style());
    // A parameter of a type that CreateParameter does not know is skipped, so the copy can hold
    // fewer parameters than the source.
    if (made == nullptr) continue;
    made->copy(param);
    m_params.push_back(made);
  }
}

void ExposedParamGroup::restore(EditableC* other) {
  auto* group = static_cast<ExposedParamGroup*>(other);
  if (group == this) return;
  ParamGroupC::restore(other);
  // A parameter the other does not share would be left with no owner at all.
  if (!is_undo_copy()) {
    for (ParamC* param : m_params) {
      if (std::find(group->m_params.begin(), group->m_params.end(), param) ==
          group->m_params.end()) {
        release_object(param);
      }
    }
  }
  // From here both groups hold the same parameter pointers, and only the one that is not an undo
  // copy releases them.
  m_params = group->m_params;
}

int ExposedParamGroup::save(ChunkWriterC* writer) {
  writer->begin_chunk(CHUNK_GROUP, 1);
  ParamGroupC::save(writer);
  // The flags are written as a signed 32-bit value and read back the same way in load, so the bit
  // pattern survives.
  writer->write_i32(static_cast<int32_t>(get_flags()));
  writer->end_chunk();
  writer->begin_chunk(CHUNK_PARAMETERS, 1);
  writer->write_i32(static_cast<int32_t>(m_params.size()));
  for (ParamC* param : m_params) {
    // A parameter with id 3 is stored in chunk 0x2003, and load recovers the id by subtracting
    // CHUNK_FIRST_PARAM.
    writer->begin_chunk(CHUNK_FIRST_PARAM + static_cast<uint32_t>(param->get_id()), 1);
    writer->write_i32(param->get_type());
    // The reader takes at most 255 bytes of a name.
    std::string name(param->get_name());
    writer->write_string(name.substr(0, NAME_BUFFER - 1).c_str());
    writer->write_i32(param->get_style());
    param->save(writer);
    writer->end_chunk();
  }
  writer->end_chunk();
  // The writer's statuses are not checked; save returns IO_OK whatever they were.
  return IO_OK;
}

int ExposedParamGroup::load(ChunkReaderC* reader) {
  static constexpr ChunkReadC<ExposedParamGroup> CHUNKS[] = {
      {CHUNK_GROUP, 1,
       [](ExposedParamGroup& group, ChunkReaderC* reader) {
         group.ParamGroupC::load(reader);
         int32_t flags = 0;
         const int result = reader->read_i32(flags);
         // The flags are set only when their read succeeds, so a short chunk leaves them as
         // ParamGroupC::load left them.
         if (result == IO_OK) group.set_flags(static_cast<uint32_t>(flags));
         return result;
       }},
      {CHUNK_PARAMETERS, 1,
       [](ExposedParamGroup& group, ChunkReaderC* reader) { return group.LoadParameters(reader); }},
  };
  return ended_well(load_chunk_table(reader, *this, CHUNKS));
}

int ExposedParamGroup::LoadParameters(ChunkReaderC* reader) {
  int32_t count = 0;
  int status = reader->read_i32(count);
  if (status != IO_OK) return status;
  // The count is only trusted as far as parameter chunks follow: a list that ends early is
  // broken, and nothing is allocated ahead of the chunks.
  for (int32_t i = 0; i < count; ++i) {
    status = reader->open_chunk();
    if (status == IO_END) return IO_READ_ERROR;
    if (status != IO_OK) return status;
    // Chunk 0x2003 gives parameter id 3, matching save.
    const int32_t param_id = static_cast<int32_t>(reader->get_chunk_id() - CHUNK_FIRST_PARAM);
    int32_t type = 0;
    int32_t style = 0;
    // The buffer is zeroed and read_string is bounded by its size.
    char name[NAME_BUFFER] = {};
    status = reader->read_i32(type);
    if (status == IO_OK) status = reader->read_string(name, sizeof(name));
    if (status == IO_OK) status = reader->read_i32(style);
    if (status != IO_OK) return status;
    // An unknown type gives null: nothing of the chunk body is read, the chunk is closed, and the
    // loop goes on to the next parameter.
    ParamC* param = CreateParameter(type, name, param_id, style);
    if (param != nullptr) {
      status = param->load(reader);
      // Kept also when its load failed, as the group that fails with it is: it may have
      // recorded a file reference, which must point into a live object.
      m_params.push_back(param);
      // IO_END from the parameter's own load counts as success.
      if (status != IO_OK && status != IO_END) return status;
    }
    status = reader->close_chunk();
    if (status != IO_OK) return status;
  }
  return IO_OK;
}

int ExposedParamGroup::get_parameter_count() { return static_cast<int>(m_params.size()); }

ParamC* ExposedParamGroup::get_parameter(int index) {
  if (index < 0 || index >= static_cast<int>(m_params.size())) return nullptr;
  return m_params[static_cast<size_t>(index)];
}

int ExposedParamGroup::notify_parent(int, int) { return 0; }

void ExposedParamGroup::AddParameter(ParamC* param) {
  if (param != nullptr) m_params.push_back(param);
}

void ExposedParamGroup::RemoveParameter(int32_t index) {
  // Only the list entry goes. Later parameters keep their ids, so after a removal ids and indexes
  // can differ.
  if (index < 0 || index >= static_cast<int32_t>(m_params.size())) return;
  m_params.erase(m_params.begin() + index);
}

}  // namespace zel
