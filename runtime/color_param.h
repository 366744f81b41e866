#pragma once

#include "runtime/color.h"
#include "runtime/param.h"

// A colour parameter; every value it takes or gives is clamped to 0..1 per channel.
class ColorParamC : public ParamC {
 public:
  // Value (0, 0, 0, 1), a new colour controller.
  ColorParamC();
  explicit ColorParamC(ColorParamC* source) : ParamC(source) {}
  ~ColorParamC() override = default;

  // A new parameter owned by the caller; the default is stored unclamped.
  static ColorParamC* create(ParamGroupC* owner, const char* name, const ColorC& value, int id,
                             int style, bool animatable);

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;
  void copy(EditableC* other) override;
  void restore(EditableC* other) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;
  int get_type() override;
  // Ignored.
  void set_increment(float increment) override;
  // 1/256.
  float get_increment() override;
  // 0 and 1 for the four channels; true.
  bool get_min_max(float* min, float* max) override;

  virtual int set_val(int time, const ColorC& value);
  virtual void get_val(int time, ColorC& out);

  int set_val(int time, const ColorC* value) { return set_val(time, *value); }

 private:
  ColorC m_value{0.0f, 0.0f, 0.0f, 1.0f};
};
