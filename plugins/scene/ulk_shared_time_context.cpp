/*
 * Keeps the plug-in's single time context in a function-local static, built on first use, which
 * later host contexts overwrite by copy.
 */
#include "plugins/scene/ulk_shared_time_context.h"

#include "runtime/time_context.h"

TimeContextC& UlkSharedTimeContext() {
  static TimeContextC shared(120, 4, 2);
  return shared;
}

void UpdateUlkSharedTimeContext(const TimeContextC* time_context) {
  if (time_context != nullptr) UlkSharedTimeContext() = *time_context;
}
