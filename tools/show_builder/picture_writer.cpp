#include "tools/show_builder/picture_writer.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <openjpeg.h>

namespace show_pictures {

namespace {

constexpr double PI = 3.14159265358979323846;

uint8_t channel(double value) {
  value = std::clamp(value, 0.0, 1.0);
  return static_cast<uint8_t>(value * 255.0 + 0.5);
}

// A colour on the hue circle (0..359) at the brightness.
void hue_colour(int hue, double brightness, uint8_t out[3]) {
  const double h = hue * PI / 180.0;
  out[0] = channel(brightness * (0.5 + 0.5 * std::cos(h)));
  out[1] = channel(brightness * (0.5 + 0.5 * std::cos(h - 2.0944)));
  out[2] = channel(brightness * (0.5 + 0.5 * std::cos(h + 2.0944)));
}

Picture blank(int width, int height) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.rgb.assign(static_cast<size_t>(width) * height * 3, 0);
  return picture;
}

uint8_t* pixel(Picture& picture, int x, int y) {
  return &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
}

void append_bytes(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void flush_nothing(png_structp) {}

// The setjmp frame holds no objects with destructors; out and rows belong to the caller.
bool png_write_frame(const Picture* picture, Bytes* out, png_bytep* rows, int colour_type) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, append_bytes, flush_nothing);
  png_set_IHDR(png, info, picture->width, picture->height, 8, colour_type,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

struct OutputStream {
  Bytes bytes;
  size_t position = 0;
};

OPJ_SIZE_T out_write(void* data, OPJ_SIZE_T count, void* user) {
  auto* out = static_cast<OutputStream*>(user);
  if (out->position + count > out->bytes.size()) out->bytes.resize(out->position + count);
  std::memcpy(out->bytes.data() + out->position, data, count);
  out->position += count;
  return count;
}

OPJ_OFF_T out_skip(OPJ_OFF_T count, void* user) {
  auto* out = static_cast<OutputStream*>(user);
  out->position += static_cast<size_t>(count);
  if (out->position > out->bytes.size()) out->bytes.resize(out->position);
  return count;
}

OPJ_BOOL out_seek(OPJ_OFF_T position, void* user) {
  auto* out = static_cast<OutputStream*>(user);
  out->position = static_cast<size_t>(position);
  if (out->position > out->bytes.size()) out->bytes.resize(out->position);
  return OPJ_TRUE;
}

}  // namespace

Picture solid(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  Picture picture = blank(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = pixel(picture, x, y);
      p[0] = r;
      p[1] = g;
      p[2] = b;
    }
  }
  return picture;
}

Picture gradient(int width, int height, const uint8_t from[3], const uint8_t to[3]) {
  Picture picture = blank(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double t = (static_cast<double>(x) / width + static_cast<double>(y) / height) * 0.5;
      const double band = 0.9 + 0.1 * std::sin(t * 24.0);
      uint8_t* p = pixel(picture, x, y);
      for (int c = 0; c < 3; ++c) {
        p[c] = channel(band * ((1.0 - t) * from[c] + t * to[c]) / 255.0);
      }
    }
  }
  return picture;
}

Picture relief(int width, int height, const uint8_t from[3], const uint8_t to[3]) {
  Picture picture = gradient(width, height, from, to);
  picture.alpha.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
      const double bump = 0.5 + 0.5 * std::sin(6.0 * PI * u) * std::cos(4.0 * PI * v);
      picture.alpha[static_cast<size_t>(y) * width + x] = channel(0.3 + 0.7 * bump);
    }
  }
  return picture;
}

Picture rings(int width, int height, double phase, int hue) {
  Picture picture = blank(width, height);
  uint8_t tint[3];
  hue_colour(hue, 1.0, tint);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double dx = (x + 0.5) / width - 0.5;
      const double dy = (y + 0.5) / height - 0.5;
      const double r = std::sqrt(dx * dx + dy * dy);
      const double wave = 0.5 + 0.5 * std::cos((r * 8.0 - phase) * 2.0 * PI);
      const double fade = std::clamp(1.2 - r * 2.0, 0.0, 1.0);
      uint8_t* p = pixel(picture, x, y);
      for (int c = 0; c < 3; ++c) p[c] = channel(wave * fade * (0.25 + 0.75 * tint[c] / 255.0));
    }
  }
  return picture;
}

Picture glow_rings(int width, int height, int hue) {
  Picture picture = blank(width, height);
  uint8_t tint[3];
  hue_colour(hue, 1.0, tint);
  // The rings' own fade, then a last smooth step down to black.
  constexpr double edge_from = 0.36, dark = 0.47;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double dx = (x + 0.5) / width - 0.5;
      const double dy = (y + 0.5) / height - 0.5;
      const double r = std::sqrt(dx * dx + dy * dy);
      const double wave = 0.5 + 0.5 * std::cos(r * 8.0 * 2.0 * PI);
      const double t = std::clamp((dark - r) / (dark - edge_from), 0.0, 1.0);
      const double fade = std::clamp(1.2 - r * 2.0, 0.0, 1.0) * t * t * (3.0 - 2.0 * t);
      uint8_t* p = pixel(picture, x, y);
      for (int c = 0; c < 3; ++c) p[c] = channel(wave * fade * (0.25 + 0.75 * tint[c] / 255.0));
    }
  }
  return picture;
}

Picture checkers(int width, int height, int cell, int hue) {
  Picture picture = blank(width, height);
  uint8_t light[3];
  uint8_t dark[3];
  hue_colour(hue, 1.0, light);
  hue_colour((hue + 180) % 360, 0.35, dark);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool on = ((x / cell) + (y / cell)) % 2 == 0;
      std::memcpy(pixel(picture, x, y), on ? light : dark, 3);
    }
  }
  return picture;
}

Picture plasma(int width, int height, double t) {
  Picture picture = blank(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double u = static_cast<double>(x) / width;
      const double v = static_cast<double>(y) / height;
      const double value = std::sin(u * 10.0 + t) + std::sin((v * 8.0 - t) * 1.3) +
                           std::sin((u + v) * 7.0 + t * 0.7) +
                           std::sin(std::sqrt((u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5)) * 14.0 - t);
      const double s = value * PI / 4.0;
      uint8_t* p = pixel(picture, x, y);
      p[0] = channel(0.5 + 0.5 * std::sin(s));
      p[1] = channel(0.5 + 0.5 * std::sin(s + 2.0944));
      p[2] = channel(0.5 + 0.5 * std::sin(s + 4.1888));
    }
  }
  return picture;
}

Picture meadow(int width, int height, int repeats) {
  Picture picture = blank(width, height);
  // Whole waves over one repeat keep every tile's edges matching.
  const double k = 2.0 * PI * std::max(1, repeats);
  const double deep[3] = {0.22, 0.38, 0.12}, grass[3] = {0.42, 0.58, 0.2};
  const double ochre[3] = {0.62, 0.55, 0.26};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double u = k * x / width, v = k * y / height;
      // Broad patches, then a finer tussock texture over them.
      const double patches = 0.5 + 0.25 * std::sin(u + 2.0 * std::sin(v)) +
                             0.25 * std::cos(2.0 * v - u + std::sin(2.0 * u));
      const double tufts = 0.4 * std::sin(7.0 * u + 3.0 * v) * std::sin(5.0 * v - 4.0 * u) +
                           0.3 * std::sin(13.0 * u - 11.0 * v + std::sin(3.0 * v)) +
                           0.3 * std::sin(17.0 * v + 9.0 * u + 2.0 * std::cos(5.0 * u));
      const double dry = std::clamp((patches - 0.6) * 3.0, 0.0, 1.0);
      const double shade = 0.9 + 0.1 * tufts;
      uint8_t* p = pixel(picture, x, y);
      for (int c = 0; c < 3; ++c) {
        const double lush = std::clamp(patches + 0.2 * tufts, 0.0, 1.0);
        const double green = deep[c] + (grass[c] - deep[c]) * lush;
        p[c] = channel(shade * (green + (ochre[c] - green) * dry));
      }
    }
  }
  return picture;
}

Bytes encode_png(const Picture& picture) {
  const size_t count = static_cast<size_t>(picture.width) * picture.height;
  const bool with_alpha = picture.alpha.size() == count;
  // RGBA rows interleave the two planes.
  Bytes rgba;
  if (with_alpha) {
    rgba.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
      std::memcpy(&rgba[i * 4], &picture.rgb[i * 3], 3);
      rgba[i * 4 + 3] = picture.alpha[i];
    }
  }
  const int channels = with_alpha ? 4 : 3;
  const uint8_t* data = with_alpha ? rgba.data() : picture.rgb.data();
  std::vector<png_bytep> rows(static_cast<size_t>(picture.height));
  for (int i = 0; i < picture.height; ++i) {
    rows[i] = const_cast<png_bytep>(data + static_cast<size_t>(i) * picture.width * channels);
  }
  Bytes out;
  if (!png_write_frame(&picture, &out, rows.data(),
                       with_alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB)) {
    out.clear();
  }
  return out;
}

Bytes encode_jpeg(const Picture& picture, int quality) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(picture.width);
  info.image_height = static_cast<JDIMENSION>(picture.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(picture.rgb.data() +
                                        static_cast<size_t>(info.next_scanline) * picture.width * 3);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

Bytes encode_j2k(const Picture& picture, bool jp2) {
  opj_image_cmptparm_t parameters[3];
  for (opj_image_cmptparm_t& p : parameters) {
    std::memset(&p, 0, sizeof p);
    p.dx = 1;
    p.dy = 1;
    p.w = static_cast<OPJ_UINT32>(picture.width);
    p.h = static_cast<OPJ_UINT32>(picture.height);
    p.prec = 8;
    p.sgnd = 0;
  }
  opj_image_t* image = opj_image_create(3, parameters, OPJ_CLRSPC_SRGB);
  if (image == nullptr) return {};
  image->x0 = 0;
  image->y0 = 0;
  image->x1 = static_cast<OPJ_UINT32>(picture.width);
  image->y1 = static_cast<OPJ_UINT32>(picture.height);
  const size_t count = static_cast<size_t>(picture.width) * picture.height;
  for (int k = 0; k < 3; ++k) {
    for (size_t i = 0; i < count; ++i) image->comps[k].data[i] = picture.rgb[i * 3 + k];
  }
  opj_cparameters_t settings;
  opj_set_default_encoder_parameters(&settings);
  settings.tcp_numlayers = 1;
  settings.cp_disto_alloc = 1;
  settings.tcp_rates[0] = 0;
  int resolutions = 1;
  const int smallest = std::min(picture.width, picture.height);
  while (resolutions < 6 && (smallest >> resolutions) >= 4) ++resolutions;
  settings.numresolution = resolutions;
  settings.tcp_mct = 1;

  opj_codec_t* codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  OutputStream out;
  opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
  opj_stream_set_user_data(stream, &out, nullptr);
  opj_stream_set_write_function(stream, out_write);
  opj_stream_set_skip_function(stream, out_skip);
  opj_stream_set_seek_function(stream, out_seek);
  const bool ok = opj_setup_encoder(codec, &settings, image) &&
                  opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                  opj_end_compress(codec, stream);
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  if (!ok) return {};
  return out.bytes;
}

}  // namespace show_pictures
