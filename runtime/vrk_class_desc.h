#pragma once

#include "runtime/class_desc.h"

// What distinguishes one of the group's descriptors from another; the rest is shared.
struct VrkClassInfo {
  CoreObjectC* (*create)();
  int class_type;
  ClassIdC class_id;
  SuperClassIdC super_class_id;
  const char* name;
  const char* long_name;
  const char* help_key;      // last path segment of the help address
  int extension_count;
  const char* const* extensions;  // extension_count entries, lower case, no dot
};

// The descriptor of one of the group's plug-in classes: constants from its record, the
// group's author, copyright and web texts, and the OpenGL device as the one required
// interface.
class VrkClassDescC : public PluginClass::ClassDescC {
 public:
  explicit VrkClassDescC(const VrkClassInfo& info);
  ~VrkClassDescC() override = default;

  CoreObjectC* create() override;
  // The descriptor's second creator: a new object, as create() makes it.
  virtual CoreObjectC* create_instance();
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

 private:
  VrkClassInfo m_info;
  char m_help_url[128];
};
