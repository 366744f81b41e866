#pragma once

#include <algorithm>

#include "runtime/key.h"

class FloatKeyBlockC;

// A key of a numeric parameter: up to four channel values with their incoming and
// outgoing tangents and the shape values of the Kochanek-Bartels interpolation. The value
// blocks always hold room for four channels; channels beyond the key's count stay 0, so
// a reader of the controller's channel count never runs past them.
class FloatKeyC : public KeyC {
 public:
  static constexpr int MAX_CHANNELS = 4;

  // No channels, KEY_LINEAR.
  FloatKeyC();
  // channel_count channels (kept within 0..MAX_CHANNELS), all values and tangents 0.
  explicit FloatKeyC(int channel_count);
  explicit FloatKeyC(FloatKeyC* source);
  ~FloatKeyC() override = default;

  // A new key with channel_count channels, KEY_LINEAR, time 0; owned by the caller.
  static FloatKeyC* create(int channel_count);
  // The key as a float key, or null when it is another kind.
  static FloatKeyC* cast(KeyC* key) {
    return key != nullptr && key->get_kind() == Kind::float_key ? static_cast<FloatKeyC*>(key)
                                                                : nullptr;
  }

  CoreObjectC* create() override;
  // A key made in a FloatKeyBlockC gives its slot back to the block instead of the heap.
  void release() override;
  EditableC* create_undo_copy() override;
  void copy(EditableC* other) override;
  void restore(EditableC* other) override;
  // byte 2, byte n, n values, i32 time, byte flags, five shape values.
  int save(ChunkWriterC* writer) override;
  // The key takes the stored channel count (1 to 4); any other count is a read error.
  int load(ChunkReaderC* reader) override;

  virtual float get_ease_in();
  virtual float get_ease_out();
  virtual float get_tension();
  virtual float get_continuity();
  virtual float get_bias();
  virtual void set_ease_in(float value);
  virtual void set_ease_out(float value);
  virtual void set_tension(float value);
  virtual void set_continuity(float value);
  virtual void set_bias(float value);
  // The array operations copy exactly the key's channel count.
  virtual void get_values(float* out);
  virtual void set_values(const float* values);
  virtual void get_in_tangents(float* out);
  virtual void set_in_tangents(const float* values);
  virtual void get_out_tangents(float* out);
  virtual void set_out_tangents(const float* values);

  int channel_count() const { return m_channels; }
  // Four floats each, for the evaluation loops.
  const float* values() const { return m_values; }
  const float* in_tangents() const { return m_in; }
  const float* out_tangents() const { return m_out; }
  float* in_tangents() { return m_in; }
  float* out_tangents() { return m_out; }
  float ease_in() const { return m_ease_in; }
  float ease_out() const { return m_ease_out; }
  float tension() const { return m_tension; }
  float continuity() const { return m_continuity; }
  float bias() const { return m_bias; }

 private:
  friend class FloatKeyBlockC;
  // A key in a slot of block, which it holds until it is released.
  FloatKeyC(int channel_count, FloatKeyBlockC* block)
      : KeyC(Kind::float_key, KEY_LINEAR),
        m_block(block),
        m_channels(std::clamp(channel_count, 0, MAX_CHANNELS)) {}

  void copy_from(const FloatKeyC& other);

  FloatKeyBlockC* m_block = nullptr;
  int m_channels = 0;
  float m_values[MAX_CHANNELS] = {};
  float m_in[MAX_CHANNELS] = {};
  float m_out[MAX_CHANNELS] = {};
  float m_ease_in = 0.0f;
  float m_ease_out = 0.0f;
  float m_tension = 0.0f;
  float m_continuity = 0.0f;
  float m_bias = 0.0f;
};
