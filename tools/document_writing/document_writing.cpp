#include "tools/document_writing/document_writing.h"

#include <cstdint>

#include "runtime/chunk_writer.h"
#include "runtime/document_chunks.h"
#include "runtime/file_handle.h"
#include "runtime/file_list.h"
#include "runtime/importable.h"
#include "runtime/opengl_device.h"
#include "runtime/scene.h"

namespace document_writing {

namespace {

constexpr uint32_t FILE_ENTRY_VERSION = 0x10001;
constexpr uint32_t CHUNK_VERSION = 0x10000;

void write_file_entry(ChunkWriterC& writer, FileHandleC& handle) {
  writer.begin_chunk(CHUNK_FILE_ENTRY, FILE_ENTRY_VERSION);
  if ((handle.get_kind() & FILE_KIND_FOLDER) != 0) {
    writer.write_u32(FILE_ENTRY_FOLDER);
    writer.write_i32(handle.get_folder_index());
    writer.write_string(handle.get_name());
  } else {
    ImportableC* importable = handle.get_importable();
    writer.write_u32(0);
    writer.write_i32(handle.get_folder_index());
    writer.write_u32(importable->get_class_id().get_id_a());
    writer.write_u32(importable->get_class_id().get_id_b());
    writer.write_string(importable->get_class_name());
    importable->save(&writer);
  }
  writer.end_chunk();
}

}  // namespace

void write_document(ChunkWriterC& writer, SceneC& scene, FileListC& files) {
  for (int i = 0; i < files.get_file_count(); ++i) files.get_file(i)->set_host_value(i);
  for (int i = 0; i < files.get_file_count(); ++i) write_file_entry(writer, *files.get_file(i));

  writer.begin_chunk(CHUNK_SCENE, CHUNK_VERSION);
  scene.save(&writer);
  writer.end_chunk();

  writer.begin_chunk(CHUNK_MUSIC_NAME, CHUNK_VERSION);
  writer.write_string("music.mp3");
  writer.end_chunk();

  OpenGLDeviceC device;
  writer.begin_chunk(CHUNK_DEVICE, CHUNK_VERSION);
  writer.write_u32(device.get_class_id().get_id_a());
  writer.write_u32(device.get_class_id().get_id_b());
  writer.write_string(device.get_name());
  device.save(&writer);
  writer.end_chunk();
}

}  // namespace document_writing
