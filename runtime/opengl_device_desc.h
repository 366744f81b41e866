#pragma once

#include "runtime/class_desc.h"

// Texts of the maker that the descriptor and the executable's module description share.
extern const char* const OPENGL_DEVICE_AUTHOR;
extern const char* const OPENGL_DEVICE_COPYRIGHT;
extern const char* const OPENGL_DEVICE_WEB_URL;

// The descriptor of the OpenGL device driver: class type 3, CLASS_OPENGL_DEVICE, family
// SUPERCLASS_GRAPHICS_DEVICE; create() makes a new OpenGLDeviceC.
class OpenGLDeviceDescC : public PluginClass::ClassDescC {
 public:
  ~OpenGLDeviceDescC() override = default;
  CoreObjectC* create() override;
  int get_class_type() const override;
  ClassIdC get_class_id() const override;
  SuperClassIdC get_super_class_id() const override;
  const char* get_name() const override;
  const char* get_long_name() const override;
  const char* get_author() const override;
  const char* get_copyright() const override;
  const char* get_web_url() const override;
  const char* get_help_url() const override;
  int get_extension_count() const override;
  const char* get_extension(int i) const override;
  int get_required_interface_count() const override;
  const ClassIdC* get_required_interface(int i) const override;
};

// The one static descriptor object, built before main and destroyed at exit. Registries keep
// the pointer; nobody deletes it.
OpenGLDeviceDescC* get_opengl_device_desc();
