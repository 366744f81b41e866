#pragma once

#include <cstdint>
#include <vector>

class ChunkReaderC;
class ChunkWriterC;

namespace zel {

class SceneStream;

// One key of a morph track: its tick time and the shape values of the spline through it. The
// four tangent coefficients give the key's incoming and outgoing tangents from the sources of
// its neighbours; continuity and bias are carried but not read by the blend. The source itself
// (a target index or a weight set) comes from the derived classes.
class TrackKey {
 public:
  // Bytes of the shared part of a stored key: the time and seven floats.
  static constexpr int32_t STORED_SIZE = 32;

  // Every field zero.
  TrackKey() = default;
  virtual ~TrackKey() = default;

  virtual int32_t GetTime() const { return m_time; }
  virtual void SetTime(int32_t time) { m_time = time; }
  virtual float GetTension() const { return m_tension; }
  virtual void SetTension(float value) { m_tension = value; }
  virtual float GetContinuity() const { return m_continuity; }
  virtual void SetContinuity(float value) { m_continuity = value; }
  virtual float GetBias() const { return m_bias; }
  virtual void SetBias(float value) { m_bias = value; }
  virtual float GetInFromPrevious() const { return m_in_from_previous; }
  virtual void SetInFromPrevious(float value) { m_in_from_previous = value; }
  virtual float GetInFromNext() const { return m_in_from_next; }
  virtual void SetInFromNext(float value) { m_in_from_next = value; }
  virtual float GetOutFromPrevious() const { return m_out_from_previous; }
  virtual void SetOutFromPrevious(float value) { m_out_from_previous = value; }
  virtual float GetOutFromNext() const { return m_out_from_next; }
  virtual void SetOutFromNext(float value) { m_out_from_next = value; }
  // The stored key for an owner of `targets` morph targets; the status of the last write.
  virtual int SaveChunk(ChunkWriterC& writer, int32_t targets) const;
  // The first failing status, else that of the last read.
  virtual int LoadChunk(ChunkReaderC& reader, int32_t targets);
  virtual void Save(SceneStream& stream, int32_t targets) const;
  virtual void Load(SceneStream& stream, int32_t targets);
  virtual int32_t GetDiskSize() const { return STORED_SIZE; }
  virtual int32_t GetMemorySize() const { return 36; }

  // The shared stored fields in stored order; one list for every form.
  template <class Fields>
  void StoredFields(Fields& fields) {
    fields.Value(m_time);
    fields.Value(m_tension);
    fields.Value(m_continuity);
    fields.Value(m_bias);
    fields.Value(m_in_from_previous);
    fields.Value(m_in_from_next);
    fields.Value(m_out_from_previous);
    fields.Value(m_out_from_next);
  }

 private:
  float m_tension = 0.0f;
  float m_continuity = 0.0f;
  float m_bias = 0.0f;
  float m_in_from_previous = 0.0f;
  float m_in_from_next = 0.0f;
  float m_out_from_previous = 0.0f;
  float m_out_from_next = 0.0f;
  int32_t m_time = 0;
};

// Key of a track that steps between whole morph targets: the index of its target.
class TargetTrackKey : public TrackKey {
 public:
  int SaveChunk(ChunkWriterC& writer, int32_t targets) const override;
  int LoadChunk(ChunkReaderC& reader, int32_t targets) override;
  void Save(SceneStream& stream, int32_t targets) const override;
  void Load(SceneStream& stream, int32_t targets) override;
  int32_t GetDiskSize() const override { return STORED_SIZE + 4; }
  int32_t GetMemorySize() const override { return 40; }

  virtual int32_t GetValue() const { return m_target; }
  virtual void SetValue(int32_t target) { m_target = target; }

 private:
  int32_t m_target = 0;
};

// Key of a track that mixes the morph targets: one weight per target of the owner. A key is
// always stored with exactly the owner's target count of weights; the ones it lacks are
// stored as zeros.
class WeightsTrackKey : public TrackKey {
 public:
  int SaveChunk(ChunkWriterC& writer, int32_t targets) const override;
  // Replaces the weights by the `targets` read.
  int LoadChunk(ChunkReaderC& reader, int32_t targets) override;
  void Save(SceneStream& stream, int32_t targets) const override;
  // Replaces the weights by the `targets` read; none when the stream has not that many.
  void Load(SceneStream& stream, int32_t targets) override;
  int32_t GetDiskSize() const override { return STORED_SIZE + 4 * GetWeightCount(); }
  int32_t GetMemorySize() const override { return 52; }

  virtual int32_t GetWeightCount() const { return static_cast<int32_t>(m_weights.size()); }
  // 0 outside the weights.
  virtual float GetWeight(int32_t index) const;
  // Ignored outside the weights.
  virtual void SetWeight(int32_t index, float value);
  virtual void AddWeight(float value) { m_weights.push_back(value); }
  virtual std::vector<float>& GetWeights() { return m_weights; }

 private:
  std::vector<float> m_weights;
};

}  // namespace zel
