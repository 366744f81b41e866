/*
 * Answers for every graphics device that it is a device driver.
 */
#include "runtime/graphics_device.h"

bool GraphicsDeviceC::is_device_driver() { return true; }
