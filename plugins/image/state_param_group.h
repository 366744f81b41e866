#pragma once

#include <vector>

#include "runtime/param_group.h"

// A parameter group of the Render State effect: the commands group or one state group.
// Its parameters are stored with their kind, name and style, so a document can hold any
// set of them; a group that is not an undo copy owns them.
class StateParamGroup : public ParamGroupC {
 public:
  // Number of state types (0 to 14).
  static constexpr int STATE_TYPE_COUNT = 15;

  StateParamGroup() = default;
  StateParamGroup(EffectC* parent, int id) : ParamGroupC(parent, id) {}
  explicit StateParamGroup(StateParamGroup* source) : ParamGroupC(source) {}
  // Releases the parameters unless this is an undo copy.
  ~StateParamGroup() override;

  // A new group of the state type with its default parameters, named after the type, id =
  // type; owned by the caller. Null for a type outside 0 to 14.
  static StateParamGroup* CreateStateParameters(EffectC* parent, int type);
  // The group name (and toggle name) of a state type; null outside 0 to 14.
  static const char* GetStateName(int type);
  // A new parameter of the stored kind (1 to 7) with the loader's defaults; null for any
  // other kind. Owned by the caller.
  static ParamC* CreateParameter(int type, const char* name, int id, int style);

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;
  // The group's fields and new parameters of the same kinds copying the other's.
  void copy(EditableC* other) override;
  // The group's fields and the other's parameter pointers.
  void restore(EditableC* other) override;
  // Chunk 0x1000 with the group's own part and the flags again, then chunk 0x1500 with the
  // count and one chunk 0x2000 + id per parameter (kind, name, style, its own chunks).
  int save(ChunkWriterC* writer) override;
  // Reads those chunks, appending a new parameter for each stored one of a known kind.
  // IO_OK after a complete read.
  int load(ChunkReaderC* reader) override;
  int get_parameter_count() override;
  ParamC* get_parameter(int index) override;

  // Appends the parameter and takes it over; null is ignored.
  virtual void add_parameter(ParamC* param);
  // Removes parameter i and releases it.
  virtual void remove_parameter(int index);
  // The first parameter with the id, or null.
  virtual ParamC* find_parameter(int id);

  // Removes and releases every parameter.
  void clear_parameters();

 private:
  int load_parameters(ChunkReaderC* reader);

  std::vector<ParamC*> m_params;
};
