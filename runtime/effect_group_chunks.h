#pragma once

#include <cstdint>

class ChunkReaderC;
class ChunkWriterC;
class EffectC;

// The layout of an effect whose save is its base part (EffectC's name, flags and time
// segment) in base_chunk, then each parameter group in the chunk group_chunks[i] of its
// index i (get_param_group), every chunk of version. group_chunks holds
// get_param_group_count() ids.

// Writes the layout; answers the status of the last chunk's end.
int save_effect_groups(ChunkWriterC* writer, EffectC& effect, uint32_t base_chunk,
                       const uint32_t* group_chunks, uint32_t version);

// Reads the layout as load_chunk_table does (a missing group reads nothing); answers IO_END
// at the normal end of the chunks.
int load_effect_groups(ChunkReaderC* reader, EffectC& effect, uint32_t base_chunk,
                       const uint32_t* group_chunks, uint32_t version);
