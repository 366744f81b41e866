#pragma once

#include <cstdint>

// Converts between ticks (the document's integer time unit, a fraction of a beat) and
// real time at the scene's tempo: ticks per second = 256 x tempo x beat division / 60.
// Immutable after construction except for the host value; copyable by assignment.
//
// The order of the virtual operations is part of the module interface.
class TimeContextC {
 public:
  // tempo in beats per minute; the beat division is the scene's second timing value and
  // the timing word its third (stored and returned only; it does not change the rate).
  TimeContextC(int32_t tempo, int32_t beat_division, int32_t timing_word);
  TimeContextC(const TimeContextC& other) = default;
  TimeContextC& operator=(const TimeContextC& other) = default;
  virtual ~TimeContextC() = default;

  // value / rate x ticks per second: a count of units of which rate make one second, as
  // ticks. 0 when rate is 0.
  virtual double frame_to_tick(double value, double rate) const;
  // ticks / ticks per second x rate. 0 when there are no ticks per second.
  virtual double tick_to_frame(double ticks, double rate) const;
  virtual int32_t get_tempo() const;
  virtual int32_t get_beat_division() const;
  virtual int32_t get_timing_word() const;
  virtual uint32_t get_host_value() const;
  virtual void set_host_value(uint32_t value);

  double get_ticks_per_second() const { return m_ticks_per_second; }
  // 0 when there are no ticks per second (tempo or beat division 0).
  double get_seconds_per_tick() const { return m_seconds_per_tick; }

 private:
  int32_t m_tempo;
  int32_t m_beat_division;
  int32_t m_timing_word;
  double m_ticks_per_second;
  double m_seconds_per_tick;
  uint32_t m_host_value = 0;
};

// The frame tick of a clock reading: milliseconds x ticks per second x 0.001 in double
// precision, truncated toward zero, keeping the low 32 bits. A reading beyond the 64-bit
// range (or NaN) gives 0.
int32_t ticks_from_milliseconds(double milliseconds, double ticks_per_second);
