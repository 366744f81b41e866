#pragma once

#include "runtime/param.h"
#include "runtime/vector3.h"

// A 3D vector parameter, clamped per component when min and max differ.
class Vector3ParamC : public ParamC {
 public:
  // Value (0, 0, 0), no range, increment 0.01, a new vector3 controller.
  Vector3ParamC();
  explicit Vector3ParamC(Vector3ParamC* source) : ParamC(source) {}
  ~Vector3ParamC() override = default;

  // A new parameter owned by the caller (normally handed to a group at once).
  static Vector3ParamC* create(ParamGroupC* owner, const char* name, const Vector3C& value,
                               int id, int style, bool animatable, const Vector3C& min,
                               const Vector3C& max, float increment);

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;
  void copy(EditableC* other) override;
  void restore(EditableC* other) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;
  int get_type() override;
  void set_increment(float increment) override;
  float get_increment() override;
  bool get_min_max(float* min, float* max) override;

  // Clamping is on unless every component of min equals max's.
  virtual void set_min_max(const Vector3C& min, const Vector3C& max);
  virtual Vector3C& get_min();
  virtual Vector3C& get_max();
  virtual int set_val(int time, const Vector3C& value);
  virtual void get_val(int time, Vector3C& out);

  int set_val(int time, const Vector3C* value) { return set_val(time, *value); }

 private:
  Vector3C clamped(const Vector3C& value) const;
  void copy_values(const Vector3ParamC& other);

  Vector3C m_value;
  Vector3C m_min;
  Vector3C m_max;
  float m_increment = 0.01f;
};
