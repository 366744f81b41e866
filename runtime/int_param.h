#pragma once

#include <string>
#include <vector>

#include "runtime/param.h"

// An integer parameter, optionally clamped, with labels naming the choices of a list
// parameter. Its keys hold, so an animated value steps from key to key.
class IntParamC : public ParamC {
 public:
  // Value 0, no range, increment 1, a new int controller.
  IntParamC();
  explicit IntParamC(IntParamC* source) : ParamC(source) {}
  ~IntParamC() override = default;

  // A new parameter owned by the caller (normally handed to a group at once).
  static IntParamC* create(ParamGroupC* owner, const char* name, int value, int id, int style,
                           bool animatable, int min, int max, int increment);

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;
  void copy(EditableC* other) override;
  void restore(EditableC* other) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;
  int get_type() override;
  // Stored truncated to an int.
  void set_increment(float increment) override;
  float get_increment() override;
  bool get_min_max(float* min, float* max) override;

  // Clamping is on exactly when min and max differ.
  virtual void set_min_max(int min, int max);
  virtual int get_min();
  virtual int get_max();
  virtual void clear_labels();
  // Replaces the text of the label with that value, or inserts a label in value order.
  virtual void add_label(int value, const std::string& text);
  virtual void add_label(int value, const char* text);
  virtual int get_label_count();
  // "" for an index outside the labels.
  virtual const char* get_label_name(int index);
  // 0 for an index outside the labels.
  virtual int get_label_value(int index);
  virtual void remove_label(int value);
  // Stores (clamped), writes a key when animated; answers the owner's notification.
  virtual int set_val(int time, const int& value);
  // From the keys when animated (clamped), else the stored value.
  virtual void get_val(int time, int& out);

  int set_val(int time, const int* value) { return set_val(time, *value); }

 private:
  struct Label {
    int value;
    std::string text;
  };

  int clamped(int value) const;
  void copy_values(const IntParamC& other);

  int m_value = 0;
  int m_increment = 1;
  int m_min = 0;
  int m_max = 0;
  std::vector<Label> m_labels;
};
