#pragma once

#include <cstdint>

#include "engine/foundation/quaternion.h"
#include "engine/foundation/vector3f.h"

class ChunkReaderC;
class ChunkWriterC;

namespace zel {

// One key of a rotation track: the rotation at a tick time with its Kochanek-Bartels shape and
// ease values. The control points, axis and angle are derived by the track; only the value,
// time, spins and the five shape values are stored.
class QuaternionTrackKey {
 public:
  // Bytes of a stored key, in the scene stream and in the chunk form alike.
  static constexpr int32_t STORED_SIZE = 44;

  // Every field zero.
  QuaternionTrackKey() = default;
  virtual ~QuaternionTrackKey() = default;

  virtual Quaternion GetValue() const { return m_value; }
  virtual void SetValue(const Quaternion& value) { m_value = value; }
  virtual Quaternion GetInControl() const { return m_in_control; }
  virtual void SetInControl(const Quaternion& control) { m_in_control = control; }
  virtual Quaternion GetOutControl() const { return m_out_control; }
  virtual void SetOutControl(const Quaternion& control) { m_out_control = control; }
  virtual Vector3f GetAxis() const { return m_axis; }
  virtual void SetAxis(const Vector3f& axis) { m_axis = axis; }
  virtual float GetAngle() const { return m_angle; }
  virtual void SetAngle(float angle) { m_angle = angle; }
  virtual int32_t GetSpins() const { return m_spins; }
  virtual void SetSpins(int32_t spins) { m_spins = spins; }
  virtual int32_t GetTime() const { return m_time; }
  virtual void SetTime(int32_t time) { m_time = time; }
  virtual float GetEaseIn() const { return m_ease_in; }
  virtual float GetEaseOut() const { return m_ease_out; }
  virtual float GetTension() const { return m_tension; }
  virtual float GetContinuity() const { return m_continuity; }
  virtual float GetBias() const { return m_bias; }
  virtual void SetEaseIn(float value) { m_ease_in = value; }
  virtual void SetEaseOut(float value) { m_ease_out = value; }
  virtual void SetTension(float value) { m_tension = value; }
  virtual void SetContinuity(float value) { m_continuity = value; }
  virtual void SetBias(float value) { m_bias = value; }
  // The stored key, field by field; the status of the last write.
  virtual int SaveChunk(ChunkWriterC& writer) const;
  // The stored key, field by field; the first failing status, else that of the last read.
  virtual int LoadChunk(ChunkReaderC& reader);

  // The stored fields in stored order; one list for the chunk form and the scene stream.
  template <class Fields>
  void StoredFields(Fields& fields) {
    fields.Values(&m_value.W, 4);
    fields.Value(m_time);
    fields.Value(m_ease_in);
    fields.Value(m_ease_out);
    fields.Value(m_tension);
    fields.Value(m_continuity);
    fields.Value(m_bias);
    fields.Value(m_spins);
  }

 private:
  Quaternion m_value;
  Quaternion m_in_control;
  Quaternion m_out_control;
  Vector3f m_axis;
  float m_angle = 0.0f;
  int32_t m_spins = 0;
  float m_ease_in = 0.0f;
  float m_ease_out = 0.0f;
  float m_tension = 0.0f;
  float m_continuity = 0.0f;
  float m_bias = 0.0f;
  int32_t m_time = 0;
};

}  // namespace zel
