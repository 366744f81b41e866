/*
 * Builds test inputs for the plug-in tests. It makes single-colour PNG, JPEG and JPEG-2000 byte
 * streams by repeating one pixel and passing the result to the image_fixture writers. It writes
 * temporary files that hold given bytes. It also provides setters that store one value at time 0
 * into a parameter group's entry by index. All four setters go through one template, which checks
 * that the entry exists and has the expected type before it casts.
 */
#include "tests/image/plugin_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <gtest/gtest.h>

#include "runtime/chunk_reader.h"
#include "runtime/color_param.h"
#include "runtime/float_param.h"
#include "runtime/int_param.h"
#include "runtime/param_group.h"
#include "runtime/vector2_param.h"
#include "tests/image/image_fixture.h"

namespace plugin_fixture {

// The pixel is repeated width*height times, so its size must match the colour type at depth 8;
// e.g. a 2x2 picture of {1,2,3} gives 12 row bytes for colour type 2.
Bytes solid_png_file(int width, int height, int colour_type, const std::vector<uint8_t>& pixel) {
  image_fixture::PngPicture picture;
  picture.width = width;
  picture.height = height;
  picture.colour_type = colour_type;
  picture.bit_depth = 8;
  for (int i = 0; i < width * height; ++i) {
    picture.rows.insert(picture.rows.end(), pixel.begin(), pixel.end());
  }
  return image_fixture::write_png(picture);
}

Bytes solid_jpeg(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  Bytes samples;
  for (int i = 0; i < width * height; ++i) {
    samples.push_back(r);
    samples.push_back(g);
    samples.push_back(b);
  }
  // Three interleaved components, encoded at quality 95.
  return image_fixture::write_jpeg(width, height, 3, samples, 95);
}

Bytes solid_j2k(int width, int height, bool jp2, uint8_t r, uint8_t g, uint8_t b) {
  // j2k_rgb supplies three components, and each one is filled with its own channel value.
  image_fixture::J2kPicture picture = image_fixture::j2k_rgb(width, height, jp2);
  const uint8_t values[3] = {r, g, b};
  for (int k = 0; k < 3; ++k) {
    for (int32_t& sample : picture.components[k].samples) sample = values[k];
  }
  return image_fixture::write_j2k(picture);
}

std::string write_temp_file(const std::string& name, const Bytes& bytes) {
  // The process id in the name keeps concurrent test processes apart, and /tmp is used when
  // TEST_TMPDIR is unset.
  const char* folder = std::getenv("TEST_TMPDIR");
  std::string path = std::string(folder != nullptr ? folder : "/tmp") + "/img2_" +
                     std::to_string(::getpid()) + "_" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  // A failed open is not reported and the path is still returned. Empty bytes leave an empty file.
  if (file != nullptr) {
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  return path;
}

namespace {

// A failed gtest fatal assertion here returns only from this helper, so the calling test goes on
// and the value is never set.
template <class Param, class Value>
void set_param(ParamGroupC* group, int index, int type, const Value& value) {
  ParamC* param = group->get_parameter(index);
  ASSERT_NE(param, nullptr) << "no parameter " << index;
  ASSERT_EQ(param->get_type(), type) << "parameter " << index;
  static_cast<Param*>(param)->set_val(0, value);
}

}  // namespace

void set_int(ParamGroupC* group, int index, int value) {
  set_param<IntParamC>(group, index, PARAM_TYPE_INT, value);
}

void set_float(ParamGroupC* group, int index, float value) {
  set_param<FloatParamC>(group, index, PARAM_TYPE_FLOAT, value);
}

void set_vector(ParamGroupC* group, int index, const Vector2C& value) {
  set_param<Vector2ParamC>(group, index, PARAM_TYPE_VECTOR2, value);
}

void set_color(ParamGroupC* group, int index, const ColorC& value) {
  set_param<ColorParamC>(group, index, PARAM_TYPE_COLOR, value);
}

}  // namespace plugin_fixture
