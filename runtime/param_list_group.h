#pragma once

#include <vector>

#include "runtime/param_group.h"

// The ready-made parameter group: an ordered list of parameters it owns (an undo copy
// shares its source's), saved and loaded by parameter id.
class ParamListGroupC : public ParamGroupC {
 public:
  ParamListGroupC() = default;
  ParamListGroupC(EffectC* parent, int id) : ParamGroupC(parent, id) {}
  explicit ParamListGroupC(ParamListGroupC* source) : ParamGroupC(source) {}
  // Releases the parameters unless this is an undo copy.
  ~ParamListGroupC() override;

  // A new empty group owned by the caller (normally the effect).
  static ParamListGroupC* create(EffectC* parent, const char* name, int id);

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;
  // The group's fields and clones of the other's parameters, in order.
  void copy(EditableC* other) override;
  // The group's fields and the other's parameter pointers themselves.
  void restore(EditableC* other) override;
  // Chunk 0x1000 with the group's own part, then one chunk 0x2000 + id per parameter
  // holding its type and its chunks. Always IO_OK.
  int save(ChunkWriterC* writer) override;
  // Finds each stored parameter by id; parameters the group lacks, or whose type differs,
  // are passed over. IO_END after the last chunk.
  int load(ChunkReaderC* reader) override;
  int get_parameter_count() override;
  ParamC* get_parameter(int index) override;

  // Appends the parameter and takes it over; null is ignored.
  virtual void add_parameter(ParamC* param);
  // Takes parameter i out of the list without releasing it (the caller takes it over).
  virtual void remove_parameter(int index);
  // The first parameter with the id, or null.
  virtual ParamC* find_parameter(int id);

 private:
  void release_parameters();

  std::vector<ParamC*> m_params;
};
