#pragma once

#include "runtime/class_id.h"

class CoreObjectC;

// Class types a descriptor answers with get_class_type().
constexpr int CLASS_TYPE_EFFECT = 1;
constexpr int CLASS_TYPE_IMPORTER = 2;
constexpr int CLASS_TYPE_DEVICE_DRIVER = 3;
constexpr int CLASS_TYPE_SCENE_TO_IMAGE_IMPORTER = 4;
constexpr int CLASS_TYPE_SCENE_IMPORTER = 5;

namespace PluginClass {

// The descriptor every plug-in class publishes once, as a static object. Users keep plain
// pointers to it and never delete it. The order of the virtual operations is part of the
// module interface.
class ClassDescC {
 public:
  virtual ~ClassDescC() = default;
  // A new object of the class, owned by the caller.
  virtual CoreObjectC* create() = 0;
  virtual int get_class_type() const = 0;
  virtual ClassIdC get_class_id() const = 0;
  virtual SuperClassIdC get_super_class_id() const = 0;
  virtual const char* get_name() const = 0;
  virtual const char* get_long_name() const = 0;
  virtual const char* get_author() const = 0;
  virtual const char* get_copyright() const = 0;
  virtual const char* get_web_url() const = 0;
  virtual const char* get_help_url() const = 0;
  virtual int get_extension_count() const = 0;
  // Extension i without the dot; null where there is none.
  virtual const char* get_extension(int i) const = 0;
  virtual int get_required_interface_count() const = 0;
  // Never null: CLASS_NONE where there is no interface i.
  virtual const ClassIdC* get_required_interface(int i) const = 0;
};

}  // namespace PluginClass

// The four functions every plug-in module (and the executable) exports.
using GetClassDescCountFunc = int (*)();
using GetClassDescFunc = PluginClass::ClassDescC* (*)(int index);
using GetApiVersionFunc = int (*)();
using GetDllNameFunc = char* (*)();
