#pragma once

#include <cstdint>

#include "runtime/core_object.h"

class ChunkReaderC;
class ChunkWriterC;
class UndoC;

// Base of everything a document holds: one protocol for creating, copying, undo copies,
// saving and loading. An object made as an undo copy (its source is set) shares what its
// source owns and releases none of it.
//
// The order of the virtual operations is part of the module interface: plug-in classes
// derive from this in their own modules.
class EditableC : public CoreObjectC {
 public:
  EditableC() = default;
  // An undo copy of source: shares its sub-objects and owns none of them.
  explicit EditableC(EditableC* source) : m_source(source) {}
  EditableC(const EditableC&) = delete;
  EditableC& operator=(const EditableC&) = delete;
  ~EditableC() override = default;

  // A new object of the same class whose source is this object, owned by the caller.
  virtual EditableC* create_undo_copy() = 0;
  // Takes over the other object's state, making its own copies of owned sub-objects. The
  // other object is of the same class.
  virtual void copy(EditableC* other) = 0;
  // Takes the other object's state back, sharing its sub-objects instead of copying them.
  virtual void restore(EditableC* other) = 0;
  // create() followed by copy() from this object; owned by the caller.
  virtual EditableC* clone();
  // create_undo_copy() followed by the copy's restore() from this object.
  virtual EditableC* clone_for_undo();
  virtual EditableC* get_source();
  // Sets the undo record; a non-null one receives an undo copy of this object. Returns the
  // record set before.
  virtual UndoC* begin_undo(UndoC* undo);
  virtual void set_undo(UndoC* undo);
  virtual UndoC* get_undo();
  virtual int save(ChunkWriterC* writer) = 0;
  virtual int load(ChunkReaderC* reader) = 0;

  bool is_undo_copy() const { return m_source != nullptr; }

 protected:
  EditableC* m_source = nullptr;
  UndoC* m_undo = nullptr;
  // Kept for the editing host; the runtime never tests it.
  uint8_t m_editable_flag = 1;
};
