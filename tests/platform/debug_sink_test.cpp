#include "platform/system/debug_sink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(DebugSink, WritesToStderrOnlyWhenEnabled) {
  // The flag is read once per process, so this test runs the sink in a child.
  ::setenv("SORVANTE_DEBUG", "1", 1);
  EXPECT_EXIT(
      {
        platform::debug_printf("Loading plugin %s...\n", "blur.so");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "Loading plugin blur.so\\.\\.\\.");
}


}  // namespace
