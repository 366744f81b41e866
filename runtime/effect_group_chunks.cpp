/*
 * Writes and reads an effect as one base chunk followed by one chunk per parameter group, with the
 * ids taken from the caller's table by group index.
 */
#include "runtime/effect_group_chunks.h"

#include "runtime/chunk_table.h"
#include "runtime/chunk_writer.h"
#include "runtime/effect.h"
#include "runtime/param_group.h"

int save_effect_groups(ChunkWriterC* writer, EffectC& effect, uint32_t base_chunk,
                       const uint32_t* group_chunks, uint32_t version) {
  writer->begin_chunk(base_chunk, version);
  // The qualified call writes the EffectC part alone, even when the derived class overrides save.
  effect.EffectC::save(writer);
  int status = writer->end_chunk();
  for (int i = 0; i < effect.get_param_group_count(); ++i) {
    writer->begin_chunk(group_chunks[i], version);
    effect.get_param_group(i)->save(writer);
    status = writer->end_chunk();
  }
  return status;
}

int load_effect_groups(ChunkReaderC* reader, EffectC& effect, uint32_t base_chunk,
                       const uint32_t* group_chunks, uint32_t version) {
  return walk_chunks(reader, [&](uint32_t id, uint32_t chunk_version) {
    // Chunks of another version and unknown ids are skipped as success, not treated as failures.
    if (chunk_version != version) return IO_OK;
    if (id == base_chunk) return effect.EffectC::load(reader);
    for (int i = 0; i < effect.get_param_group_count(); ++i) {
      if (group_chunks[i] != id) continue;
      ParamGroupC* group = effect.get_param_group(i);
      return group != nullptr ? group->load(reader) : IO_OK;
    }
    return IO_OK;
  });
}
