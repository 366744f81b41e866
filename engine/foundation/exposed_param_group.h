#pragma once

#include <cstdint>
#include <vector>

#include "runtime/param_group.h"

class ParamC;

namespace zel {

// Parameter flag of an exposed parameter that the host holds but does not show; a group whose
// parameters all carry it carries it too.
constexpr uint32_t EXPOSED_PARAM_HIDDEN = 0x1000;

// One group of the runtime parameters a scene exposes (one per animated object, or a numbered
// group of the caller's): the group part and its parameters in the order they were added. A
// normal group owns its parameters; an undo copy shares its source's and frees none.
class ExposedParamGroup : public ParamGroupC {
 public:
  ExposedParamGroup() = default;
  // An undo copy of source; restore() fills it.
  explicit ExposedParamGroup(ExposedParamGroup* source) : ParamGroupC(source) {}
  ~ExposedParamGroup() override;

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;
  // The group part, then a new parameter of the same type, name, id and style for each of the
  // other's, copying it.
  void copy(EditableC* other) override;
  // The group part, then the other's parameter pointers themselves.
  void restore(EditableC* other) override;
  // Chunk 0x1000 (group part, flags) and chunk 0x1500 (count, one chunk per parameter); 0.
  int save(ChunkWriterC* writer) override;
  // Reads those chunks, creating each stored parameter by its type; the first failing status.
  // A parameter whose load fails is kept (with what it read), as the group that then fails.
  int load(ChunkReaderC* reader) override;
  int get_parameter_count() override;
  // Null for an index outside the list.
  ParamC* get_parameter(int index) override;
  // Exposed parameters tell nobody of their changes: 0.
  int notify_parent(int param_id, int time) override;

  // Appends the parameter and takes it over; null is ignored.
  virtual void AddParameter(ParamC* param);
  // Takes entry i out of the list, keeping the order; the caller takes the parameter over.
  // Nothing for an index outside the list.
  virtual void RemoveParameter(int32_t index);

  // A new parameter of the stored type (1 to 7) with this group as owner and the defaults of an
  // exposed parameter; null for any other type. Owned by the caller.
  ParamC* CreateParameter(int32_t type, const char* name, int32_t id, int32_t style);

 private:
  void ReleaseParameters();
  // The parameter chunks of chunk 0x1500.
  int LoadParameters(ChunkReaderC* reader);

  std::vector<ParamC*> m_params;
};

}  // namespace zel
