/*
 * Builds the show's pictures pixel by pixel from formulas and hands them to the picture_encoding
 * writers. Every generator starts from blank(), which sizes rgb to width*height*3 zero bytes. Each
 * then writes through pixel(), which indexes top-down rows of three bytes, and channel() turns
 * each 0..1 value into a rounded byte. hue_colour supplies the tints for rings, glow_rings and
 * checkers, and relief adds an alpha plane over gradient's colours. encode_png writes RGBA only
 * when alpha has exactly one byte per pixel; the JPEG and JPEG-2000 encoders read the rgb plane
 * alone.
 */
#include "tools/show_builder/picture_writer.h"

#include <openjpeg.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "tools/picture_encoding/picture_encoding.h"

namespace show_pictures {

namespace {

constexpr double PI = 3.14159265358979323846;

// Clamping before scaling makes out-of-range sums saturate at 0 or 255 rather than wrap in the
// cast; the +0.5 rounds to nearest, so 0.5 gives 128.
uint8_t channel(double value) {
  value = std::clamp(value, 0.0, 1.0);
  return static_cast<uint8_t>(value * 255.0 + 0.5);
}

// A colour on the hue circle (0..359) at the brightness.
void hue_colour(int hue, double brightness, uint8_t out[3]) {
  // Three cosines a third of a turn (2.0944 rad) apart: hue 0 at brightness 1 gives 255 red and
  // 0.25 of full green and blue, i.e. 64 each.
  const double h = hue * PI / 180.0;
  out[0] = channel(brightness * (0.5 + 0.5 * std::cos(h)));
  out[1] = channel(brightness * (0.5 + 0.5 * std::cos(h - 2.0944)));
  out[2] = channel(brightness * (0.5 + 0.5 * std::cos(h + 2.0944)));
}

Picture blank(int width, int height) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  // The size_t cast comes before the multiply so the product is taken in size_t, not int.
  picture.rgb.assign(static_cast<size_t>(width) * height * 3, 0);
  return picture;
}

uint8_t* pixel(Picture& picture, int x, int y) {
  // Row-major with three bytes per pixel and no bounds check; callers keep x in 0..width-1 and y
  // in 0..height-1.
  return &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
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
      // t is 0 at the top-left pixel and approaches but never reaches 1 toward the bottom-right,
      // since x/width and y/height stay below 1.
      const double t = (static_cast<double>(x) / width + static_cast<double>(y) / height) * 0.5;
      // Soft bands: brightness wavers between 0.8 and 1.0 of the blend, about four bands across
      // the diagonal.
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
  // One alpha byte per pixel, indexed like rgb divided by three, so encode_png takes its RGBA
  // branch for this picture.
  picture.alpha.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
      const double bump = 0.5 + 0.5 * std::sin(6.0 * PI * u) * std::cos(4.0 * PI * v);
      // bump lies in 0..1, so alpha runs from channel(0.3) = 77 up to 255.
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
      // Pixel centres mapped to -0.5..0.5 of each side, so r is the distance from the centre in
      // fractions of the side.
      const double dx = (x + 0.5) / width - 0.5;
      const double dy = (y + 0.5) / height - 0.5;
      const double r = std::sqrt(dx * dx + dy * dy);
      // Eight rings per unit of r; a phase of 1 shifts by a whole ring, so phase p and p+1 give
      // the same picture.
      const double wave = 0.5 + 0.5 * std::cos((r * 8.0 - phase) * 2.0 * PI);
      // fade reaches 0 at r = 0.6: the corners (r near 0.707) are black, while edge midpoints (r =
      // 0.5) keep 0.2.
      const double fade = std::clamp(1.2 - r * 2.0, 0.0, 1.0);
      uint8_t* p = pixel(picture, x, y);
      // Each channel keeps at least a quarter of the ring light whatever the tint.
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
      // t is 1 inside r = 0.36 and 0 from 0.47 on; the smoothstep below gives 0.5 at r = 0.415.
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
  // Dark squares take the opposite hue at 35% brightness; cell is a divisor, so it must be
  // positive.
  hue_colour((hue + 180) % 360, 0.35, dark);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Parity of cell column plus cell row, so the top-left cell is light.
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
      // Each term turns a whole number of times as t goes once round, so the last picture
      // of a round leads into the first as smoothly as any two others.
      const double value = std::sin(u * 10.0 + t) + std::sin(v * 10.4 - t) +
                           std::sin((u + v) * 7.0 + t) +
                           std::sin(std::sqrt((u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5)) * 14.0 - t);
      // The four sines sum to -4..4, so s spans -pi..pi before the three phase-shifted sines pick
      // each channel.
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
      // dry ramps from 0 at patches 0.6 to 1 at about 0.93, blending toward ochre.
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
  picture_encoding::PngPicture png;
  png.width = picture.width;
  png.height = picture.height;
  // Only an alpha plane of exactly width*height bytes counts; any other size is written as opaque
  // RGB.
  if (picture.alpha.size() == count) {
    // RGBA rows interleave the two planes.
    png.colour_type = PNG_COLOR_TYPE_RGBA;
    png.rows.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
      std::memcpy(&png.rows[i * 4], &picture.rgb[i * 3], 3);
      png.rows[i * 4 + 3] = picture.alpha[i];
    }
  } else {
    png.colour_type = PNG_COLOR_TYPE_RGB;
    // With no alpha the interleaved rgb bytes already form the RGB rows, so they are used as they
    // are.
    png.rows = picture.rgb;
  }
  return picture_encoding::write_png(png);
}

Bytes encode_jpeg(const Picture& picture, int quality) {
  return picture_encoding::write_jpeg(picture.width, picture.height, 3, picture.rgb, quality,
                                      false, true);
}

Bytes encode_j2k(const Picture& picture, bool jp2) {
  picture_encoding::J2kPicture j2k;
  j2k.width = picture.width;
  j2k.height = picture.height;
  j2k.jp2 = jp2;
  // The three components are passed in sRGB order as separate planes.
  j2k.colour_space = OPJ_CLRSPC_SRGB;
  const size_t count = static_cast<size_t>(picture.width) * picture.height;
  for (int k = 0; k < 3; ++k) {
    picture_encoding::J2kComponent component;
    component.samples.resize(count);
    // De-interleaves: component k takes every third byte starting at offset k.
    for (size_t i = 0; i < count; ++i) component.samples[i] = picture.rgb[i * 3 + k];
    j2k.components.push_back(std::move(component));
  }
  return picture_encoding::write_j2k(j2k);
}

}  // namespace show_pictures
