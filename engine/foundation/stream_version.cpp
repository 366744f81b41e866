/*
 * Reads a scene stream's version from its fixed text header, returning (-1, -1) on any mismatch.
 */
#include "engine/foundation/stream_version.h"

#include <cstdio>
#include <cstring>

namespace zel {

namespace {
constexpr char kHeaderPrefix[] = "Vexor3D Version ";
constexpr int32_t kHeaderPrefixLength = 16;
constexpr int32_t kHeaderTextLength = 20;
}  // namespace

StreamVersion StreamVersion::FromHeader(const char* header, int32_t size) {
  StreamVersion version;
  if (!header || size <= kHeaderTextLength) return version;
  // The 20 text bytes must hold no terminator and byte 20 must be one, so the text is exactly 20
  // characters long.
  if (memchr(header, 0, kHeaderTextLength) != nullptr || header[kHeaderTextLength] != 0) {
    return version;
  }
  if (memcmp(header, kHeaderPrefix, kHeaderPrefixLength) != 0) return version;
  int major = 0;
  int minor = 0;
  if (sscanf(header + kHeaderPrefixLength, "%1d.%2d", &major, &minor) != 2) return version;
  version.Major = major;
  version.Minor = minor;
  return version;
}

}  // namespace zel
