/*
 * Checks get_resource_data against the table defined here, which ends at its all-null entry. Type
 * and name must both match, ignoring case. The entry's start comes back with its byte length
 * written through size. Misses give null with size 0.
 */
#include "platform/system/resources.h"

#include <gtest/gtest.h>

#include <cstring>

#include "player/resource_export.h"

namespace {
const unsigned char kDemo[] = {'V', 'O', 'L', 'K', 'E'};
// The fmod.dll entry starts and ends here, so it spans zero bytes: it is found, but its size is 0.
const unsigned char kEmpty[] = {0};
}  // namespace

// This program's own resource table, in place of the one the executable's assembler file
// makes.
extern "C" const platform::ResourceEntry sorvante_resource_table[] = {
    {"DMO", "demo", kDemo, kDemo + sizeof(kDemo)},
    {"DLL", "fmod.dll", kEmpty, kEmpty},
    {nullptr, nullptr, nullptr, nullptr},
};

namespace {

TEST(Resources, LookedUpByTypeAndNameCaseIgnored) {
  // Starts at 99 so the test can see that the call writes the size.
  std::size_t size = 99;
  const void* data = get_resource_data("DMO", "demo", &size);
  ASSERT_EQ(data, kDemo);
  EXPECT_EQ(size, sizeof(kDemo));
  EXPECT_EQ(get_resource_data("dmo", "DEMO", &size), kDemo);
  EXPECT_EQ(get_resource_data("DLL", "fmod.dll", &size), kEmpty);
  EXPECT_EQ(size, 0u);
}

// "dem" shows that a name must match whole, not as a prefix; a null type or name is also a miss.
TEST(Resources, AMissingOneGivesNullAndZero) {
  const struct {
    const char* type;
    const char* name;
  } cases[] = {{"MP3", "music"}, {"DMO", "music"}, {"DLL", "demo"}, {"DMO", "dem"},
               {nullptr, "demo"}, {"DMO", nullptr}};
  for (const auto& c : cases) {
    // Reset to 99 for each case so that a miss is seen to write zero, not leave the size as it
    // was.
    std::size_t size = 99;
    EXPECT_EQ(get_resource_data(c.type, c.name, &size), nullptr);
    EXPECT_EQ(size, 0u);
  }
}

}  // namespace
