// Feeds arbitrary bytes, behind the document magic, to the player's document load from memory
// with every class registered as the executable registers them: the built-in descriptors in
// start-up order, the blur module's effect (built in from its sources, as the module would
// hand it over) and the player's own scene classes. Each object the document names is
// created by class id and reads its chunks, the importers their stored files; the document is
// released with the player.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "player/builtin_classes.h"
#include "plugins/blur/blur_effect_desc.h"
#include "runtime/chunk_reader.h"
#include "runtime/player.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A failed load shows its box: on stderr only, never on a screen or waiting for a click.
  ::setenv("SORVANTE_UNATTENDED", "window", 1);
  ::unsetenv("DISPLAY");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // Exact size, so that reading past the end is caught.
  std::vector<uint8_t> document(DOCUMENT_MAGIC, DOCUMENT_MAGIC + DOCUMENT_MAGIC_LENGTH);
  document.insert(document.end(), data, data + size);

  PlayerC player;
  register_builtin_classes(player);
  player.register_class(BlurEffectDesc::get());
  player.init(nullptr, false);
  const int status = player.load_document_from_memory(document.data(), document.size());
  if (status == IO_OK && (player.get_scene() == nullptr || player.get_file_list() == nullptr)) {
    abort();  // loaded, yet nothing to play
  }
  return 0;
}
