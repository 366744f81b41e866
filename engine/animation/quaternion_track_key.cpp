#include "engine/animation/quaternion_track_key.h"

#include "engine/animation/chunk_fields.h"

namespace zel {

int QuaternionTrackKey::SaveChunk(ChunkWriterC& writer) const {
  ChunkFieldWriter fields(writer);
  // The walk only reads the fields; StoredFields is one list for reading and writing.
  const_cast<QuaternionTrackKey*>(this)->StoredFields(fields);
  return fields.Status();
}

int QuaternionTrackKey::LoadChunk(ChunkReaderC& reader) {
  ChunkFieldReader fields(reader);
  StoredFields(fields);
  return fields.Status();
}

}  // namespace zel
