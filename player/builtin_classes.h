#pragma once

class PlayerC;

// Registers the built-in descriptors with the player, in start-up order: the OpenGL device
// driver, then the group's image and scene descriptors (five of them twice; creation takes
// the first entry), last the Render State effect.
void register_builtin_classes(PlayerC& player);
