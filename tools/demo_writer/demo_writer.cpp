// sorvante_demo_writer OUTPUT.dmo SECONDS: writes a small demo document made only of the
// runtime's own classes, through their save operations, as the player reads documents: one
// media folder in the file list, the scene (800 x 600, tempo 120, beat division 4, so 2048
// ticks a second) with one layer visible from start to end, the music name "music.mp3" and
// the OpenGL device. Until the real show is embedded, the player carries this one.

#include <cstdio>
#include <cstdlib>

#include "runtime/chunk_reader.h"
#include "runtime/file_chunk_writer.h"
#include "runtime/layer.h"
#include "runtime/opengl_device.h"
#include "runtime/scene.h"
#include "runtime/time_segment.h"

namespace {

constexpr uint32_t CHUNK_FILE_ENTRY = 0x1000;
constexpr uint32_t CHUNK_SCENE = 0x2000;
constexpr uint32_t CHUNK_MUSIC_NAME = 0x4000;
constexpr uint32_t CHUNK_DEVICE = 0x5000;
constexpr uint32_t FILE_ENTRY_VERSION = 0x10001;
constexpr uint32_t FILE_ENTRY_FOLDER = 1;

int write_document(const char* path, int length_ticks) {
  FileChunkWriterC writer;
  int status = writer.open(path, DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH);
  if (status != IO_OK) return status;

  writer.begin_chunk(CHUNK_FILE_ENTRY, FILE_ENTRY_VERSION);
  writer.write_u32(FILE_ENTRY_FOLDER);
  writer.write_i32(-1);
  writer.write_string("media");
  writer.end_chunk();

  SceneC scene;
  scene.set_name("Sorvante");
  scene.set_size(800, 600);
  scene.set_timing(120, 4, 2, 4);
  scene.set_length(length_ticks);
  *scene.get_colour() = ColorC(0.05f, 0.10f, 0.25f, 1.0f);
  LayerC* layer = LayerC::create(&scene);
  layer->set_name("Background");
  layer->get_time_segment()->add_key(0);
  layer->get_time_segment()->add_key(length_ticks);
  scene.add_layer(layer);
  writer.begin_chunk(CHUNK_SCENE, 0x10000);
  scene.save(&writer);
  writer.end_chunk();

  writer.begin_chunk(CHUNK_MUSIC_NAME, 0x10000);
  writer.write_string("music.mp3");
  writer.end_chunk();

  OpenGLDeviceC device;
  writer.begin_chunk(CHUNK_DEVICE, 0x10000);
  writer.write_u32(device.get_class_id().get_id_a());
  writer.write_u32(device.get_class_id().get_id_b());
  writer.write_string("OpenGL Device Driver");
  device.save(&writer);
  writer.end_chunk();

  return writer.close();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OUTPUT.dmo SECONDS\n", argv[0]);
    return 1;
  }
  char* end = nullptr;
  const double seconds = std::strtod(argv[2], &end);
  if (end == argv[2] || *end != '\0' || !(seconds >= 0.0 && seconds <= 3600.0)) {
    std::fprintf(stderr, "%s: the length must be 0 to 3600 seconds\n", argv[0]);
    return 1;
  }
  const int status = write_document(argv[1], static_cast<int>(seconds * 2048.0));
  if (status != IO_OK) {
    std::fprintf(stderr, "%s: writing %s failed (status %d)\n", argv[0], argv[1], status);
    return 1;
  }
  return 0;
}
