#pragma once

#include <cstdint>

#include "runtime/editable.h"

// Key flags.
constexpr int KEY_TRANSIENT = 0x01;  // never saved
constexpr int KEY_LINEAR = 0x02;
constexpr int KEY_SMOOTH = 0x04;
constexpr int KEY_HOLD = 0x08;
constexpr int KEY_FILE = 0x10;

// A key of a time segment or a keyframe controller: a time in ticks and flags. The base
// class is what time segments hold; FloatKeyC and FileKeyC add the values of parameter
// keys.
class KeyC : public EditableC {
 public:
  // What a key really is, whatever its stored flags say; set by the constructors so a key
  // is never taken for another kind.
  enum class Kind : uint8_t { base, float_key, file_key };

  KeyC() = default;
  explicit KeyC(KeyC* source) : EditableC(source) {}
  ~KeyC() override = default;

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;
  void copy(EditableC* other) override;
  void restore(EditableC* other) override;
  // The key record: byte version 2, i32 time, byte flags without the transient bit.
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;

  virtual int get_time();
  virtual void set_time(int time);
  virtual void set_flags(int flags);
  virtual void add_flags(int bits);
  virtual void del_flags(int bits);
  virtual void toggle_flags(int bits);
  virtual int get_flags();

  Kind get_kind() const { return m_kind; }
  // Non-virtual readers for the evaluation loops, which run every frame.
  int time() const { return m_time; }
  int flags() const { return m_flags; }

 protected:
  KeyC(Kind kind, int flags) : m_kind(kind), m_flags(flags) {}
  KeyC(Kind kind, int flags, KeyC* source) : EditableC(source), m_kind(kind), m_flags(flags) {}

  Kind m_kind = Kind::base;
  int m_flags = 0;
  int m_time = 0;
};
