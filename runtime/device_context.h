#pragma once

#include <vector>

class ClassIdC;
class DeviceInterfaceC;
class SuperClassIdC;

// The devices of a document, in the order they were added. The context owns them: removing a
// device or destroying the context releases it (and with it the device's window).
class DeviceContextC {
 public:
  DeviceContextC();
  DeviceContextC(const DeviceContextC&) = delete;
  DeviceContextC& operator=(const DeviceContextC&) = delete;
  virtual ~DeviceContextC();

  // The first device of that family, or null; not owned by the caller.
  virtual DeviceInterfaceC* get_device_by_super_class(const SuperClassIdC& super_class);
  // The first device of that class, or null; not owned by the caller.
  virtual DeviceInterfaceC* get_device(const ClassIdC& class_id);
  // Appends the device; the context takes ownership. Null is ignored.
  virtual void add_device(DeviceInterfaceC* device);
  // Releases the first device of that class and drops it from the list.
  virtual void remove_device(const ClassIdC& class_id);
  virtual int get_device_count();
  // Device i, or null when i lies outside 0..count-1.
  virtual DeviceInterfaceC* get_device_at(int index);

 private:
  std::vector<DeviceInterfaceC*> m_devices;
};
