#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace gl_test {

// True when a drawing test finds no X server to draw on (`display` is whatever the test got
// from the server: a connection, a flag) and should skip:
//   if (gl_test::no_display(display)) GTEST_SKIP() << "no X server";
// A run that sets SORVANTE_REQUIRE_DISPLAY (test.sh does, around its virtual X server) records
// the missing server as a failure too, since a skip counts as a pass and a server that never
// came up would otherwise leave every drawing test untested and the run green. The failure is
// a fatal one: gtest runs the body of a test whose SetUp failed only non-fatally, and the body
// would then use a window and a context that were never made.
inline bool no_display(bool display) {
  if (display) return false;
  const char* required = std::getenv("SORVANTE_REQUIRE_DISPLAY");
  if (required != nullptr && required[0] != '\0' && std::strcmp(required, "0") != 0) {
    // FAIL() returns from the function it is written in; this one returns nothing.
    [] { FAIL() << "no X server answers, and SORVANTE_REQUIRE_DISPLAY is set"; }();
  }
  return true;
}

}  // namespace gl_test
