// sorvante_music OUTPUT.mp3 [SECONDS]: writes the show's tune, synthesised and encoded as
// 44100 Hz stereo MP3 at 128 kbit/s. The same arguments give the same bytes.

#include "tools/music/mp3_encoder.h"
#include "tools/music/tune_synth.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s OUTPUT.mp3 [SECONDS]\n", argv[0]);
    return 1;
  }
  double seconds = 70.0;
  if (argc == 3) {
    char* end = nullptr;
    seconds = std::strtod(argv[2], &end);
    if (end == argv[2] || *end != '\0' || !(seconds >= 0.1 && seconds <= 3600.0)) {
      std::fprintf(stderr, "%s: the length must be 0.1 to 3600 seconds\n", argv[0]);
      return 1;
    }
  }
  constexpr int kRate = 44100;
  const std::vector<uint8_t> mp3 =
      music::encode_mp3(music::synthesise_tune(seconds, kRate), kRate, 2, 128);
  if (mp3.empty()) {
    std::fprintf(stderr, "%s: encoding failed\n", argv[0]);
    return 1;
  }
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(mp3.data(), 1, mp3.size(), file) == mp3.size();
  if (std::fclose(file) != 0 || !written) {
    std::fprintf(stderr, "%s: writing %s failed\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
