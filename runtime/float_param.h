#pragma once

#include "runtime/param.h"

// A float parameter, optionally clamped to min..max.
class FloatParamC : public ParamC {
 public:
  // Value 0, no range, increment 0.01, a new float controller.
  FloatParamC();
  explicit FloatParamC(FloatParamC* source) : ParamC(source) {}
  ~FloatParamC() override = default;

  // A new parameter owned by the caller (normally handed to a group at once).
  static FloatParamC* create(ParamGroupC* owner, const char* name, float value, int id,
                             int style, bool animatable, float min, float max, float increment);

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

  // Clamping is on exactly when min and max differ.
  virtual void set_min_max(float min, float max);
  virtual float get_min();
  virtual float get_max();
  virtual int set_val(int time, const float& value);
  virtual void get_val(int time, float& out);

  int set_val(int time, const float* value) { return set_val(time, *value); }

 private:
  float clamped(float value) const;
  void copy_values(const FloatParamC& other);

  float m_value = 0.0f;
  float m_min = 0.0f;
  float m_max = 0.0f;
  float m_increment = 0.01f;
};
