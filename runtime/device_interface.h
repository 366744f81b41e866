#pragma once

#include "runtime/class_id.h"
#include "runtime/core_object.h"

class ChunkReaderC;
class ChunkWriterC;

// Root of everything a device hands out (the device itself, its viewport, GUI drawing
// interface and off-screen buffers). Plug-in modules call these operations across the module
// boundary, so their order is fixed: add new ones only at the end of a derived class.
class DeviceInterfaceC : public CoreObjectC {
 public:
  DeviceInterfaceC() = default;
  ~DeviceInterfaceC() override = default;

  virtual SuperClassIdC get_super_class_id() = 0;
  virtual ClassIdC get_class_id() = 0;
  virtual const char* get_name() = 0;
  virtual bool is_device_driver();
  // The status word is the interface's own state (the off-screen buffer keeps 1 while it
  // has no usable surface).
  virtual int get_status();
  virtual void set_status(int status);
  // Another interface of the same device, not owned by the caller; null when there is none.
  virtual DeviceInterfaceC* query_interface(SuperClassIdC super_class);
  virtual int save(ChunkWriterC* writer) = 0;
  virtual int load(ChunkReaderC* reader) = 0;

 private:
  int m_status = 0;
};
