#include "platform/system/clock.h"

#include <chrono>

namespace platform {

namespace {

// steady_clock reads CLOCK_MONOTONIC on Linux: never set back, unlike the wall clock.
std::int64_t monotonic_nanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::int64_t counter_value() {
  // The origin is taken on the first read, so the counter starts near 0 as the player expects.
  static const std::int64_t origin = monotonic_nanoseconds();
  return monotonic_nanoseconds() - origin;
}

std::int64_t counter_frequency() { return 1000000000LL; }

std::uint32_t counter_milliseconds() {
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(counter_value() / 1000000));
}

double counter_seconds() { return static_cast<double>(counter_value()) * 1e-9; }

}  // namespace platform
