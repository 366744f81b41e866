#pragma once

#include <cstdint>
#include <string>

#include "runtime/box2.h"
#include "runtime/class_id.h"
#include "runtime/editable.h"

class DeviceContextC;
class FileHandleC;
class LayerC;
class Matrix2x3C;
class ParamC;
class ParamGroupC;
class TimeContextC;
class TimeSegmentC;
class Vector2C;

// Flags of a new effect.
constexpr uint32_t EFFECT_DEFAULT_FLAGS = 0x24;

// Base of everything a layer draws. Plug-in classes derive from this in their own
// modules, so the order of the virtual operations is part of the module interface.
class EffectC : public EditableC {
 public:
  // Flags 0x24, an empty time segment, no parent.
  EffectC();
  // An undo copy: flags 0x24, no time segment, no parent.
  explicit EffectC(EffectC* source);
  // Releases the time segment unless this is an undo copy.
  ~EffectC() override;

  // Name, flags and parent from the other; its time segment's contents into our own.
  void copy(EditableC* other) override;
  // Name, flags, parent and the time segment pointer itself.
  void restore(EditableC* other) override;
  // The base part, without a chunk of its own: the name (first 255 bytes), u32 flags and
  // the time segment's chunks. A derived effect wraps it in its chunk 0x1000. Returns the
  // time segment's status.
  int save(ChunkWriterC* writer) override;
  // Reads the same fields; IO_OK whatever the nested reads gave (a failed read stays
  // sticky in the reader).
  int load(ChunkReaderC* reader) override;

  virtual void set_name(const char* name);
  virtual const char* get_name();
  virtual int get_param_group_count() = 0;
  virtual ParamGroupC* get_param_group(int index) = 0;
  virtual void set_flags(uint32_t flags);
  virtual void add_flags(uint32_t bits);
  virtual void del_flags(uint32_t bits);
  virtual void toggle_flags(uint32_t bits);
  virtual uint32_t get_flags();
  virtual TimeSegmentC* get_time_segment();
  virtual SuperClassIdC get_super_class_id();
  virtual ClassIdC get_class_id() = 0;
  virtual const char* get_class_name() = 0;
  // Puts a file into the effect's main file parameter under undo.
  virtual void set_default_file(int time, FileHandleC* file) = 0;
  // 1 the position parameter, 3 the scale parameter; null for other kinds.
  virtual ParamC* get_default_param(int kind) = 0;
  // A parameter of group group_id changed; the base answers 0.
  virtual int update_notify(int group_id, int param_id, int time);
  virtual bool hit_test(const Vector2C& point) = 0;
  virtual int initialize(int reason, DeviceContextC* device_context,
                         TimeContextC* time_context) = 0;
  // Draws one frame; time is relative to the layer and the effect's own offset.
  virtual void do_frame(int time, DeviceContextC* device_context,
                        TimeContextC* time_context) = 0;
  virtual Box2C get_bbox() = 0;
  virtual Matrix2x3C* get_transform_matrix() = 0;

  // The layer that holds the effect; set by the layer.
  void set_parent(LayerC* layer) { m_parent = layer; }
  LayerC* get_parent() const { return m_parent; }

 private:
  std::string m_name;
  uint32_t m_flags = EFFECT_DEFAULT_FLAGS;
  TimeSegmentC* m_time_segment = nullptr;
  LayerC* m_parent = nullptr;
};
