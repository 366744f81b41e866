#pragma once

#include "runtime/class_desc.h"

// What distinguishes one of the runtime's own class descriptors from another; the maker's
// texts are shared and there are no extensions and no required interfaces.
struct RuntimeClassInfo {
  CoreObjectC* (*create)();
  int class_type;
  ClassIdC class_id;
  SuperClassIdC super_class_id;
  const char* name;  // also the long name
  const char* help_url;
};

// The descriptor of one of the classes the runtime itself provides (the OpenGL device, the
// scene effect and the two scene importers): constants from its record.
class RuntimeClassDescC : public PluginClass::ClassDescC {
 public:
  explicit RuntimeClassDescC(const RuntimeClassInfo& info) : m_info(info) {}
  ~RuntimeClassDescC() override = default;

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

 private:
  RuntimeClassInfo m_info;
};
