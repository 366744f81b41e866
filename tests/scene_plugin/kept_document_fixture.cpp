/*
 * Writes a test's document to SORVANTE_KEEP_DOCUMENTS when that variable names a folder, building
 * it for a fixed 800 x 600 layer centred at (400, 300).
 */
#include "tests/scene_plugin/kept_document_fixture.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace ulk_player_fixture {

void keep_document(const char* name,
                   const std::function<Bytes(const LayerSetup&, int)>& document) {
  const char* folder = std::getenv("SORVANTE_KEEP_DOCUMENTS");
  // An empty value counts as unset.
  if (folder == nullptr || *folder == '\0') return;
  LayerSetup layer;
  layer.scene_width = 800;
  layer.scene_height = 600;
  layer.position = Vector2C(400.0f, 300.0f);
  layer.size = Vector2C(800.0f, 600.0f);
  const Bytes bytes = document(layer, 120000);
  // A file of the same name is replaced.
  std::ofstream out(std::string(folder) + "/" + name + ".dmo", std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace ulk_player_fixture
