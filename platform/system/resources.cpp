#include "platform/system/resources.h"

#include <strings.h>

// Defined by the executable's generated resource assembler file; weak, so that a program
// linked without one sees a null table.
extern "C" const platform::ResourceEntry sorvante_resource_table[] __attribute__((weak));

namespace platform {

const void* find_resource(const char* type, const char* name, std::size_t* size) {
  if (size != nullptr) *size = 0;
  if (type == nullptr || name == nullptr || sorvante_resource_table == nullptr) return nullptr;
  for (const ResourceEntry* entry = sorvante_resource_table; entry->type != nullptr; ++entry) {
    if (::strcasecmp(entry->type, type) != 0 || ::strcasecmp(entry->name, name) != 0) continue;
    if (entry->end < entry->begin) return nullptr;
    if (size != nullptr) *size = static_cast<std::size_t>(entry->end - entry->begin);
    return entry->begin;
  }
  return nullptr;
}

}  // namespace platform
