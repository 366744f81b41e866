#pragma once

#include <cstdint>

#include "runtime/device_interface.h"

// The frame's budget (FrameBudgetC) as an interface of the graphics device, for plug-in
// modules: a module links a runtime copy of its own, whose budget knows nothing of the
// player's frames, so a module's draws take from the player's counts through this interface
// of the player's device. Its operations are called across the module boundary: add new ones
// only at the end.
class FrameBudgetInterfaceC : public DeviceInterfaceC {
 public:
  CoreObjectC* create() override;
  SuperClassIdC get_super_class_id() override;
  ClassIdC get_class_id() override;
  const char* get_name() override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;

  // Takes the weight of a draw that fills `pixels`, at least `least`, from the frame being
  // drawn: true when it fits whole and may be drawn (FillWeigherC::plain_fill, through a FillRunC).
  virtual bool take_fill(double pixels, int64_t least);
};
