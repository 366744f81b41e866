#pragma once

#include <cstddef>

namespace platform {

// One blob linked into the executable. The program's resource table is an array of these,
// ended by an entry whose type is null, under the C name `sorvante_resource_table`;
// programs without one have no resources.
struct ResourceEntry {
  const char* type;
  const char* name;
  const unsigned char* begin;
  const unsigned char* end;
};

// The bytes of the resource with this type and name (ASCII case ignored, as resource names
// are), and their count in `size`. Null and 0 when there is no such resource. The bytes are
// part of the program image: never freed, never written.
const void* find_resource(const char* type, const char* name, std::size_t* size);

}  // namespace platform
