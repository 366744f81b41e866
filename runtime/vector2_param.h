#pragma once

#include "runtime/param.h"
#include "runtime/vector2.h"

// A 2D vector parameter, clamped per component when min and max differ.
class Vector2ParamC : public ParamC {
 public:
  // Value (0, 0), no range, increment 0.01, a new vector2 controller.
  Vector2ParamC();
  explicit Vector2ParamC(Vector2ParamC* source) : ParamC(source) {}
  ~Vector2ParamC() override = default;

  // A new parameter owned by the caller (normally handed to a group at once).
  static Vector2ParamC* create(ParamGroupC* owner, const char* name, const Vector2C& value,
                               int id, int style, bool animatable, const Vector2C& min,
                               const Vector2C& max, float increment);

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
  virtual void set_min_max(const Vector2C& min, const Vector2C& max);
  virtual Vector2C& get_min();
  virtual Vector2C& get_max();
  virtual int set_val(int time, const Vector2C& value);
  virtual void get_val(int time, Vector2C& out);

  int set_val(int time, const Vector2C* value) { return set_val(time, *value); }

 private:
  Vector2C clamped(const Vector2C& value) const;
  void copy_values(const Vector2ParamC& other);

  Vector2C m_value;
  Vector2C m_min;
  Vector2C m_max;
  float m_increment = 0.01f;
};
