/*
 * Test classes and helpers that write objects or whole compositions into in-memory chunk documents
 * and read them back. The two importables keep their data in one 0x1000 chunk, the effect splits
 * itself into base, transform and attributes chunks, and register_test_classes makes all three
 * creatable by class id. save_document writes every file before the scene and sets each handle's
 * host value to its position; load_document keeps the handles it creates in stored order, and
 * patch_and_collect resolves the recorded pointer patches by index after the walk.
 */
#include "tests/runtime/composition_fixture.h"

#include <cstdio>
#include <cstring>

#include "runtime/chunk_depth_guard.h"
#include "runtime/chunk_reader.h"
#include "runtime/chunk_writer.h"
#include "runtime/color_param.h"
#include "runtime/file_handle.h"
#include "runtime/file_list.h"
#include "runtime/file_param.h"
#include "runtime/float_param.h"
#include "runtime/int_param.h"
#include "runtime/mem_chunk_reader.h"
#include "runtime/mem_chunk_writer.h"
#include "runtime/param_list_group.h"
#include "runtime/scene.h"
#include "runtime/text_param.h"
#include "runtime/undo.h"
#include "runtime/vector2_param.h"
#include "runtime/vector3_param.h"

namespace composition_test {

// Live instances of both test importable classes: every constructor adds one and each destructor
// removes one, so a count above zero after a test means an instance was not released, undo copies
// included.
int g_live_importables = 0;

TestImportableC::TestImportableC() { ++g_live_importables; }

TestImportableC::TestImportableC(const char* file_name, int duration)
    : m_file_name(file_name), m_duration(duration) {
  ++g_live_importables;
}

TestImportableC::TestImportableC(TestImportableC* source) : ImportableC(source) {
  ++g_live_importables;
}

TestImportableC::~TestImportableC() { --g_live_importables; }

CoreObjectC* TestImportableC::create() { return new TestImportableC(); }

EditableC* TestImportableC::create_undo_copy() { return new TestImportableC(this); }

void TestImportableC::copy(EditableC* other) {
  auto* importable = static_cast<TestImportableC*>(other);
  m_file_name = importable->m_file_name;
  m_duration = importable->m_duration;
}

void TestImportableC::restore(EditableC* other) { copy(other); }

// One 0x1000 chunk, version 1: the file name as a string, then the duration as a signed 32-bit
// word; only end_chunk's status is returned.
int TestImportableC::save(ChunkWriterC* writer) {
  writer->begin_chunk(0x1000, 1);
  writer->write_string(m_file_name.c_str());
  writer->write_i32(m_duration);
  return writer->end_chunk();
}

// Walks the subchunks of the chunk the reader is in, taking the last 0x1000 chunk of any version
// and skipping every other chunk.
int TestImportableC::load(ChunkReaderC* reader) {
  ChunkDepthGuardC guard(reader);
  int status;
  while ((status = reader->open_chunk()) == IO_OK) {
    if (reader->get_chunk_id() == 0x1000) {
      char name[256];
      int32_t duration = 0;
      int result = reader->read_string(name, sizeof(name));
      // Both fields are read before either is stored, so a failed read keeps the old name and
      // duration; the early return skips close_chunk.
      if (result == IO_OK) result = reader->read_i32(duration);
      if (result != IO_OK) return result;
      m_file_name = name;
      m_duration = duration;
    }
    reader->close_chunk();
  }
  // IO_END marks a clean end of the subchunks and is answered as IO_OK; any other status from
  // open_chunk passes through.
  return status == IO_END ? IO_OK : status;
}

TestImageImportableC::TestImageImportableC(const char* file_name) : m_file_name(file_name) {
  ++g_live_importables;
}

TestImageImportableC::~TestImageImportableC() { --g_live_importables; }

void TestImageImportableC::copy(EditableC* other) {
  m_file_name = static_cast<TestImageImportableC*>(other)->m_file_name;
}

int TestImageImportableC::save(ChunkWriterC* writer) {
  writer->begin_chunk(0x1000, 1);
  writer->write_string(m_file_name.c_str());
  return writer->end_chunk();
}

int TestImageImportableC::load(ChunkReaderC* reader) {
  ChunkDepthGuardC guard(reader);
  int status;
  while ((status = reader->open_chunk()) == IO_OK) {
    if (reader->get_chunk_id() == 0x1000) {
      char name[256];
      const int result = reader->read_string(name, sizeof(name));
      if (result != IO_OK) return result;
      m_file_name = name;
    }
    reader->close_chunk();
  }
  return status == IO_END ? IO_OK : status;
}

// Transform (group 0) holds Position, Scale and Alpha; Attributes (group 1) holds Image, Mode,
// Tint, Caption and Axis. The accessors below find each parameter by the number that follows its
// default here, Position 0 to Alpha 2 and Image 0 to Axis 4, so the two must change together.
TestEffectC::TestEffectC() {
  m_matrix.set_identity();
  m_transform = ParamListGroupC::create(this, "Transform", 0);
  m_transform->add_parameter(Vector2ParamC::create(m_transform, "Position", Vector2C(0, 0), 0,
                                                   0x81, true, Vector2C(0, 0), Vector2C(0, 0),
                                                   0.1f));
  m_transform->add_parameter(Vector2ParamC::create(m_transform, "Scale", Vector2C(1, 1), 1, 0x21,
                                                   true, Vector2C(0, 0), Vector2C(0, 0), 0.01f));
  m_transform->add_parameter(
      FloatParamC::create(m_transform, "Alpha", 1.0f, 2, 1, true, 0.0f, 1.0f, 0.01f));
  m_attributes = ParamListGroupC::create(this, "Attributes", 1);
  m_attributes->add_parameter(FileParamC::create(m_attributes, "Image", SUPERCLASS_IMAGE_IMPORT,
                                                 CLASS_NONE, 0, 8, true));
  IntParamC* mode = IntParamC::create(m_attributes, "Mode", 1, 1, 2, true, 0, 3, 1);
  mode->add_label(0, "Off");
  mode->add_label(1, "On");
  m_attributes->add_parameter(mode);
  m_attributes->add_parameter(
      ColorParamC::create(m_attributes, "Tint", ColorC(1, 1, 1, 1), 2, 4, true));
  m_attributes->add_parameter(TextParamC::create(m_attributes, "Caption", "hello", 3, 1));
  m_attributes->add_parameter(Vector3ParamC::create(m_attributes, "Axis", Vector3C(0, 0, 1), 4,
                                                    1, true, Vector3C(-1, -1, -1),
                                                    Vector3C(1, 1, 1), 0.1f));
}

TestEffectC::TestEffectC(TestEffectC* source) : EffectC(source) {}

// Only an effect that is not an undo copy releases the groups, since restore hands the copy's
// group pointers to the live effect and a release here would free groups it still uses.
TestEffectC::~TestEffectC() {
  if (is_undo_copy()) return;
  release_object(m_transform);
  release_object(m_attributes);
}

// Group contents are copied into this effect's own groups; a group this effect lacks is skipped.
void TestEffectC::copy(EditableC* other) {
  auto* effect = static_cast<TestEffectC*>(other);
  EffectC::copy(other);
  if (m_transform != nullptr) m_transform->copy(effect->m_transform);
  if (m_attributes != nullptr) m_attributes->copy(effect->m_attributes);
}

// Unlike copy, the group pointers themselves are taken over from other, not their contents.
void TestEffectC::restore(EditableC* other) {
  auto* effect = static_cast<TestEffectC*>(other);
  EffectC::restore(other);
  m_transform = effect->m_transform;
  m_attributes = effect->m_attributes;
}

// Three version-1 subchunks: 0x1000 for EffectC's own data, 0x2000 for the transform group, 0x3000
// for the attributes; only the attributes group's save status is returned.
int TestEffectC::save(ChunkWriterC* writer) {
  writer->begin_chunk(0x1000, 1);
  EffectC::save(writer);
  writer->end_chunk();
  writer->begin_chunk(0x2000, 1);
  m_transform->save(writer);
  writer->end_chunk();
  writer->begin_chunk(0x3000, 1);
  const int status = m_attributes->save(writer);
  writer->end_chunk();
  return status;
}

// Dispatches version-1 subchunks by id and skips other versions and ids unread; a sub-load
// answering IO_END counts as success. Unlike the importables, a clean end returns open_chunk's
// IO_END itself, which load_document accepts.
int TestEffectC::load(ChunkReaderC* reader) {
  ChunkDepthGuardC guard(reader);
  int status;
  while ((status = reader->open_chunk()) == IO_OK) {
    int result = IO_OK;
    if (reader->get_chunk_version() == 1) {
      switch (reader->get_chunk_id()) {
        case 0x1000: result = EffectC::load(reader); break;
        case 0x2000: result = m_transform->load(reader); break;
        case 0x3000: result = m_attributes->load(reader); break;
        default: break;
      }
    }
    if (result != IO_OK && result != IO_END) return result;
    reader->close_chunk();
  }
  return status;
}

ParamGroupC* TestEffectC::get_param_group(int index) {
  if (index == 0) return m_transform;
  if (index == 1) return m_attributes;
  return nullptr;
}

// The undo pointer begin_undo hands back is put back with set_undo afterwards, so the effect's
// undo applies to this one set_file only.
void TestEffectC::set_default_file(int time, FileHandleC* file) {
  FileParamC* param = image();
  UndoC* previous = param->begin_undo(get_undo());
  param->set_file(time, file);
  param->set_undo(previous);
}

ParamC* TestEffectC::get_default_param(int kind) {
  if (kind == 1) return position();
  if (kind == 3) return scale();
  return nullptr;
}

// Records each call in order and answers 7 whatever the arguments, so a test can see the value
// passed back.
int TestEffectC::update_notify(int group_id, int param_id, int time) {
  m_notifications.push_back(Notification{group_id, param_id, time});
  return 7;
}

Vector2ParamC* TestEffectC::position() {
  return static_cast<Vector2ParamC*>(m_transform->find_parameter(0));
}
Vector2ParamC* TestEffectC::scale() {
  return static_cast<Vector2ParamC*>(m_transform->find_parameter(1));
}
FloatParamC* TestEffectC::alpha() {
  return static_cast<FloatParamC*>(m_transform->find_parameter(2));
}
FileParamC* TestEffectC::image() {
  return static_cast<FileParamC*>(m_attributes->find_parameter(0));
}
IntParamC* TestEffectC::mode() { return static_cast<IntParamC*>(m_attributes->find_parameter(1)); }
ColorParamC* TestEffectC::tint() {
  return static_cast<ColorParamC*>(m_attributes->find_parameter(2));
}
TextParamC* TestEffectC::caption() {
  return static_cast<TextParamC*>(m_attributes->find_parameter(3));
}
Vector3ParamC* TestEffectC::axis() {
  return static_cast<Vector3ParamC*>(m_attributes->find_parameter(4));
}

// The descriptors are function statics; calling this again registers them again, and lookups still
// return the first registration.
void register_test_classes(ClassRegistryC& registry) {
  static TestDescC<TestEffectC> effect_desc(CLASS_TYPE_EFFECT, TEST_EFFECT_CLASS,
                                            SUPERCLASS_EFFECT, "Test Effect");
  static TestDescC<TestImportableC> importable_desc(CLASS_TYPE_IMPORTER, TEST_IMPORTABLE_CLASS,
                                                    SUPERCLASS_IMPORT, "Test Importable");
  static TestDescC<TestImageImportableC> image_desc(CLASS_TYPE_IMPORTER, TEST_IMAGE_CLASS,
                                                    SUPERCLASS_IMAGE_IMPORT, "Test Image");
  registry.register_class(&effect_desc);
  registry.register_class(&importable_desc);
  registry.register_class(&image_desc);
}

namespace {

// An empty chunk after the object's, so closing the object's chunk does not end the
// document (which makes IO_END sticky) and the depth a load leaves behind can be seen.
void write_trailer(ChunkWriterC& writer) {
  writer.begin_chunk(0x7E57, 1);
  writer.end_chunk();
}

}  // namespace

// Wraps the object's save in a version-1 chunk with the given id, then adds the empty trailer; the
// write statuses are not checked.
std::vector<uint8_t> save_object(EditableC& object, uint32_t chunk_id) {
  MemChunkWriterC writer;
  writer.open_memory(DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH);
  writer.begin_chunk(chunk_id, 1);
  object.save(&writer);
  writer.end_chunk();
  write_trailer(writer);
  writer.close();
  return writer.get_bytes();
}

std::vector<uint8_t> with_magic(const std::vector<uint8_t>& chunks) {
  // The same empty trailer write_trailer produces: id 0x7E57, version 1 and size 12, each
  // little-endian, the size being the header alone.
  static const uint8_t trailer[12] = {0x57, 0x7E, 0, 0, 1, 0, 0, 0, 12, 0, 0, 0};
  std::vector<uint8_t> bytes(DOCUMENT_MAGIC_LENGTH + chunks.size() + sizeof(trailer));
  std::memcpy(bytes.data(), DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH);
  // memcpy with a null pointer is undefined even for zero bytes, and an empty vector's data() may
  // be null.
  if (!chunks.empty()) std::memcpy(bytes.data() + DOCUMENT_MAGIC_LENGTH, chunks.data(), chunks.size());
  std::memcpy(bytes.data() + DOCUMENT_MAGIC_LENGTH + chunks.size(), trailer, sizeof(trailer));
  return bytes;
}

namespace {

// patch_count is recorded even without handles. Each patch index selects a handle in list order;
// an index outside the list, or a null entry left for a class the registry could not create, adds
// a reader error and stays unpatched. Errors are collected after patching so those texts are
// included.
void patch_and_collect(MemChunkReaderC& reader, const std::vector<FileHandleC*>* handles,
                       LoadResult& result) {
  result.patch_count = reader.get_pointer_patch_count();
  if (handles != nullptr) {
    for (int i = 0; i < reader.get_pointer_patch_count(); ++i) {
      const int32_t index = reader.get_pointer_patch_index(i);
      if (index < 0 || index >= static_cast<int32_t>(handles->size()) ||
          (*handles)[index] == nullptr) {
        reader.add_error("Load Doc: FileHandle patching failed.");
        continue;
      }
      *static_cast<FileHandleC**>(reader.get_pointer_patch_address(i)) = (*handles)[index];
    }
  }
  result.reader_error = reader.get_error();
  for (int i = 0; i < reader.get_error_count(); ++i) result.errors.push_back(reader.get_error_text(i));
}

}  // namespace

// Returns a default LoadResult if the document or its first chunk does not open. Depth is recorded
// on both sides of object.load so a test can see whether the load left the reader where it found
// it.
LoadResult load_object(const std::vector<uint8_t>& document, EditableC& object,
                       ClassRegistryC* registry, FileListC* files) {
  LoadResult result;
  MemChunkReaderC reader(registry);
  if (reader.open_memory(document.data(), document.size(), DOCUMENT_MAGIC,
                         DOCUMENT_MAGIC_LENGTH) != IO_OK ||
      reader.open_chunk() != IO_OK) {
    return result;
  }
  result.depth_before = reader.get_chunk_depth();
  result.status = object.load(&reader);
  result.depth_after = reader.get_chunk_depth();
  reader.close_chunk();
  std::vector<FileHandleC*> handles;
  if (files != nullptr) {
    for (int i = 0; i < files->get_file_count(); ++i) handles.push_back(files->get_file(i));
  }
  patch_and_collect(reader, files != nullptr ? &handles : nullptr, result);
  return result;
}

// Each file gets a 0x1000 chunk, version 0x10000, holding both class id words, the class name and
// the importable's own data, with its host value set to its index; the scene follows in one 0x2000
// chunk.
std::vector<uint8_t> save_document(SceneC& scene, FileListC& files) {
  MemChunkWriterC writer;
  writer.open_memory(DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH);
  for (int i = 0; i < files.get_file_count(); ++i) {
    FileHandleC* handle = files.get_file(i);
    handle->set_host_value(i);
    ImportableC* importable = handle->get_importable();
    writer.begin_chunk(0x1000, 0x10000);
    writer.write_u32(importable->get_class_id().get_id_a());
    writer.write_u32(importable->get_class_id().get_id_b());
    writer.write_string(importable->get_class_name());
    importable->save(&writer);
    writer.end_chunk();
  }
  writer.begin_chunk(0x2000, 1);
  scene.save(&writer);
  writer.end_chunk();
  writer.close();
  return writer.get_bytes();
}

LoadResult load_document(const std::vector<uint8_t>& document, SceneC& scene, FileListC& files,
                         ClassRegistryC& registry) {
  LoadResult result;
  MemChunkReaderC reader(&registry);
  if (reader.open_memory(document.data(), document.size(), DOCUMENT_MAGIC,
                         DOCUMENT_MAGIC_LENGTH) != IO_OK) {
    return result;
  }
  std::vector<FileHandleC*> handles;
  int status;
  while ((status = reader.open_chunk()) == IO_OK) {
    int chunk_status = IO_OK;
    // Files are read only from version 0x10000; the scene chunk below is taken at any version, and
    // other chunks are skipped.
    if (reader.get_chunk_id() == 0x1000 && reader.get_chunk_version() == 0x10000) {
      uint32_t id_a = 0;
      uint32_t id_b = 0;
      char name[2048];
      reader.read_u32(id_a);
      reader.read_u32(id_b);
      reader.read_string(name, sizeof(name));
      CoreObjectC* object = registry.create_object(ClassIdC(id_a, id_b));
      if (object != nullptr) {
        auto* importable = static_cast<ImportableC*>(object);
        chunk_status = importable->load(&reader);
        // The handle is added only after the importable has loaded, at the next index, matching
        // the host value save_document gave it.
        handles.push_back(files.add_file(importable, 0));
      } else {
        // A null entry keeps later handles at their saved indices; the read error then ends the
        // walk after this chunk is closed.
        handles.push_back(nullptr);
        chunk_status = IO_READ_ERROR;
      }
    } else if (reader.get_chunk_id() == 0x2000) {
      chunk_status = scene.load(&reader);
    }
    reader.close_chunk();
    if (chunk_status != IO_OK && chunk_status != IO_END) {
      status = chunk_status;
      break;
    }
  }
  result.status = status;
  patch_and_collect(reader, &handles, result);
  return result;
}

}  // namespace composition_test
