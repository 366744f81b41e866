/*
 * Defaults: not a driver, no other interfaces, and a plain stored status word.
 */
#include "runtime/device_interface.h"

bool DeviceInterfaceC::is_device_driver() { return false; }

int DeviceInterfaceC::get_status() { return m_status; }

void DeviceInterfaceC::set_status(int status) { m_status = status; }

DeviceInterfaceC* DeviceInterfaceC::query_interface(SuperClassIdC) { return nullptr; }
