/*
 * Checks platform::format_text, which formats printf-style into a std::string. A %p pointer prints
 * as sixteen zero-padded uppercase hex digits with no prefix, for null and all-ones alike. Every
 * other conversion, flag, width, precision and length modifier gives what the C library gives.
 * Long results come back whole.
 */
#include "platform/system/print_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(PrintFormat, PointersPrintAlikeEverywhere) {
  EXPECT_EQ(platform::format_text("%p", reinterpret_cast<void*>(uintptr_t{0x1234ABCD})),
            "000000001234ABCD");
  EXPECT_EQ(platform::format_text("%p", static_cast<void*>(nullptr)), "0000000000000000");
  // All bits set gives sixteen F digits, so the width is fixed at sixteen even at the top of the
  // range.
  EXPECT_EQ(platform::format_text("[%p]", reinterpret_cast<void*>(~uintptr_t{0})),
            "[FFFFFFFFFFFFFFFF]");
}

TEST(PrintFormat, OtherConversionsAreTheCLibrarys) {
  const struct {
    std::string got;
    std::string want;
  } cases[] = {
      {platform::format_text("Called: FSOUND_Init(%d, %d, %d)", 44100, 32, 0),
       "Called: FSOUND_Init(44100, 32, 0)"},
      {platform::format_text("%s|%5d|%-3d|%03x|%c|%%", "ab", 42, 7, 10, 'z'), "ab|   42|7  |00a|z|%"},
      {platform::format_text("%.2f %lld %llu %zu", 1.5, -5LL, 18446744073709551615ULL, size_t{9}),
       "1.50 -5 18446744073709551615 9"},
      {platform::format_text("%*d|%.*s", 4, 1, 2, "xyz"), "   1|xy"},
      {platform::format_text("%p %d %p", reinterpret_cast<void*>(uintptr_t{1}), -3,
                             reinterpret_cast<void*>(uintptr_t{0xFF})),
       "0000000000000001 -3 00000000000000FF"},
      {platform::format_text("no conversions"), "no conversions"},
  };
  // Each output was made when the array was built, so only finished strings are compared here.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(PrintFormat, LongTextsAreWhole) {
  // 5000 characters, so a result cut at some fixed length would fail.
  const std::string long_text(5000, 'q');
  EXPECT_EQ(platform::format_text("<%s>", long_text.c_str()), "<" + long_text + ">");
}

}  // namespace
