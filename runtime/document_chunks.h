#pragma once

#include <cstdint>

// Top-level chunk ids of a document, shared by the player that reads it and the tools that
// write it.
constexpr uint32_t CHUNK_FILE_ENTRY = 0x1000;
constexpr uint32_t CHUNK_SCENE = 0x2000;
constexpr uint32_t CHUNK_MUSIC_NAME = 0x4000;
constexpr uint32_t CHUNK_DEVICE = 0x5000;
// The flag of a file entry that holds a folder rather than a file.
constexpr uint32_t FILE_ENTRY_FOLDER = 1;
