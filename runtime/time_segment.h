#pragma once

#include <vector>

#include "runtime/editable.h"

class KeyC;

// When its owner (a layer or an effect) is visible: keys pair up in time order as on/off
// pairs, each key's time relative to the offset. A segment without keys is never visible.
class TimeSegmentC : public EditableC {
 public:
  TimeSegmentC() = default;
  explicit TimeSegmentC(TimeSegmentC* source) : EditableC(source) {}
  // Releases the keys unless this is an undo copy.
  ~TimeSegmentC() override;

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;
  // Takes over the offset and replaces the keys by clones of the other's.
  void copy(EditableC* other) override;
  // Takes over the offset and shares the other's keys.
  void restore(EditableC* other) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;

  virtual int get_offset();
  virtual void set_offset(int offset);
  virtual int get_key_count();
  // Null outside 0..count-1.
  virtual KeyC* get_key(int index);
  // Removes the key (nothing for an index outside the list); the undo record receives it
  // when one is set, otherwise the key is released.
  virtual void delete_key(int index);
  // The key's time plus the offset; 0 for an index outside the list.
  virtual int get_key_time(int index);
  virtual void set_key_time(int index, int tick);
  // The first key at tick, or null.
  virtual KeyC* find_key(int tick);
  // A new key at tick (owned by the segment).
  virtual KeyC* add_key(int tick);
  virtual void sort_keys();
  virtual bool is_visible(int tick);

 private:
  int m_offset = 0;
  std::vector<KeyC*> m_keys;
};
