#pragma once

#include <cstdint>

namespace platform {

// The high-resolution counter: a monotonic clock in nanoseconds that starts at 0 the first
// time it is read in the process, so its values stay small and never overflow in practice.
std::int64_t counter_value();

// Counter steps per second (1,000,000,000).
std::int64_t counter_frequency();

// The counter in whole milliseconds, wrapped to 32 bits. Unsigned, so differences taken
// with unsigned arithmetic stay right across the wrap (after about 49 days).
std::uint32_t counter_milliseconds();

// The counter in seconds.
double counter_seconds();

}  // namespace platform
