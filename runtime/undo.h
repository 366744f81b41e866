#pragma once

class EditableC;

// Codes handed to UndoC::record_object.
constexpr int UNDO_REMOVED = 1;  // the object was removed from a list
constexpr int UNDO_ADDED = 2;    // the object was added to a list

// The undo record an editing host supplies. The runtime has no implementation of its own
// and the player never sets one; the slot order is part of the module interface, so the
// two host slots the runtime never calls keep their places.
class UndoC {
 public:
  virtual ~UndoC() = default;
  virtual void reserved_1() {}
  virtual void reserved_2() {}
  // Receives an undo copy (made with EditableC::clone_for_undo); the host owns it.
  virtual void record_copy(EditableC* undo_copy) = 0;
  // An object was added to (UNDO_ADDED) or removed from (UNDO_REMOVED) a list.
  virtual void record_object(EditableC* object, int code) = 0;
};
