#include "plugins/scene/opengl_extensions.h"

#include <gtest/gtest.h>

namespace {

struct VersionCase {
  const char* version;
  int major, minor, release;
  bool expected;
};

TEST(OpenGLVersionTest, ComparesMajorMinorRelease) {
  const VersionCase cases[] = {
      {"1.2", 1, 2, 0, true},          // no release part: counts as .0
      {"1.2", 1, 3, 0, false},
      {"1.2.1", 1, 2, 2, false},
      {"1.2.1", 1, 2, 1, true},
      {"1.3.0 Vendor", 1, 3, 0, true},
      {"2.0", 1, 3, 0, true},          // a greater major wins whatever the minor
      {"1.10", 1, 3, 0, true},         // minor compared as a number, not as text
      {"4.5 (Compatibility Profile) Mesa 23.2.1", 1, 3, 0, true},
      {"0.9", 1, 2, 0, false},
      {"", 1, 2, 0, false},
      {"garbage", 1, 2, 0, false},
      {nullptr, 1, 2, 0, false},
  };
  for (const VersionCase& c : cases) {
    EXPECT_EQ(zel::IsGLVersionAtLeast(c.version, c.major, c.minor, c.release), c.expected)
        << (c.version ? c.version : "(null)") << " >= " << c.major << "." << c.minor << "."
        << c.release;
  }
}

}  // namespace
