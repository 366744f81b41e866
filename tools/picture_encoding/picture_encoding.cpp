#include "tools/picture_encoding/picture_encoding.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <openjpeg.h>

namespace picture_encoding {

namespace {

void append_bytes(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void flush_nothing(png_structp) {}

// The setjmp frame holds no objects with destructors; `out` and the row table belong to the
// caller.
bool png_write_frame(const PngPicture* picture, Bytes* out, png_bytep* rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, append_bytes, flush_nothing);
  png_set_IHDR(png, info, picture->width, picture->height, picture->bit_depth,
               picture->colour_type,
               picture->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!picture->palette.empty()) {
    png_color colours[256];
    const int count = static_cast<int>(std::min<size_t>(picture->palette.size() / 3, 256));
    for (int i = 0; i < count; ++i) {
      colours[i].red = picture->palette[3 * i];
      colours[i].green = picture->palette[3 * i + 1];
      colours[i].blue = picture->palette[3 * i + 2];
    }
    png_set_PLTE(png, info, colours, count);
  }
  if (!picture->transparency.empty()) {
    if (picture->colour_type == PNG_COLOR_TYPE_PALETTE) {
      png_set_tRNS(png, info, picture->transparency.data(),
                   static_cast<int>(picture->transparency.size()), nullptr);
    } else if (picture->transparency.size() >= 2) {
      png_color_16 key{};
      key.gray = static_cast<png_uint_16>(picture->transparency[0] << 8 | picture->transparency[1]);
      key.red = key.gray;
      key.green = key.gray;
      key.blue = key.gray;
      png_set_tRNS(png, info, nullptr, 0, &key);
    }
  }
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

Bytes write_png(const PngPicture& picture) {
  if (picture.width <= 0 || picture.height <= 0) return {};
  const size_t channels = picture.colour_type == 0 || picture.colour_type == 3 ? 1
                          : picture.colour_type == 4                           ? 2
                          : picture.colour_type == 2                           ? 3
                                                                               : 4;
  const size_t row_bytes =
      (static_cast<size_t>(picture.width) * channels * picture.bit_depth + 7) / 8;
  if (picture.rows.size() != row_bytes * picture.height) return {};
  std::vector<png_bytep> rows(picture.height);
  for (int i = 0; i < picture.height; ++i) {
    rows[i] = const_cast<png_bytep>(picture.rows.data() + i * row_bytes);
  }
  Bytes out;
  if (!png_write_frame(&picture, &out, rows.data())) out.clear();
  return out;
}

Bytes write_jpeg(int width, int height, int components, const Bytes& samples, int quality,
                 bool progressive, bool subsampled) {
  if (width <= 0 || height <= 0 || (components != 1 && components != 3 && components != 4) ||
      samples.size() != static_cast<size_t>(width) * height * components) {
    return {};
  }
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  if (!subsampled) {
    for (int c = 0; c < info.num_components; ++c) {
      info.comp_info[c].h_samp_factor = 1;
      info.comp_info[c].v_samp_factor = 1;
    }
  }
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(
        samples.data() + static_cast<size_t>(info.next_scanline) * width * components);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

Bytes write_j2k(const J2kPicture& picture) {
  const int count = static_cast<int>(picture.components.size());
  if (count == 0 || picture.width <= 0 || picture.height <= 0) return {};
  std::vector<opj_image_cmptparm_t> parameters(count);
  for (int k = 0; k < count; ++k) {
    opj_image_cmptparm_t& p = parameters[k];
    std::memset(&p, 0, sizeof p);
    p.dx = picture.components[k].dx;
    p.dy = picture.components[k].dy;
    if (p.dx == 0 || p.dy == 0) return {};
    p.w = (picture.width + p.dx - 1) / p.dx;
    p.h = (picture.height + p.dy - 1) / p.dy;
    p.prec = picture.precision;
    p.sgnd = 0;
    if (picture.components[k].samples.size() != static_cast<size_t>(p.w) * p.h) return {};
  }
  opj_image_t* image = opj_image_create(count, parameters.data(),
                                        static_cast<OPJ_COLOR_SPACE>(picture.colour_space));
  if (image == nullptr) return {};
  image->x0 = 0;
  image->y0 = 0;
  image->x1 = picture.width;
  image->y1 = picture.height;
  for (int k = 0; k < count; ++k) {
    const auto& samples = picture.components[k].samples;
    std::memcpy(image->comps[k].data, samples.data(), samples.size() * sizeof(int32_t));
  }
  if (count == 4 || count == 2) image->comps[count - 1].alpha = 1;

  opj_cparameters_t settings;
  opj_set_default_encoder_parameters(&settings);
  settings.tcp_numlayers = 1;
  settings.cp_disto_alloc = 1;
  if (picture.lossy) {
    settings.irreversible = 1;
    settings.tcp_rates[0] = 20;
  } else {
    settings.tcp_rates[0] = 0;
  }
  int resolutions = 1;
  const int smallest = std::min(picture.width, picture.height);
  while (resolutions < 6 && (smallest >> resolutions) >= 4) ++resolutions;
  settings.numresolution = resolutions;
  // The colour transform needs three full-resolution colour components.
  settings.tcp_mct = count >= 3 && picture.colour_space == OPJ_CLRSPC_SRGB &&
                             picture.components[0].dx == 1 && picture.components[1].dx == 1 &&
                             picture.components[2].dx == 1
                         ? 1
                         : 0;

  opj_codec_t* codec = opj_create_compress(picture.jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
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

}  // namespace picture_encoding
