// sorvante_dialog_picture OUTPUT.bmp WIDTH HEIGHT HUE: writes one of the dialogs' pictures,
// an uncompressed 24-bit Windows bitmap as bitmap resources are: a diagonal gradient with
// soft bands, tinted by HUE (0..359). Written field by field, little-endian.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void put_u16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void put_u32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

uint8_t channel(double value) {
  if (value < 0.0) value = 0.0;
  if (value > 1.0) value = 1.0;
  return static_cast<uint8_t>(value * 255.0 + 0.5);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s OUTPUT.bmp WIDTH HEIGHT HUE\n", argv[0]);
    return 1;
  }
  const int width = std::atoi(argv[2]);
  const int height = std::atoi(argv[3]);
  const double hue = std::atof(argv[4]) * 3.14159265358979 / 180.0;
  if (width < 1 || width > 4096 || height < 1 || height > 4096) {
    std::fprintf(stderr, "%s: sizes are 1 to 4096\n", argv[0]);
    return 1;
  }
  const uint32_t row = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  const uint32_t pixels = row * static_cast<uint32_t>(height);
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  put_u32(out, 54 + pixels);
  put_u32(out, 0);
  put_u32(out, 54);
  put_u32(out, 40);
  put_u32(out, static_cast<uint32_t>(width));
  put_u32(out, static_cast<uint32_t>(height));  // bottom-up rows
  put_u16(out, 1);
  put_u16(out, 24);
  put_u32(out, 0);
  put_u32(out, pixels);
  put_u32(out, 2835);
  put_u32(out, 2835);
  put_u32(out, 0);
  put_u32(out, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double t = (static_cast<double>(x) / width + static_cast<double>(y) / height) * 0.5;
      const double band = 0.5 + 0.5 * std::sin(t * 18.0);
      const double r = 0.15 + 0.55 * t + 0.2 * band * (0.5 + 0.5 * std::cos(hue));
      const double g = 0.10 + 0.35 * t + 0.2 * band * (0.5 + 0.5 * std::cos(hue - 2.094));
      const double b = 0.25 + 0.45 * (1.0 - t) + 0.2 * band * (0.5 + 0.5 * std::cos(hue + 2.094));
      out.push_back(channel(b));
      out.push_back(channel(g));
      out.push_back(channel(r));
    }
    for (uint32_t pad = static_cast<uint32_t>(width) * 3; pad < row; ++pad) out.push_back(0);
  }
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  if (std::fclose(file) != 0 || !written) {
    std::fprintf(stderr, "%s: writing %s failed\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
