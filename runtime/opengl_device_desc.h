#pragma once

#include "runtime/runtime_class_desc.h"

// Texts of the maker that the descriptor and the executable's module description share.
extern const char* const OPENGL_DEVICE_AUTHOR;
extern const char* const OPENGL_DEVICE_COPYRIGHT;
extern const char* const OPENGL_DEVICE_WEB_URL;

// The descriptor of the OpenGL device driver: class type 3, CLASS_OPENGL_DEVICE, family
// SUPERCLASS_GRAPHICS_DEVICE; create() makes a new OpenGLDeviceC. It is one static object,
// built before main and destroyed at exit. Registries keep the pointer; nobody deletes it.
RuntimeClassDescC* get_opengl_device_desc();
