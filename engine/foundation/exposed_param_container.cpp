/*
 * Keeps exposed parameter groups in a map keyed by id, a list of those ids in ascending order for
 * lookups by index, and records from a key pair to a group id and parameter index. FindParameter
 * follows a record to its group and then to the parameter's index there. copy duplicates groups,
 * while restore and undo copies share pointers, so only a container that is not an undo copy
 * deletes groups. save writes the counter, the groups and the records as three chunks, and load
 * reads them back by position.
 */
#include "engine/foundation/exposed_param_container.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "engine/foundation/exposed_param_group.h"
#include "runtime/chunk_depth_guard.h"
#include "runtime/chunk_reader.h"
#include "runtime/chunk_writer.h"
#include "runtime/param.h"

namespace zel {

namespace {

// These are the ids of the three top-level chunks and of the chunk nested per group. load never
// checks them, so only save depends on their values.
constexpr uint32_t CHUNK_COUNTER = 0x500;
constexpr uint32_t CHUNK_GROUPS = 0x1000;
constexpr uint32_t CHUNK_GROUP_DATA = 0x1500;
constexpr uint32_t CHUNK_RECORDS = 0x2000;
// Group and record counts are stored in 16 bits.
constexpr size_t COUNT_LIMIT = 0xFFFF;

}  // namespace

// An undo copy shares its groups, so only a normal container deletes them. Dropped groups were
// already taken out of m_groups and are deleted in either case.
ExposedParamContainer::~ExposedParamContainer() {
  if (!is_undo_copy()) Clear();
  for (ExposedParamGroup* group : m_dropped_groups) delete group;
}

CoreObjectC* ExposedParamContainer::create() { return new ExposedParamContainer(); }

EditableC* ExposedParamContainer::create_undo_copy() { return new ExposedParamContainer(this); }

void ExposedParamContainer::CopyBookkeeping(const ExposedParamContainer& other) {
  m_named_group_counter = other.m_named_group_counter;
  m_ordered_ids = other.m_ordered_ids;
  m_records = other.m_records;
  m_owner = other.m_owner;
}

void ExposedParamContainer::copy(EditableC* other) {
  auto* source = static_cast<ExposedParamContainer*>(other);
  if (source == this) return;
  Clear();
  for (const auto& [id, group] : source->m_groups) {
    auto* made = new ExposedParamGroup();
    // Each group is duplicated through ExposedParamGroup::copy, so this container owns groups
    // separate from the source's.
    made->copy(group);
    m_groups[id] = made;
  }
  CopyBookkeeping(*source);
}

void ExposedParamContainer::restore(EditableC* other) {
  auto* source = static_cast<ExposedParamContainer*>(other);
  if (source == this) return;
  // The other shares (some of) these groups: deleting them all first, as a plain Clear would,
  // would hand back freed groups. Only the ones it does not hold go.
  if (!is_undo_copy()) {
    std::set<ExposedParamGroup*> kept;
    for (const auto& entry : source->m_groups) kept.insert(entry.second);
    for (const auto& entry : m_groups) {
      if (kept.count(entry.second) == 0) delete entry.second;
    }
  }
  // Only the pointers are copied, so both containers now refer to the same groups.
  m_groups = source->m_groups;
  CopyBookkeeping(*source);
}

ExposedParamGroup* ExposedParamContainer::NewGroup(const char* name) {
  auto* group = new ExposedParamGroup();
  group->set_parent(m_owner);
  // The ParamGroupC id is the group count before insertion, not the map key: a numbered group with
  // key 7 that is made first gets id 0.
  group->set_id(static_cast<int>(m_groups.size()));
  group->set_name(name);
  return group;
}

int32_t ExposedParamContainer::FindOrAddGroup(int32_t id, const char* name) {
  if (m_groups.count(id) != 0) return id;
  m_groups[id] = NewGroup(name);
  // The ordered ids stay ascending whatever order groups are added in, so the index space of
  // GetGroup never depends on the history of the calls.
  m_ordered_ids.insert(std::upper_bound(m_ordered_ids.begin(), m_ordered_ids.end(), id), id);
  return id;
}

int32_t ExposedParamContainer::FindOrAddNamedGroup(const char* name) {
  const char* text = name != nullptr ? name : "";
  // Only keys from FIRST_NAMED_GROUP up are searched, so a numbered group with the same name is
  // never returned. A null name matches the empty string.
  for (auto it = m_groups.lower_bound(FIRST_NAMED_GROUP); it != m_groups.end(); ++it) {
    if (std::strcmp(it->second->get_name(), text) == 0) return it->first;
  }
  // Named ids come from the counter: with the counter at 2, the new group is 1002 and the counter
  // becomes 3.
  const int32_t id = FIRST_NAMED_GROUP + m_named_group_counter;
  ++m_named_group_counter;
  FindOrAddGroup(id, text);
  SortGroupIds();
  return id;
}

int32_t ExposedParamContainer::GetGroupCount() { return static_cast<int32_t>(m_groups.size()); }

ExposedParamGroup* ExposedParamContainer::FindGroup(int32_t id) {
  auto it = m_groups.find(id);
  return it != m_groups.end() ? it->second : nullptr;
}

ExposedParamGroup* ExposedParamContainer::GetGroup(int32_t index) {
  // The index goes into the ascending id list, so index 0 is the smallest id.
  if (index < 0 || index >= static_cast<int32_t>(m_ordered_ids.size())) return nullptr;
  return FindGroup(m_ordered_ids[static_cast<size_t>(index)]);
}

int32_t ExposedParamContainer::AddParameter(int32_t key1, int32_t key2, int32_t group_id,
                                            ParamC* param, bool shown) {
  ExposedParamGroup* group = FindGroup(group_id);
  if (group == nullptr || param == nullptr) return -1;
  // The index is the group's parameter count before the append. A group holding three parameters
  // gives the new one index 3, which also becomes its id.
  const int32_t index = group->get_parameter_count();
  param->set_id(index);
  param->set_owner(group);
  // The hidden flag is only added here, so a parameter that already carries it stays hidden even
  // when shown is true.
  if (!shown) param->add_flags(EXPOSED_PARAM_HIDDEN);
  group->AddParameter(param);
  // The first record of a pair stays: lookups keep finding the parameter added first.
  m_records.emplace(KeyPair(key1, key2), Location(group_id, index));
  return param->get_id();
}

ParamC* ExposedParamContainer::GetParameter(int32_t group_id, int32_t index) {
  ExposedParamGroup* group = FindGroup(group_id);
  if (group == nullptr || index == -1) return nullptr;
  return group->get_parameter(index);
}

ParamC* ExposedParamContainer::FindParameter(int32_t key1, int32_t key2) {
  auto it = m_records.find(KeyPair(key1, key2));
  if (it == m_records.end()) return nullptr;
  return GetParameter(it->second.first, it->second.second);
}

void ExposedParamContainer::Clear() {
  if (!is_undo_copy()) {
    for (const auto& entry : m_groups) delete entry.second;
  }
  m_groups.clear();
  m_records.clear();
  m_ordered_ids.clear();
  m_named_group_counter = 0;
}

void ExposedParamContainer::SortGroupIds() {
  m_ordered_ids.clear();
  for (const auto& entry : m_groups) m_ordered_ids.push_back(entry.first);
}

void ExposedParamContainer::UpdateHiddenFlags() {
  for (const auto& entry : m_groups) {
    ExposedParamGroup* group = entry.second;
    bool all_hidden = true;
    for (int i = 0; i < group->get_parameter_count(); ++i) {
      if ((group->get_parameter(i)->get_flags() & EXPOSED_PARAM_HIDDEN) == 0) all_hidden = false;
    }
    if (all_hidden) {
      group->add_flags(EXPOSED_PARAM_HIDDEN);
    } else {
      group->del_flags(EXPOSED_PARAM_HIDDEN);
    }
  }
}

void ExposedParamContainer::SetOwner(EffectC* owner) { m_owner = owner; }

EffectC* ExposedParamContainer::GetOwner() { return m_owner; }

int ExposedParamContainer::save(ChunkWriterC* writer) {
  writer->begin_chunk(CHUNK_COUNTER, 1);
  writer->write_u16(m_named_group_counter);
  writer->end_chunk();

  writer->begin_chunk(CHUNK_GROUPS, 1);
  // Counts are clamped to 16 bits and the loops stop at the clamp. With 70000 groups, only the
  // first 65535 in id order are written, which keeps the count and the entries consistent.
  const size_t group_count = std::min(m_groups.size(), COUNT_LIMIT);
  writer->write_u16(static_cast<uint16_t>(group_count));
  size_t written = 0;
  for (const auto& [id, group] : m_groups) {
    if (written++ == group_count) break;
    writer->write_i32(id);
    writer->begin_chunk(CHUNK_GROUP_DATA, 1);
    group->save(writer);
    writer->end_chunk();
  }
  writer->end_chunk();

  writer->begin_chunk(CHUNK_RECORDS, 1);
  const size_t record_count = std::min(m_records.size(), COUNT_LIMIT);
  int status = writer->write_u16(static_cast<uint16_t>(record_count));
  written = 0;
  for (const auto& [keys, location] : m_records) {
    if (written++ == record_count) break;
    writer->write_i32(keys.first);
    writer->write_i32(keys.second);
    writer->write_i32(location.first);
    status = writer->write_i32(location.second);
  }
  writer->end_chunk();
  return status;
}

int ExposedParamContainer::LoadGroups(ChunkReaderC* reader) {
  uint16_t count = 0;
  int status = reader->read_u16(count);
  for (uint16_t i = 0; i < count && status == IO_OK; ++i) {
    int32_t id = 0;
    status = reader->read_i32(id);
    if (status != IO_OK) break;
    status = reader->open_chunk();
    // A group announced by the count but missing is a broken list.
    if (status == IO_END) status = IO_READ_ERROR;
    if (status != IO_OK) break;
    auto* group = new ExposedParamGroup();
    status = group->load(reader);
    if (status != IO_OK && status != IO_END) {
      m_dropped_groups.push_back(group);
      break;
    }
    // A second group stored under the same id replaces the first.
    auto it = m_groups.find(id);
    if (it != m_groups.end()) {
      m_dropped_groups.push_back(it->second);
      it->second = group;
    } else {
      m_groups[id] = group;
    }
    status = reader->close_chunk();
  }
  return status;
}

int ExposedParamContainer::LoadRecords(ChunkReaderC* reader) {
  uint16_t count = 0;
  int status = reader->read_u16(count);
  for (uint16_t i = 0; i < count && status == IO_OK; ++i) {
    int32_t values[4] = {};
    for (int32_t& value : values) {
      // Once a read fails, the remaining values are skipped and no record is added.
      if (status == IO_OK) status = reader->read_i32(value);
    }
    if (status == IO_OK) {
      // emplace leaves an existing record in place, so a key pair that appears twice in the file
      // keeps its first location.
      m_records.emplace(KeyPair(values[0], values[1]), Location(values[2], values[3]));
    }
  }
  return status;
}

int ExposedParamContainer::load(ChunkReaderC* reader) {
  ChunkDepthGuardC depth_guard(reader);
  // The groups of an earlier load may hold references that are still to be filled in.
  if (!is_undo_copy()) {
    // The old groups move to the dropped list before Clear, so Clear deletes none of them. An undo
    // copy's groups are shared, and Clear only forgets them.
    for (const auto& entry : m_groups) m_dropped_groups.push_back(entry.second);
    m_groups.clear();
  }
  Clear();
  // The three chunks come in a fixed order; their ids and versions are not looked at.
  int status = reader->open_chunk();
  if (status != IO_OK) return status;
  // The value is read straight into the counter, so a later failure still leaves the loaded
  // counter in place.
  status = reader->read_u16(m_named_group_counter);
  if (status != IO_OK) return status;
  // The status of each close_chunk is ignored; only opens and reads decide the result.
  reader->close_chunk();

  status = reader->open_chunk();
  if (status != IO_OK) return status;
  status = LoadGroups(reader);
  // Sorting happens before the status check, so groups read before a failure can still be reached
  // through GetGroup.
  SortGroupIds();
  if (status != IO_OK) return status;
  reader->close_chunk();

  status = reader->open_chunk();
  if (status != IO_OK) return status;
  status = LoadRecords(reader);
  if (status != IO_OK) return status;
  reader->close_chunk();
  return status;
}

}  // namespace zel
