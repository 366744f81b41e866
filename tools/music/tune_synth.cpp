#include "tools/music/tune_synth.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>

namespace music {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBeat = 0.5;  // seconds at 120 beats per minute
constexpr double kBar = 4 * kBeat;
constexpr double kEighth = kBeat / 2;

double midi_hz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A fixed linear congruential generator: the drums' noise is the same on every run.
class Noise {
 public:
  double next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<double>(state_ >> 8) / 8388608.0 - 1.0;
  }

 private:
  uint32_t state_ = 0x5EED1234u;
};

// One note of the melody: a MIDI note and its length in eighths (0 = rest).
struct Note {
  int midi;
  int eighths;
};

// Chords of the four-bar loop, Am - F - C - G: bass root and pad voicing.
constexpr int kRoots[4] = {45, 41, 48, 43};
constexpr int kPad[4][3] = {{57, 60, 64}, {57, 60, 65}, {55, 60, 64}, {55, 59, 62}};

// Two four-bar phrases over the loop, eight eighths a bar.
constexpr Note kPhraseA[] = {{76, 2}, {74, 1}, {72, 1}, {69, 2}, {72, 2},
                             {72, 3}, {74, 1}, {76, 4},
                             {79, 2}, {76, 2}, {74, 2}, {72, 2},
                             {74, 3}, {72, 1}, {71, 2}, {67, 2}};
constexpr Note kPhraseB[] = {{69, 2}, {72, 2}, {76, 2}, {81, 2},
                             {79, 3}, {77, 1}, {76, 4},
                             {76, 2}, {79, 2}, {84, 2}, {79, 2},
                             {74, 2}, {76, 2}, {74, 2}, {71, 2}};

class Tune {
 public:
  Tune(double seconds, int rate)
      : rate_(rate), frames_(static_cast<size_t>(std::llround(seconds * rate))),
        left_(frames_, 0.0), right_(frames_, 0.0), echo_left_(frames_, 0.0),
        echo_right_(frames_, 0.0) {}

  void compose() {
    const int bars = static_cast<int>(std::ceil(frames_ / (kBar * rate_)));
    for (int bar = 0; bar < bars; ++bar) {
      const double start = bar * kBar;
      const int chord = bar % 4;
      const int section = bar / 4;  // eight seconds each
      const bool breakdown = section % 6 == 4;
      pad(start, chord);
      drums(start, section, breakdown);
      if (section >= 1 && !breakdown) bass(start, chord);
      if (section >= 2 && chord == 0) {
        const bool first = section % 2 == 0;
        melody(start, first ? kPhraseA : kPhraseB,
               first ? std::size(kPhraseA) : std::size(kPhraseB));
      }
    }
  }

  std::vector<int16_t> finish() {
    apply_echo();
    std::vector<int16_t> pcm(frames_ * 2);
    const double fade = 3.0 * rate_;
    for (size_t i = 0; i < frames_; ++i) {
      const double in = std::min(1.0, i / (0.5 * rate_));
      const double out = std::min(1.0, (frames_ - i) / fade);
      const double gain = in * out;
      pcm[2 * i] = to_pcm(left_[i] + echo_left_[i], gain);
      pcm[2 * i + 1] = to_pcm(right_[i] + echo_right_[i], gain);
    }
    return pcm;
  }

 private:
  static int16_t to_pcm(double value, double gain) {
    // Soft clipping keeps loud moments round instead of harsh.
    const double shaped = std::tanh(value * 0.8) * gain;
    return static_cast<int16_t>(std::lround(shaped * 30000.0));
  }

  // Adds `length` seconds of voice(t) from `start`, panned (-1 left .. 1 right).
  template <typename Voice>
  void add(double start, double length, double pan, bool echo, Voice voice) {
    const size_t first = static_cast<size_t>(std::llround(start * rate_));
    const size_t count = static_cast<size_t>(length * rate_);
    std::vector<double>& left = echo ? echo_left_ : left_;
    std::vector<double>& right = echo ? echo_right_ : right_;
    for (size_t i = 0; i < count && first + i < frames_; ++i) {
      const double value = voice(static_cast<double>(i) / rate_);
      left[first + i] += value * (1.0 - pan) * 0.5;
      right[first + i] += value * (1.0 + pan) * 0.5;
    }
  }

  void kick(double start) {
    double phase = 0.0;
    add(start, 0.35, 0.0, false, [&](double t) {
      phase += 2 * kPi * (45.0 + 75.0 * std::exp(-t * 30.0)) / rate_;
      return 0.9 * std::sin(phase) * std::exp(-t * 9.0);
    });
  }

  void snare(double start) {
    add(start, 0.2, 0.1, false, [&](double t) {
      return 0.35 * noise_.next() * std::exp(-t * 18.0) +
             0.25 * std::sin(2 * kPi * 185.0 * t) * std::exp(-t * 25.0);
    });
  }

  void hat(double start, double level) {
    double previous = 0.0;
    add(start, 0.05, -0.3, false, [&](double t) {
      const double white = noise_.next();
      const double high = white - previous;  // a first difference keeps only the hiss
      previous = white;
      return level * high * std::exp(-t * 80.0);
    });
  }

  void drums(double bar_start, int section, bool breakdown) {
    for (int beat = 0; beat < 4; ++beat) {
      const double at = bar_start + beat * kBeat;
      if (!breakdown || beat % 2 == 0) kick(at);
      if (section >= 1 && !breakdown && beat % 2 == 1) snare(at);
      if (!breakdown) {
        hat(at, 0.12);
        hat(at + kEighth, 0.08);
      }
    }
  }

  void bass(double bar_start, int chord) {
    const int pattern[8] = {0, 0, 12, 0, 0, 7, 12, 7};  // root, octave and fifth in eighths
    for (int step = 0; step < 8; ++step) {
      const double hz = midi_hz(kRoots[chord] + pattern[step]);
      double smooth = 0.0;
      add(bar_start + step * kEighth, kEighth, 0.0, false, [&](double t) {
        const double saw = 2.0 * std::fmod(hz * t, 1.0) - 1.0;
        smooth += 0.12 * (saw - smooth);  // one-pole low-pass for a round tone
        const double envelope = std::min(1.0, t * 200.0) * std::exp(-t * 6.0) *
                                std::min(1.0, (kEighth - t) * 100.0);
        return 0.45 * smooth * envelope;
      });
    }
  }

  void pad(double bar_start, int chord) {
    for (int voice = 0; voice < 3; ++voice) {
      const double hz = midi_hz(kPad[chord][voice]);
      const double pan = (voice - 1) * 0.5;
      add(bar_start, kBar, pan, false, [&](double t) {
        // Two slightly detuned sines beat slowly against each other.
        const double tone = std::sin(2 * kPi * hz * t) + std::sin(2 * kPi * hz * 1.004 * t);
        const double envelope = std::min(1.0, t / 0.4) * std::min(1.0, (kBar - t) / 0.3);
        return 0.05 * tone * envelope;
      });
    }
  }

  void melody(double phrase_start, const Note* notes, size_t count) {
    double at = phrase_start;
    for (size_t i = 0; i < count; ++i) {
      const double length = notes[i].eighths * kEighth;
      const double hz = midi_hz(notes[i].midi);
      add(at, length, 0.2, true, [&](double t) {
        const double vibrato = 1.0 + 0.004 * std::sin(2 * kPi * 5.5 * t) * std::min(1.0, t * 4.0);
        const double phase = 2 * kPi * hz * vibrato * t;
        const double tone = std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.12 * std::sin(3 * phase);
        const double envelope = std::min(1.0, t * 80.0) * std::exp(-t * 1.5) *
                                std::min(1.0, (length - t) * 40.0);
        return 0.22 * tone * envelope;
      });
      at += length;
    }
  }

  // The melody bus gets a dotted-eighth echo, crossed between the sides for width.
  void apply_echo() {
    const size_t delay = static_cast<size_t>(0.375 * rate_);
    for (size_t i = delay; i < frames_; ++i) {
      echo_left_[i] += 0.35 * echo_right_[i - delay];
      echo_right_[i] += 0.35 * echo_left_[i - delay];
    }
  }

  int rate_;
  size_t frames_;
  std::vector<double> left_, right_;
  std::vector<double> echo_left_, echo_right_;
  Noise noise_;
};

}  // namespace

std::vector<int16_t> synthesise_tune(double seconds, int sample_rate) {
  if (!(seconds > 0.0) || sample_rate <= 0) return {};
  Tune tune(seconds, sample_rate);
  tune.compose();
  return tune.finish();
}

}  // namespace music
