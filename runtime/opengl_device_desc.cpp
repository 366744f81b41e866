/*
 * Defines the maker texts and the single static class descriptor of the OpenGL device driver; the
 * descriptor's factory function answers a new OpenGLDeviceC on every call.
 */
#include "runtime/opengl_device_desc.h"

#include "runtime/opengl_device.h"

const char* const OPENGL_DEVICE_AUTHOR = "Sorvante";
const char* const OPENGL_DEVICE_COPYRIGHT = "Copyright (c) The Sorvante Authors";
const char* const OPENGL_DEVICE_WEB_URL = "https://sorvante.invalid/";

namespace {

CoreObjectC* create_object() { return new OpenGLDeviceC(); }

RuntimeClassDescC g_desc(RuntimeClassInfo{
    create_object, CLASS_TYPE_DEVICE_DRIVER, CLASS_OPENGL_DEVICE, SUPERCLASS_GRAPHICS_DEVICE,
    "OpenGL Device Driver", "res://OpenGLDeviceHelp.html"});

}  // namespace

RuntimeClassDescC* get_opengl_device_desc() { return &g_desc; }
