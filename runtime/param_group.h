#pragma once

#include <cstdint>
#include <string>

#include "runtime/editable.h"

class EffectC;
class ParamC;

// Flags of a new group.
constexpr uint32_t PARAM_GROUP_DEFAULT_FLAGS = 0x40;

// Base of every parameter group: a name, flags, the effect's id for the group and the
// effect that owns it. Passes its parameters' change notifications up to the effect.
// Plug-in groups derive from it directly, so the order of the virtual operations is part
// of the module interface.
class ParamGroupC : public EditableC {
 public:
  ParamGroupC() = default;
  ParamGroupC(EffectC* parent, int id) : m_id(id), m_parent(parent) {}
  // An undo copy; restore() fills its fields.
  explicit ParamGroupC(ParamGroupC* source) : EditableC(source) {}
  ~ParamGroupC() override = default;

  // Name, flags and id (not the parent).
  void copy(EditableC* other) override;
  // Name, flags, id and parent.
  void restore(EditableC* other) override;
  // The group's own part, without a chunk of its own: the name (first 255 bytes) and u32
  // flags. Derived groups call it inside their first chunk.
  int save(ChunkWriterC* writer) override;
  // Reads the same; always IO_OK (a failed read stays sticky in the reader).
  int load(ChunkReaderC* reader) override;

  virtual const char* get_name();
  virtual void set_name(const char* name);
  virtual int get_parameter_count() = 0;
  // Null for an index outside the group.
  virtual ParamC* get_parameter(int index) = 0;
  // Tells the parent effect (EffectC::update_notify with the group's id); 0 without one.
  virtual int notify_parent(int param_id, int time);
  virtual int get_id();
  virtual void set_id(int id);
  virtual EffectC* get_parent();
  virtual void set_flags(uint32_t flags);
  virtual void add_flags(uint32_t bits);
  virtual void del_flags(uint32_t bits);
  virtual void toggle_flags(uint32_t bits);
  virtual uint32_t get_flags();

  // The effect that owns the group (the scene effect hands exposed groups to the host
  // with itself as parent).
  void set_parent(EffectC* parent) { m_parent = parent; }

 private:
  std::string m_name;
  uint32_t m_flags = PARAM_GROUP_DEFAULT_FLAGS;
  int m_id = 0;
  EffectC* m_parent = nullptr;
};
