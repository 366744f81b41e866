// A plug-in module for the folder-scan tests. Built in several variants (see
// CMakeLists.txt): which exports exist, whether they carry C++ decorated names, and the
// api version they answer.

#include "runtime/class_desc.h"
#include "runtime/core_object.h"

#ifndef SORVANTE_TEST_MODULE_API_VERSION
#define SORVANTE_TEST_MODULE_API_VERSION 7
#endif

#define MODULE_EXPORT __attribute__((visibility("default")))
#ifdef SORVANTE_TEST_MODULE_DECORATED
#define MODULE_LINKAGE
#else
#define MODULE_LINKAGE extern "C"
#endif

namespace {

// Objects of this module carry flag byte 0x5A, so a test can tell them from built-in ones.
class ModuleObject : public CoreObjectC {
 public:
  ModuleObject() { m_flag_byte = 0x5A; }
  CoreObjectC* create() override { return new ModuleObject; }
};

class ModuleDesc : public PluginClass::ClassDescC {
 public:
  ModuleDesc(const char* name, uint32_t id_a) : m_name(name), m_id_a(id_a) {}
  CoreObjectC* create() override { return new ModuleObject; }
  int get_class_type() const override { return CLASS_TYPE_EFFECT; }
  ClassIdC get_class_id() const override { return ClassIdC(m_id_a, 0x10); }
  SuperClassIdC get_super_class_id() const override { return SUPERCLASS_EFFECT; }
  const char* get_name() const override { return m_name; }
  const char* get_long_name() const override { return m_name; }
  const char* get_author() const override { return "test"; }
  const char* get_copyright() const override { return "test"; }
  const char* get_web_url() const override { return ""; }
  const char* get_help_url() const override { return ""; }
  int get_extension_count() const override { return 0; }
  const char* get_extension(int) const override { return nullptr; }
  int get_required_interface_count() const override { return 1; }
  const ClassIdC* get_required_interface(int i) const override {
    return i == 0 ? &CLASS_OPENGL_DEVICE : &CLASS_NONE;
  }

 private:
  const char* m_name;
  uint32_t m_id_a;
};

ModuleDesc alpha_desc("Module Alpha", 0x7E570001);
ModuleDesc gamma_desc("Module Gamma", 0x7E570003);

}  // namespace

#ifndef SORVANTE_TEST_MODULE_OMIT_COUNT
MODULE_LINKAGE MODULE_EXPORT int get_classdesc_count() { return 3; }
#endif

#ifndef SORVANTE_TEST_MODULE_OMIT_API
MODULE_LINKAGE MODULE_EXPORT int get_api_version() { return SORVANTE_TEST_MODULE_API_VERSION; }
#endif

#ifndef SORVANTE_TEST_MODULE_OMIT_NAME
MODULE_LINKAGE MODULE_EXPORT char* get_dll_name() {
  static char description[] = "test module - scanned by the registry tests";
  return description;
}
#endif

#ifndef SORVANTE_TEST_MODULE_OMIT_CLASSDESC
// Index 1 has no descriptor: the scan must pass over it and keep the others.
MODULE_LINKAGE MODULE_EXPORT PluginClass::ClassDescC* get_classdesc(int index) {
  if (index == 0) return &alpha_desc;
  if (index == 2) return &gamma_desc;
  return nullptr;
}
#endif
