#pragma once

#include <string>

#include "runtime/param.h"

// A text parameter; never animated and without a controller.
class TextParamC : public ParamC {
 public:
  // Empty text.
  TextParamC() = default;
  explicit TextParamC(TextParamC* source) : ParamC(source) {}
  ~TextParamC() override = default;

  // A new parameter owned by the caller (normally handed to a group at once).
  static TextParamC* create(ParamGroupC* owner, const char* name, const char* text, int id,
                            int style);

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;
  void copy(EditableC* other) override;
  void restore(EditableC* other) override;
  // The value chunk keeps at most the first 1024 bytes of the text.
  int save(ChunkWriterC* writer) override;
  // A stored text beyond 1024 bytes is a read error.
  int load(ChunkReaderC* reader) override;
  int get_type() override;
  // Ignored.
  void set_increment(float increment) override;
  // 1.
  float get_increment() override;
  // Writes nothing; false.
  bool get_min_max(float* min, float* max) override;

  virtual int set_val(int time, const char* text);
  // The stored text. With a buffer, copies as much of the text as fits before a
  // terminating zero and fills the rest of the buffer with zeros.
  virtual const char* get_val(int time, char* buffer, int buffer_size);

  static constexpr uint32_t TEXT_LIMIT = 1024;

 private:
  std::string m_text;
};
