#pragma once

#include <cstdint>
#include <string>

#include "runtime/chunk_reader.h"
#include "runtime/chunk_table.h"
#include "runtime/editable.h"

class KeyControllerC;
class ParamGroupC;

// Parameter flags. Other bits belong to the plug-ins and are kept as they are.
constexpr uint32_t PARAM_DEFAULT_FLAG = 0x80;  // set by every constructor
constexpr uint32_t PARAM_ANIMATED = 0x100;     // the value comes from the controller's keys
constexpr uint32_t PARAM_ANIMATABLE = 0x200;
constexpr uint32_t PARAM_CLAMP = 0x400;        // values are clamped to min..max
constexpr uint32_t PARAM_FILE_FLAG = 0x800;    // set on every file parameter

// Parameter type ids.
constexpr int PARAM_TYPE_INT = 1;
constexpr int PARAM_TYPE_FLOAT = 2;
constexpr int PARAM_TYPE_VECTOR2 = 3;
constexpr int PARAM_TYPE_VECTOR3 = 4;
constexpr int PARAM_TYPE_COLOR = 5;
constexpr int PARAM_TYPE_TEXT = 6;
constexpr int PARAM_TYPE_FILE = 7;

// Base of the named, typed, optionally animated settings of an effect. A parameter owns
// its keyframe controller (an undo copy shares its source's); it belongs to a parameter
// group, which it tells of every change.
//
// The order of the virtual operations is part of the module interface.
class ParamC : public EditableC {
 public:
  // Flags PARAM_DEFAULT_FLAG, int setting 60, no controller, no owner.
  ParamC() = default;
  explicit ParamC(ParamC* source) : EditableC(source) {}
  // Releases the controller unless this is an undo copy.
  ~ParamC() override;

  virtual void set_flags(uint32_t flags);
  virtual void add_flags(uint32_t bits);
  virtual void del_flags(uint32_t bits);
  virtual void toggle_flags(uint32_t bits);
  virtual uint32_t get_flags();
  // Values of 0 and below store 1.
  virtual void set_int_setting(int value);
  virtual int get_int_setting();
  virtual int get_type() = 0;
  virtual void set_name(const char* name);
  virtual const char* get_name();
  // Takes the controller over, releasing the one held before.
  virtual void set_controller(KeyControllerC* controller);
  virtual KeyControllerC* get_controller();
  virtual void set_increment(float increment) = 0;
  virtual float get_increment() = 0;
  // One float per channel into each array; answers whether the clamp flag is set.
  virtual bool get_min_max(float* min, float* max) = 0;
  virtual void set_id(int id);
  virtual int get_id();
  virtual void set_style(int style);
  virtual int get_style();
  virtual void set_owner(ParamGroupC* owner);
  virtual ParamGroupC* get_owner();

 protected:
  // Common start of every kind's create(): owner, name, id, style and the animatable flag.
  void init(ParamGroupC* owner, const char* name, int id, int style, bool animatable);
  // The fields every kind copies: id, style, flags, int setting, name. Not the owner: a
  // copy belongs to the group that holds it.
  void copy_base(const ParamC& other);
  // copy_base() and the owner: an undo copy is the same parameter at another moment.
  void restore_base(const ParamC& other);
  // The other's keys into this parameter's own controller, when both have one.
  void copy_controller(const ParamC& other);
  // The clamp flag follows whether a kind's min and max differ.
  void set_clamp(bool clamp);
  // Clamping of one channel to min..max.
  template <typename T>
  static T clamp_to(T value, T min, T max);
  // After a kind stored its (clamped) value: the value's channels into a key when the
  // parameter is animated, then the owner's notification.
  int store_values(int time, const float* values);
  // count floats in a row; stops at the first failure.
  static int read_floats(ChunkReaderC* reader, float* out, int count);
  // Chunk 0x1000: flags, int setting and, when with_controller, the controller's chunks.
  int save_header(ChunkWriterC* writer, bool with_controller);
  // Reads the fields of chunk 0x1000 (and the nested controller when with_controller).
  int load_header(ChunkReaderC* reader, bool with_controller);
  // The owner's notification for a change at time; 0 without an owner.
  int notify_owner(int time);
  // Whether a read takes its value from the controller's keys (animated, with keys).
  bool reads_keys() const;
  // Whether a write also goes into a key (animated, with a controller).
  bool writes_keys() const;
  // Writes the values into the controller's key at time (adding one when there is none),
  // under the parameter's undo record, and recomputes the tangents.
  void write_key(int time, const float* values);

  // A parameter's load: of the chunks of version 1, 0x1000 is the header and every other
  // goes to read_value(id), which answers IO_OK for chunks it passes over.
  template <typename ReadValue>
  int load_chunks(ChunkReaderC* reader, bool with_controller, ReadValue read_value);

  int m_id = 0;
  int m_style = 0;
  uint32_t m_flags = PARAM_DEFAULT_FLAG;
  int m_int_setting = 60;
  KeyControllerC* m_controller = nullptr;
  std::string m_name;
  ParamGroupC* m_owner = nullptr;
};

template <typename T>
T ParamC::clamp_to(T value, T min, T max) {
  if (value < min) value = min;
  if (value > max) value = max;
  return value;
}

template <typename ReadValue>
int ParamC::load_chunks(ChunkReaderC* reader, bool with_controller, ReadValue read_value) {
  return ended_well(walk_chunks(reader, [this, reader, with_controller, &read_value](
                                            uint32_t id, uint32_t version) {
    if (version != 1) return IO_OK;
    return id == 0x1000 ? load_header(reader, with_controller) : read_value(id);
  }));
}
