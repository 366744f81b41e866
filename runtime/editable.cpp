/*
 * Builds the generic clone and undo paths from each class's own create, create_undo_copy, copy and
 * restore.
 */
#include "runtime/editable.h"

#include "runtime/undo.h"

EditableC* EditableC::clone() {
  auto* object = static_cast<EditableC*>(create());
  if (object != nullptr) object->copy(this);
  return object;
}

EditableC* EditableC::clone_for_undo() {
  EditableC* undo_copy = create_undo_copy();
  if (undo_copy != nullptr) undo_copy->restore(this);
  return undo_copy;
}

EditableC* EditableC::get_source() { return m_source; }

UndoC* EditableC::begin_undo(UndoC* undo) {
  UndoC* previous = m_undo;
  m_undo = undo;
  // A copy is recorded only for a non-null record. Callers hand the returned record to set_undo to
  // put it back, as FileListC does.
  if (undo != nullptr) undo->record_copy(clone_for_undo());
  return previous;
}

void EditableC::set_undo(UndoC* undo) { m_undo = undo; }

UndoC* EditableC::get_undo() { return m_undo; }
