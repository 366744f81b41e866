#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "runtime/editable.h"

class EffectC;
class ParamC;

namespace zel {

class ExposedParamGroup;

// The runtime parameters that a scene's objects expose to the host, in groups: numbered groups
// (ids below 1000, chosen by the caller) and named groups (1000 and up, numbered here), with a
// record per exposing object (its id, its parameter id) -> (group id, parameter index) through
// which scene objects find their parameter every frame. The scene effect owns the container and
// saves it in its document chunk; the host context carries a pointer to it. A normal container
// owns its groups; an undo copy shares its source's and frees none.
class ExposedParamContainer : public EditableC {
 public:
  // First id of the named groups.
  static constexpr int32_t FIRST_NAMED_GROUP = 1000;

  ExposedParamContainer() = default;
  // An undo copy of source; restore() fills it.
  explicit ExposedParamContainer(ExposedParamContainer* source) : EditableC(source) {}
  ~ExposedParamContainer() override;

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;
  // Clear, then a copy of each of the other's groups under the same id, then the counter, the
  // ordered ids, the records and the owner.
  void copy(EditableC* other) override;
  // The same, but taking over the other's group pointers instead of copying the groups.
  void restore(EditableC* other) override;
  // Chunks 0x500 (named group counter), 0x1000 (groups) and 0x2000 (records); the status of the
  // last write.
  int save(ChunkWriterC* writer) override;
  // Reads the three chunks in that order; the first failing status, else that of the last read.
  // The groups held before, a group that fails and a group that a later one of the same id
  // replaces are no longer offered, but are freed only with the container.
  int load(ChunkReaderC* reader) override;

  // The id when a group has it; otherwise a new group under it (parent the owner, ParamGroupC id
  // the group count before, the given name). Returns the id.
  virtual int32_t FindOrAddGroup(int32_t id, const char* name);
  // The first named group (in id order) whose name equals the text exactly, or a new named
  // group with the next named id. Returns its id.
  virtual int32_t FindOrAddNamedGroup(const char* name);
  virtual int32_t GetGroupCount();
  // Null when no group has the id.
  virtual ExposedParamGroup* FindGroup(int32_t id);
  // The group at the index of the ascending ids; null outside 0 .. count - 1.
  virtual ExposedParamGroup* GetGroup(int32_t index);
  // Appends the parameter to the group (taking it over), gives it its index as id and the group
  // as owner, hides it when not shown, and records the key pair (a pair recorded before keeps
  // its first record). The parameter's id, or -1 (parameter untouched) without such a group.
  virtual int32_t AddParameter(int32_t key1, int32_t key2, int32_t group_id, ParamC* param,
                               bool shown);
  // Null when the group is missing or the index is outside it.
  virtual ParamC* GetParameter(int32_t group_id, int32_t index);
  // The parameter recorded for the pair, or null.
  virtual ParamC* FindParameter(int32_t key1, int32_t key2);
  // Deletes every group with its parameters (an undo copy only forgets them), empties records
  // and ordered ids; the next named group is 1000 again.
  virtual void Clear();
  // Rebuilds the ordered ids from the groups, ascending.
  virtual void SortGroupIds();
  // Marks each group hidden exactly when every parameter of it is hidden (an empty one too).
  virtual void UpdateHiddenFlags();
  // The parent given to the groups the container creates from now on; not owned.
  virtual void SetOwner(EffectC* owner);
  virtual EffectC* GetOwner();

  uint16_t GetNamedGroupCounter() const { return m_named_group_counter; }

 private:
  using KeyPair = std::pair<int32_t, int32_t>;
  using Location = std::pair<int32_t, int32_t>;  // group id, parameter index

  // Takes the other's counter, ordered ids, records and owner.
  void CopyBookkeeping(const ExposedParamContainer& other);
  ExposedParamGroup* NewGroup(const char* name);
  int LoadGroups(ChunkReaderC* reader);
  int LoadRecords(ChunkReaderC* reader);

  std::map<int32_t, ExposedParamGroup*> m_groups;
  uint16_t m_named_group_counter = 0;
  std::vector<int32_t> m_ordered_ids;
  std::map<KeyPair, Location> m_records;
  EffectC* m_owner = nullptr;
  // Groups a load gave up on or replaced. A file parameter records the address of its handle
  // with the reader, and the document loader fills the handles in only after its last chunk:
  // these go with the container, never while a load may still write into them.
  std::vector<ExposedParamGroup*> m_dropped_groups;
};

}  // namespace zel
