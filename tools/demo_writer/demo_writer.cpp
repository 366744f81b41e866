// sorvante_demo_writer OUTPUT.dmo SECONDS: writes a small demo document made only of the
// runtime's own classes, through their save operations, as the player reads documents: one
// media folder in the file list, the scene (800 x 600, tempo 120, beat division 4, so 2048
// ticks a second) with one layer visible from start to end, the music name "music.mp3" and
// the OpenGL device. Until the real show is embedded, the player carries this one.

#include <cstdio>
#include <cstdlib>

#include "runtime/chunk_reader.h"
#include "runtime/file_chunk_writer.h"
#include "runtime/file_list.h"
#include "runtime/layer.h"
#include "runtime/scene.h"
#include "runtime/time_segment.h"
#include "tools/document_writing/document_writing.h"

namespace {

int write_document(const char* path, int length_ticks) {
  FileListC files;
  files.add_folder("media", 0);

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

  FileChunkWriterC writer;
  const int status = writer.open(path, DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH);
  if (status != IO_OK) return status;
  document_writing::write_document(writer, scene, files);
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
