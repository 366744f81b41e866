#pragma once

#include "runtime/class_desc.h"

// The descriptor of the blur effect, the one class the module offers.
class BlurEffectDesc : public PluginClass::ClassDescC {
 public:
  // The module's one descriptor object; built before the module's entry, never deleted by
  // its users.
  static BlurEffectDesc* get();

  CoreObjectC* create() override;
  int get_class_type() const override;
  ClassIdC get_class_id() const override;
  SuperClassIdC get_super_class_id() const override;
  const char* get_name() const override;
  const char* get_long_name() const override;
  const char* get_author() const override;
  const char* get_copyright() const override;
  const char* get_web_url() const override;
  // The help page itself, as a data address, since the module carries no resources: it
  // lists the effect's parameters.
  const char* get_help_url() const override;
  int get_extension_count() const override;
  const char* get_extension(int i) const override;
  // One: the OpenGL device driver.
  int get_required_interface_count() const override;
  const ClassIdC* get_required_interface(int i) const override;
};
