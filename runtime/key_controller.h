#pragma once

#include <vector>

#include "runtime/editable.h"

struct ColorC;
class FileHandleC;
class KeyC;
class Vector2C;
class Vector3C;

// Out-of-range types: what a controller answers before its first and after its last key.
constexpr int ORT_HOLD = 1;    // the end key's value holds
constexpr int ORT_REPEAT = 2;  // time wraps into the key range
constexpr int ORT_LOOP = 3;    // wraps, and the end keys' tangents are computed across the seam

// Controller types (the parameter type for 1 to 5; file parameters use 6).
constexpr int CONTROLLER_TYPE_NONE = 0;
constexpr int CONTROLLER_TYPE_INT = 1;
constexpr int CONTROLLER_TYPE_FLOAT = 2;
constexpr int CONTROLLER_TYPE_VECTOR2 = 3;
constexpr int CONTROLLER_TYPE_VECTOR3 = 4;
constexpr int CONTROLLER_TYPE_COLOR = 5;
constexpr int CONTROLLER_TYPE_FILE = 6;

// The keys of one animatable parameter, sorted by time, and their evaluation: Hermite
// interpolation with automatic Kochanek-Bartels tangents and per-key ease for numeric
// parameters, the key in force with a time mapping for file parameters. A file
// controller holds FileKeyC keys, every other one FloatKeyC keys; evaluation looks at the
// kind of each key, never at its stored flags.
class KeyControllerC : public EditableC {
 public:
  // Type 0: no channels, no keys.
  KeyControllerC() = default;
  explicit KeyControllerC(KeyControllerC* source) : EditableC(source) {}
  // Releases the keys unless this is an undo copy.
  ~KeyControllerC() override;

  // A new controller of the type with no keys and both out-of-range types ORT_HOLD; owned
  // by the caller.
  static KeyControllerC* create(int type);

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;
  void copy(EditableC* other) override;
  void restore(EditableC* other) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;

  virtual int get_key_count();
  // Null outside 0..count-1.
  virtual KeyC* get_key(int i);
  // Removes key i (nothing for an index outside the list). With an undo record the
  // record receives the key; without one the key is released.
  virtual void delete_key(int i);
  // The first key whose time equals t, or null.
  virtual KeyC* get_key_at_time(int t);
  // Adds a key at t with the controller's current value there (or the file in force) and
  // returns it; does not look for a key already at t.
  virtual KeyC* add_key_at_time(int t);
  virtual void set_start_ort(int type);
  virtual void set_end_ort(int type);
  virtual int get_start_ort();
  virtual int get_end_ort();
  virtual void sort_keys();
  // Recomputes the tangents of smooth keys.
  virtual void prepare();
  // The file in force at t and the file's local time there.
  virtual void eval_file(FileHandleC*& out_handle, int& out_local_time, int t);
  virtual ColorC* get_color(ColorC* out, int t);
  virtual Vector3C* get_vector3(Vector3C* out, int t);
  virtual Vector2C* get_vector2(Vector2C* out, int t);
  virtual float* get_float(float* out, int t);
  // Channel 0 truncated toward zero.
  virtual void get_int(int* out, int t);
  // Writes the channel count's floats.
  virtual void get_value(float* out, int t);
  // First and last key time; 0 without keys.
  virtual int get_min_time();
  virtual int get_max_time();
  virtual int get_type();
  // Sets the type and, for 0..6, the channel count that goes with it.
  virtual void set_type(int type);
  virtual int get_num_channels();

  // The names the scene animation controllers use for the two out-of-range setters.
  void set_ort_before(int type) { set_start_ort(type); }
  void set_ort_after(int type) { set_end_ort(type); }

 private:
  // The key a file controller takes as in force at t (t already wrapped); null without
  // keys.
  KeyC* key_in_force(int t) const;
  // Applies the out-of-range types to t. Returns the index of the key whose values answer
  // as they are (-1 when t lies inside the key range); t is wrapped in place.
  int apply_out_of_range(int& t) const;

  std::vector<KeyC*> m_keys;
  int m_start_ort = ORT_HOLD;
  int m_end_ort = ORT_HOLD;
  int m_channels = 0;
  int m_type = CONTROLLER_TYPE_NONE;
};
