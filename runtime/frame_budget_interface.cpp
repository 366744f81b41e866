/*
 * A device interface object with a class identity and a name but no stored state (save and load
 * touch nothing); its one real operation forwards a fill query to the fill classes.
 */
#include "runtime/frame_budget_interface.h"

#include "runtime/chunk_reader.h"
#include "runtime/fill_run.h"
#include "runtime/fill_weigher.h"

CoreObjectC* FrameBudgetInterfaceC::create() { return new FrameBudgetInterfaceC(); }

SuperClassIdC FrameBudgetInterfaceC::get_super_class_id() { return SUPERCLASS_FRAME_BUDGET; }

ClassIdC FrameBudgetInterfaceC::get_class_id() { return CLASS_FRAME_BUDGET_INTERFACE; }

const char* FrameBudgetInterfaceC::get_name() { return "Frame Budget"; }

int FrameBudgetInterfaceC::save(ChunkWriterC*) { return IO_OK; }

int FrameBudgetInterfaceC::load(ChunkReaderC*) { return IO_OK; }

// Weighs the fill with plain_fill, then lets FillRunC judge that weight on its own.
bool FrameBudgetInterfaceC::take_fill(double pixels, int64_t least) {
  return FillRunC::fits_alone(FillWeigherC::plain_fill(pixels, least));
}
