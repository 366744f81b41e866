#include "runtime/time_context.h"

#include <cmath>

TimeContextC::TimeContextC(int32_t tempo, int32_t beat_division, int32_t timing_word)
    : m_tempo(tempo),
      m_beat_division(beat_division),
      m_timing_word(timing_word),
      // The timing word cancels out of the rate, so it is left out: a timing word of 0
      // would otherwise make the rate undefined.
      m_ticks_per_second(256.0 * tempo * beat_division / 60.0),
      m_seconds_per_tick(m_ticks_per_second != 0.0 ? 1.0 / m_ticks_per_second : 0.0) {}

double TimeContextC::frame_to_tick(double value, double rate) const {
  if (rate == 0.0) return 0.0;
  return value / rate * m_ticks_per_second;
}

double TimeContextC::tick_to_frame(double ticks, double rate) const {
  if (m_ticks_per_second == 0.0) return 0.0;
  return ticks / m_ticks_per_second * rate;
}

int32_t TimeContextC::get_tempo() const { return m_tempo; }

int32_t TimeContextC::get_beat_division() const { return m_beat_division; }

int32_t TimeContextC::get_timing_word() const { return m_timing_word; }

uint32_t TimeContextC::get_host_value() const { return m_host_value; }

void TimeContextC::set_host_value(uint32_t value) { m_host_value = value; }

int32_t ticks_from_milliseconds(double milliseconds, double ticks_per_second) {
  const double ticks = std::trunc(milliseconds * ticks_per_second * 0.001);
  // 2^63: beyond it (and for NaN) the 64-bit conversion has no value to keep.
  constexpr double LIMIT = 9223372036854775808.0;
  if (!(ticks > -LIMIT && ticks < LIMIT)) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(ticks)));
}
