#pragma once

// A frame host context for the track-controller tests: 60 beats per minute with one beat
// division give 256 ticks per second, and timing word 16 a key grid of 32 ticks. The boxes of
// the timing warning are not shown.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/foundation/exposed_param_container.h"
#include "engine/foundation/host_context.h"
#include "engine/foundation/host_context_stack.h"
#include "runtime/time_context.h"

namespace zel_test {

class AnimationHost : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SORVANTE_UNATTENDED", "window", 1);
    m_context.ExposedParams = &m_container;
    zel::PushHostContext(&m_context);
  }
  void TearDown() override { zel::PopHostContext(); }

  TimeContextC m_time{60, 1, 16};
  zel::ExposedParamContainer m_container;
  zel::HostContext m_context{nullptr, &m_time, nullptr};
};

}  // namespace zel_test
