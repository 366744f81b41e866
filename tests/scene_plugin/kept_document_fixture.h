#pragma once

// Documents of the drawing tests kept for the player: with SORVANTE_KEEP_DOCUMENTS naming a
// folder, a test writes its document there too, as <name>.dmo, to be played and measured by
// the player.

#include <functional>

#include "tests/scene_plugin/ulk_player_fixture.h"

namespace ulk_player_fixture {

// `document` makes the document for a layer set-up and length; the kept one is a minute long,
// its scene and layer 800 x 600 (the player's window takes the scene's size). Nothing is
// written without the variable.
void keep_document(const char* name,
                   const std::function<Bytes(const LayerSetup&, int)>& document);

}  // namespace ulk_player_fixture
