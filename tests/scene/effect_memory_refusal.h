#pragma once

// The check the effects' and meshes' memory tests share: the document's memory says once, on
// the debug output, that it is used up, however many takes it refuses.

#include <gtest/gtest.h>

#include <cstdlib>

namespace zel_test {

// Runs `refuse` with the debug output on, in a process of its own (threadsafe style) so that
// what was said is the process's own, not a copy of this one after earlier refusals; expects
// it to answer true and the memory's one line to be all that was said.
template <class Refuse>
void ExpectEffectMemorySaysSoOnce(Refuse refuse) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::setenv("SORVANTE_DEBUG", "1", 1);
        std::_Exit(refuse() ? 0 : 1);
      },
      testing::ExitedWithCode(0),
      "^Effect budget: the document's 671088640 bytes of memory are used up, further effects "
      "draw nothing\n$");
}

}  // namespace zel_test
