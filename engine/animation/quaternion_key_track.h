#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/animation/quaternion_track_key.h"
#include "engine/foundation/quaternion.h"

class ChunkReaderC;
class ChunkWriterC;

namespace zel {

class SceneStream;

// The engine's rotation track: keys sorted by tick time, turned once into two control points
// per key (ComputeTangents) and then sampled at any tick: spherical linear interpolation for
// linear tracks, squad with ease and extra spins for every other type, and hold or repeat
// outside the key range. Owned by its controller; not a scene object.
class QuaternionKeyTrack {
 public:
  // Interpolation codes (the runtime key kinds).
  static constexpr int32_t TYPE_LINEAR = 2;
  static constexpr int32_t TYPE_SMOOTH = 4;
  static constexpr int32_t TYPE_HOLD = 8;
  // Out-of-range modes: 0 and 1 hold the end value, 2 repeats the key range, 3 repeats it and
  // closes the loop for the tangents. Other values act like 0.
  static constexpr int32_t MODE_HOLD = 1;
  static constexpr int32_t MODE_REPEAT = 2;
  static constexpr int32_t MODE_LOOP = 3;

  // Empty, both modes MODE_HOLD.
  explicit QuaternionKeyTrack(int32_t type);
  QuaternionKeyTrack(const QuaternionKeyTrack&) = delete;
  QuaternionKeyTrack& operator=(const QuaternionKeyTrack&) = delete;
  virtual ~QuaternionKeyTrack();

  virtual int32_t GetKeyCount() const;
  // Null outside 0 .. count - 1.
  virtual QuaternionTrackKey* GetKey(int32_t index) const;
  // Takes the key out of the list and hands it to the caller; null for an index outside it.
  virtual std::unique_ptr<QuaternionTrackKey> RemoveKey(int32_t index);
  // Appends a zeroed key (the list is not re-sorted); the track keeps it.
  virtual QuaternionTrackKey* AddKey();
  virtual void SetBeforeMode(int32_t mode);
  virtual void SetAfterMode(int32_t mode);
  virtual int32_t GetBeforeMode() const;
  virtual int32_t GetAfterMode() const;
  // Time of the first / last key in the list; 0 when empty.
  virtual int32_t GetStartTime() const;
  virtual int32_t GetEndTime() const;
  virtual void SortKeys();
  // Derives axis, angle and both control points of every key.
  virtual void ComputeTangents();
  // The rotation at the tick time, into out; returns out.
  virtual Quaternion& Sample(Quaternion& out, int32_t time) const;
  virtual void SetType(int32_t type);
  virtual int32_t GetType() const;
  // Chunks 0x1000 (type and modes) and 0x2000 (keys); the status of the last key's write.
  virtual int SaveChunks(ChunkWriterC& writer) const;
  // Reads the chunks until the list ends, then sorts and computes the control points and
  // answers 0; any other status is answered at once, with the keys read so far kept.
  virtual int LoadChunks(ChunkReaderC& reader);
  // Deletes the track (the owner's way of releasing it).
  virtual void Destroy();

  // Replaces the keys by the stored form at the stream's position, then sorts and computes the
  // control points. A stream that ends early fails and leaves the track without keys.
  void Load(SceneStream& stream);
  void Save(SceneStream& stream) const;
  int32_t GetMemorySize() const;
  // Exactly the bytes Save writes.
  int32_t GetDiskSize() const;

  // The ease curve the keyframe controllers use (ease_curve): u in [0, 1] mapped with ease
  // share a at the start and b at the end.
  static float EaseInOut(float u, float a, float b);

 private:
  int LoadKeysChunk(ChunkReaderC& reader);

  std::vector<std::unique_ptr<QuaternionTrackKey>> m_keys;
  int32_t m_before_mode = MODE_HOLD;
  int32_t m_after_mode = MODE_HOLD;
  int32_t m_type;
};

}  // namespace zel
