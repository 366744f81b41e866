#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/animation/morph_track_key.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/smart_vector3f_data_container.h"

class ChunkReaderC;
class ChunkWriterC;

namespace zel {

class Geometry;
class SceneStream;

// The morph targets of a mesh, in order: vertex arrays of the same mesh (null entries allowed).
using MorphTargets = std::vector<Pointer<SmartVector3fDataContainer>>;

// The engine's morph track: keys sorted by tick time that either name one morph target each
// (TYPE_TARGET) or carry one weight per target (TYPE_WEIGHTS). Apply blends the sources of the
// keys around a time with a cubic Hermite spline (linearly with two keys) and writes the
// positions into a geometry. The owner maps the time into the key range; the out-of-range
// modes are only stored. Owned by its controller; not a scene object.
class KeyTrack {
 public:
  // Track types (the runtime key kinds of the owner's interpolation). Any other type, such as
  // the owner's hold kind 8, has no key class: the track then holds no keys and applies nothing.
  static constexpr int32_t TYPE_TARGET = 2;
  static constexpr int32_t TYPE_WEIGHTS = 4;
  static constexpr int32_t MODE_HOLD = 1;

  // Empty, both modes MODE_HOLD.
  explicit KeyTrack(int32_t type);
  KeyTrack(const KeyTrack&) = delete;
  KeyTrack& operator=(const KeyTrack&) = delete;
  virtual ~KeyTrack();

  virtual int32_t GetKeyCount() const;
  // Null when the index is not below the count.
  virtual TrackKey* GetKey(uint32_t index) const;
  // Takes the key out of the list and hands it to the caller; null for an index outside it.
  virtual std::unique_ptr<TrackKey> RemoveKey(int32_t index);
  // Appends a zeroed key of the class of the track's type (the list is not re-sorted); null,
  // and nothing added, for a type without a key class.
  virtual TrackKey* AddKey();
  virtual void SetBeforeMode(int32_t mode);
  virtual void SetAfterMode(int32_t mode);
  virtual int32_t GetBeforeMode() const;
  virtual int32_t GetAfterMode() const;
  // Time of the first / last key in the list; 0 when empty.
  virtual int32_t GetStartTime() const;
  virtual int32_t GetEndTime() const;
  virtual void SortKeys();
  // Nothing to derive: the tangent coefficients are stored in the keys.
  virtual void ComputeTangents();
  // Writes the blended positions at the tick time into the geometry's vertices. Nothing for a
  // missing target list or geometry, or a type without a key class. Only targets that are
  // there are read, each only up to its own length, and no more vertices than the geometry
  // holds are written.
  virtual void Apply(const MorphTargets* targets, Geometry* geometry, int32_t time) const;
  virtual void SetType(int32_t type);
  virtual int32_t GetType() const;
  // Chunks 0x1000 (type and modes) and 0x2000 (keys with `targets` weights each for
  // TYPE_WEIGHTS); the status of the last key's write.
  virtual int SaveChunks(ChunkWriterC& writer, int32_t targets) const;
  // Reads the chunks until the list ends, then sorts and answers 0; any other status is
  // answered at once, with the keys read so far kept. A key chunk met while the type has no
  // key class is passed over.
  virtual int LoadChunks(ChunkReaderC& reader, int32_t targets);
  // Deletes the track (the owner's way of releasing it).
  virtual void Destroy();

  // Replaces the keys by the stored form at the stream's position (keys of the stored type),
  // then sorts. A stored type without a key class adds no key.
  void Load(SceneStream& stream, int32_t targets);
  void Save(SceneStream& stream, int32_t targets) const;
  int32_t GetMemorySize() const;
  // Exactly the bytes Save writes for `targets` morph targets.
  int32_t GetDiskSize(int32_t targets) const;

  static bool HasKeyClass(int32_t type) { return type == TYPE_TARGET || type == TYPE_WEIGHTS; }
  // Bytes of one stored key of the type (0 without a key class).
  static int32_t StoredKeySize(int32_t type, int32_t targets);

 private:
  struct Source {
    int32_t Key;  // key index; -1 stands for morph target 0
    float Weight;
  };
  // At most four (source, weight) pairs of the time; how many are answered.
  int32_t ChooseSources(int32_t time, Source (&sources)[4]) const;
  void ApplyTargets(const MorphTargets& targets, Geometry& geometry, const Source* sources,
                    int32_t count) const;
  void ApplyWeights(const MorphTargets& targets, Geometry& geometry, const Source* sources,
                    int32_t count) const;
  std::unique_ptr<TrackKey> NewKey() const;
  int LoadKeysChunk(ChunkReaderC& reader, int32_t targets);

  std::vector<std::unique_ptr<TrackKey>> m_keys;
  int32_t m_before_mode = MODE_HOLD;
  int32_t m_after_mode = MODE_HOLD;
  int32_t m_type;
};

}  // namespace zel
