#pragma once

class DeviceContextC;
class DeviceInterfaceC;
class ViewportC;

// The OpenGL device of the context and its viewport; false (both null) when either is
// missing. The effects of every plug-in draw through these two.
bool find_opengl_viewport(DeviceContextC* device_context, DeviceInterfaceC*& device,
                          ViewportC*& viewport);
