#pragma once

#include <cstddef>
#include <cstdint>

class GraphicsDeviceC;
class PlayerC;
class PluginDllC;

// Makes a player ready to draw a document's frames one by one, as its run does before the first
// frame: the built-in classes and the blur module's registered, the document loaded from memory,
// its window opened framed at the scene's size and every effect and importable initialised.
// The module must outlive the player, which holds its objects. Gives the graphics device, or
// null with what failed in `error`.
GraphicsDeviceC* open_document_window(PlayerC& player, PluginDllC& blur, const char* blur_path,
                                      const uint8_t* document, std::size_t size,
                                      const char*& error);
