#include "runtime/opengl_device_desc.h"

#include "runtime/opengl_device.h"

const char* const OPENGL_DEVICE_AUTHOR = "Sorvante";
const char* const OPENGL_DEVICE_COPYRIGHT = "Copyright (c) The Sorvante Authors";
const char* const OPENGL_DEVICE_WEB_URL = "https://sorvante.invalid/";

namespace {

OpenGLDeviceDescC g_opengl_device_desc;

}  // namespace

OpenGLDeviceDescC* get_opengl_device_desc() { return &g_opengl_device_desc; }

CoreObjectC* OpenGLDeviceDescC::create() { return new OpenGLDeviceC(); }

int OpenGLDeviceDescC::get_class_type() const { return CLASS_TYPE_DEVICE_DRIVER; }

ClassIdC OpenGLDeviceDescC::get_class_id() const { return CLASS_OPENGL_DEVICE; }

SuperClassIdC OpenGLDeviceDescC::get_super_class_id() const { return SUPERCLASS_GRAPHICS_DEVICE; }

const char* OpenGLDeviceDescC::get_name() const { return "OpenGL Device Driver"; }

const char* OpenGLDeviceDescC::get_long_name() const { return "OpenGL Device Driver"; }

const char* OpenGLDeviceDescC::get_author() const { return OPENGL_DEVICE_AUTHOR; }

const char* OpenGLDeviceDescC::get_copyright() const { return OPENGL_DEVICE_COPYRIGHT; }

const char* OpenGLDeviceDescC::get_web_url() const { return OPENGL_DEVICE_WEB_URL; }

const char* OpenGLDeviceDescC::get_help_url() const { return "res://OpenGLDeviceHelp.html"; }

int OpenGLDeviceDescC::get_extension_count() const { return 0; }

const char* OpenGLDeviceDescC::get_extension(int) const { return nullptr; }

int OpenGLDeviceDescC::get_required_interface_count() const { return 0; }

const ClassIdC* OpenGLDeviceDescC::get_required_interface(int) const { return &CLASS_NONE; }
