/*
 * Loads one plug-in module through the platform loader and binds its four exports, each found by
 * trying its list of symbol names. The accessors call through the bound pointers and answer 0 or
 * null when nothing is bound. load starts by unloading, and any failure unloads again, so a failed
 * or repeated load leaves no partial binding behind.
 */
#include "runtime/plugin_dll.h"

#include <string>

#include "platform/system/debug_sink.h"
#include "platform/system/module_loader.h"

namespace {

// Each export is tried under its C++ (Itanium) decorated name first, then its plain name.
constexpr const char* CLASSDESC_COUNT_NAMES[] = {"_Z19get_classdesc_countv", "get_classdesc_count"};
constexpr const char* API_VERSION_NAMES[] = {"_Z15get_api_versionv", "get_api_version"};
constexpr const char* DLL_NAME_NAMES[] = {"_Z12get_dll_namev", "get_dll_name"};
constexpr const char* CLASSDESC_NAMES[] = {"_Z13get_classdesci", "get_classdesc"};

template <typename Func, int N>
Func find_export(platform::Module* module, const char* const (&names)[N]) {
  // Casts whatever the lookup finds among the N names to the export's function type; load treats
  // null as a missing export.
  return reinterpret_cast<Func>(platform::find_module_symbol(module, names, N));
}

}  // namespace

PluginDllC::~PluginDllC() { unload(); }

// Runs before every load and after any failed binding, so the function pointers never outlive the
// module holding their code.
void PluginDllC::unload() {
  platform::close_module(m_module);
  m_module = nullptr;
  m_get_classdesc_count = nullptr;
  m_get_classdesc = nullptr;
  m_get_api_version = nullptr;
  m_get_dll_name = nullptr;
}

bool PluginDllC::load(const char* file_name) {
  unload();
  if (file_name == nullptr) return false;
  // The system loader would search for a bare name; take it from the current folder.
  std::string path(file_name);
  // For example "fx.so" becomes "./fx.so", while "lib/fx.so" keeps its slash and is left as is.
  if (path.find('/') == std::string::npos) path = "./" + path;
  m_module = platform::open_module(path.c_str());
  if (m_module == nullptr) return false;

  // Exports are looked up in the fixed order count, version, name, descriptor; the first missing
  // one picks the message and the rest are not tried.
  const char* failure = nullptr;
  if ((m_get_classdesc_count = find_export<GetClassDescCountFunc>(m_module, CLASSDESC_COUNT_NAMES)) == nullptr) {
    failure = "DLL_IFACE: class_desc_count failed\n";
  } else if ((m_get_api_version = find_export<GetApiVersionFunc>(m_module, API_VERSION_NAMES)) == nullptr) {
    failure = "DLL_IFACE: class_api_version failed\n";
  } else if ((m_get_dll_name = find_export<GetDllNameFunc>(m_module, DLL_NAME_NAMES)) == nullptr) {
    failure = "DLL_IFACE: class_dll_name failed\n";
  } else if ((m_get_classdesc = find_export<GetClassDescFunc>(m_module, CLASSDESC_NAMES)) == nullptr) {
    failure = "DLL_IFACE: class_classdesc failed\n";
  }
  if (failure != nullptr) {
    // Unloading before reporting leaves nothing bound, so the accessors fall back to 0 and null.
    unload();
    platform::debug_output(failure);
    return false;
  }
  return true;
}

int PluginDllC::get_classdesc_count() const {
  return m_get_classdesc_count != nullptr ? m_get_classdesc_count() : 0;
}

PluginClass::ClassDescC* PluginDllC::get_classdesc(int index) const {
  return m_get_classdesc != nullptr ? m_get_classdesc(index) : nullptr;
}

int PluginDllC::get_api_version() const {
  return m_get_api_version != nullptr ? m_get_api_version() : 0;
}
