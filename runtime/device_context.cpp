/*
 * Keeps the context's devices as owned raw pointers in the order they were added. Each lookup is a
 * linear scan that answers the first match, and both removal and the destructor call release() on
 * the device.
 */
#include "runtime/device_context.h"

#include <cstddef>

#include "runtime/class_id.h"
#include "runtime/device_interface.h"

DeviceContextC::DeviceContextC() = default;

DeviceContextC::~DeviceContextC() {
  for (DeviceInterfaceC* device : m_devices) device->release();
  m_devices.clear();
}

DeviceInterfaceC* DeviceContextC::get_device_by_super_class(const SuperClassIdC& super_class) {
  for (DeviceInterfaceC* device : m_devices) {
    if (device->get_super_class_id() == super_class) return device;
  }
  return nullptr;
}

DeviceInterfaceC* DeviceContextC::get_device(const ClassIdC& class_id) {
  for (DeviceInterfaceC* device : m_devices) {
    if (device->get_class_id() == class_id) return device;
  }
  return nullptr;
}

void DeviceContextC::add_device(DeviceInterfaceC* device) {
  // A null device would crash every later lookup; the document loader only adds what it made.
  if (device != nullptr) m_devices.push_back(device);
}

void DeviceContextC::remove_device(const ClassIdC& class_id) {
  for (auto it = m_devices.begin(); it != m_devices.end(); ++it) {
    if ((*it)->get_class_id() == class_id) {
      DeviceInterfaceC* device = *it;
      // The pointer is erased before release, so the list never holds a released pointer; the
      // return stops the loop because the iterator is invalid after erase.
      m_devices.erase(it);
      device->release();
      return;
    }
  }
}

int DeviceContextC::get_device_count() { return static_cast<int>(m_devices.size()); }

DeviceInterfaceC* DeviceContextC::get_device_at(int index) {
  // The index is checked as an int before indexing, so -1 or the count answers null.
  if (index < 0 || index >= static_cast<int>(m_devices.size())) return nullptr;
  return m_devices[static_cast<std::size_t>(index)];
}
