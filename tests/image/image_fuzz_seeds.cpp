// Writes the seeds of fuzz_image_decoders into the folder given as the first argument: one
// small file of each kind the stored-picture decoders read, made with the test fixtures'
// writers, and a copy of the file named by the second argument (the header-bomb fixture).

#include <cstdio>
#include <string>
#include <vector>

#include "tests/image/image_fixture.h"

using image_fixture::Bytes;

namespace {

image_fixture::PngPicture png(int width, int height, int colour_type, int bit_depth,
                              size_t row_bytes) {
  image_fixture::PngPicture picture;
  picture.width = width;
  picture.height = height;
  picture.colour_type = colour_type;
  picture.bit_depth = bit_depth;
  for (size_t i = 0; i < row_bytes * height; ++i) {
    picture.rows.push_back(static_cast<uint8_t>(i * 37));
  }
  return picture;
}

bool write(const std::string& folder, const char* name, const Bytes& bytes) {
  const std::string path = folder + "/" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool ok =
      !bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <seed folder> <header-bomb fixture>\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  image_fixture::PngPicture palette = png(5, 3, 3, 8, 5);
  for (uint8_t& index : palette.rows) index %= 3;
  palette.palette = {0, 0, 0, 200, 10, 30, 40, 250, 90};
  palette.transparency = {128, 255};
  image_fixture::PngPicture interlaced = png(9, 7, 6, 8, 9 * 4);
  interlaced.interlaced = true;

  const Bytes rgb = image_fixture::smooth_rgb(12, 10);
  const Bytes gray(12 * 10, 90);
  image_fixture::J2kPicture j2k = image_fixture::j2k_rgb(12, 10, false);
  image_fixture::J2kPicture jp2 = image_fixture::j2k_rgb(12, 10, true);
  jp2.lossy = true;

  bool ok = write(folder, "seed_rgb.png", image_fixture::write_png(png(6, 5, 2, 8, 6 * 3)));
  ok = write(folder, "seed_gray_alpha.png", image_fixture::write_png(png(4, 4, 4, 8, 4 * 2))) && ok;
  ok = write(folder, "seed_gray_2bit.png", image_fixture::write_png(png(7, 3, 0, 2, 2))) && ok;
  ok = write(folder, "seed_rgb_16bit.png", image_fixture::write_png(png(3, 3, 2, 16, 3 * 6))) && ok;
  ok = write(folder, "seed_palette.png", image_fixture::write_png(palette)) && ok;
  ok = write(folder, "seed_interlaced.png", image_fixture::write_png(interlaced)) && ok;
  ok = write(folder, "seed_rgb.jpg", image_fixture::write_jpeg(12, 10, 3, rgb, 80)) && ok;
  ok = write(folder, "seed_gray_progressive.jpg",
             image_fixture::write_jpeg(12, 10, 1, gray, 80, true)) && ok;
  ok = write(folder, "seed_rgb.j2k", image_fixture::write_j2k(j2k)) && ok;
  ok = write(folder, "seed_rgb_lossy.jp2", image_fixture::write_j2k(jp2)) && ok;
  ok = write(folder, "seed_header_bomb.j2k", image_fixture::read_file(argv[2])) && ok;
  if (!ok) {
    std::fprintf(stderr, "could not write the seeds into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
