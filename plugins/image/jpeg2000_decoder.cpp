#include "plugins/image/jpeg2000_decoder.h"

#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/system/debug_sink.h"
#include "plugins/image/decoded_image.h"

namespace {

constexpr uint8_t kJp2Signature[12] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50,
                                       0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
constexpr uint8_t kCodeStreamSignature[4] = {0xFF, 0x4F, 0xFF, 0x51};

struct MemoryStream {
  const uint8_t* data;
  size_t size;
  size_t position;
};

OPJ_SIZE_T stream_read(void* buffer, OPJ_SIZE_T count, void* user) {
  auto* stream = static_cast<MemoryStream*>(user);
  const size_t remaining = stream->size - stream->position;
  if (remaining == 0) return static_cast<OPJ_SIZE_T>(-1);
  const size_t n = std::min<size_t>(count, remaining);
  std::memcpy(buffer, stream->data + stream->position, n);
  stream->position += n;
  return n;
}

// Never answers 0 for a forward skip: the library would ask again for ever.
OPJ_OFF_T stream_skip(OPJ_OFF_T count, void* user) {
  auto* stream = static_cast<MemoryStream*>(user);
  if (count < 0) {
    const uint64_t back = static_cast<uint64_t>(-(count + 1)) + 1;
    if (back > stream->position) return -1;
    stream->position -= static_cast<size_t>(back);
    return count;
  }
  const size_t remaining = stream->size - stream->position;
  if (remaining == 0) return count == 0 ? 0 : -1;
  const size_t n = static_cast<uint64_t>(count) < remaining ? static_cast<size_t>(count) : remaining;
  stream->position += n;
  return static_cast<OPJ_OFF_T>(n);
}

OPJ_BOOL stream_seek(OPJ_OFF_T position, void* user) {
  auto* stream = static_cast<MemoryStream*>(user);
  if (position < 0 || static_cast<uint64_t>(position) > stream->size) return OPJ_FALSE;
  stream->position = static_cast<size_t>(position);
  return OPJ_TRUE;
}

void on_error(const char* message, void*) {
  platform::debug_printf("JPEG-2000 decode error: %s", message);
}

void on_warning(const char* message, void*) {
  platform::debug_printf("JPEG-2000 decode warning: %s", message);
}

struct CodecDeleter {
  void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamDeleter {
  void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageDeleter {
  void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};

enum class Colour { kSrgb, kGray, kSycc, kGeneric };

// Colour space value 0: the file names none (always so for a raw code stream).
constexpr OPJ_COLOR_SPACE kColourSpaceNotGiven = static_cast<OPJ_COLOR_SPACE>(0);

// Which colour form the picture has, following the JP2 colour box or, for a raw code
// stream, the component count. False for colour spaces that have no RGB form here.
bool classify(const opj_image_t& image, Jpeg2000Decoder::Format format, Colour* colour) {
  if (image.color_space == kColourSpaceNotGiven) {
    if (format == Jpeg2000Decoder::Format::kJp2 && image.icc_profile_len > 0) {
      *colour = Colour::kGeneric;
      return true;
    }
    *colour = image.numcomps >= 3 ? Colour::kSrgb : Colour::kGray;
    return true;
  }
  switch (image.color_space) {
    case OPJ_CLRSPC_SRGB: *colour = Colour::kSrgb; return true;
    case OPJ_CLRSPC_GRAY: *colour = Colour::kGray; return true;
    case OPJ_CLRSPC_SYCC: *colour = Colour::kSycc; return true;
    case OPJ_CLRSPC_UNKNOWN:
      // An ICC-described picture; without a colour-management module the profile is taken
      // as the identity and the picture converted as gray or RGB.
      if (image.icc_profile_buf == nullptr || image.icc_profile_len == 0) return false;
      *colour = Colour::kGeneric;
      return true;
    default:
      return false;
  }
}

// Sample of a component as an unsigned value in [0, 2^prec).
uint32_t unsigned_sample(const opj_image_comp_t& comp, size_t index) {
  const int32_t value = comp.data[index];
  if (comp.sgnd) return static_cast<uint32_t>(value + (int64_t{1} << (comp.prec - 1)));
  return static_cast<uint32_t>(value);
}

// Normalised sample of a component at reference-grid position (gx, gy), nearest neighbour,
// as the colour conversion resamples subsampled components.
double grid_sample(const opj_image_comp_t& comp, uint32_t gx, uint32_t gy) {
  // comp.x0, comp.y0 are the component's origin in its own (subsampled) coordinates.
  uint32_t x = gx / comp.dx;
  uint32_t y = gy / comp.dy;
  x = std::min(x > comp.x0 ? x - comp.x0 : 0, comp.w - 1);
  y = std::min(y > comp.y0 ? y - comp.y0 : 0, comp.h - 1);
  const double max = static_cast<double>((uint64_t{1} << comp.prec) - 1);
  const double value = unsigned_sample(comp, static_cast<size_t>(y) * comp.w + x);
  return std::clamp(value / max, 0.0, 1.0);
}

uint8_t to_byte(double normalised) {
  return static_cast<uint8_t>(std::lround(std::clamp(normalised, 0.0, 1.0) * 255.0));
}

// sRGB pictures: every component as decoded, at its own precision.
bool copy_components(const opj_image_t& image, DecodedImage* out) {
  const opj_image_comp_t& first = image.comps[0];
  int bytes_per_pixel = 0;
  for (uint32_t k = 0; k < image.numcomps; ++k) {
    const opj_image_comp_t& comp = image.comps[k];
    if (comp.w != first.w || comp.h != first.h || comp.data == nullptr) return false;
    bytes_per_pixel += static_cast<int>((comp.prec + 7) / 8);
  }
  if (!out->allocate(static_cast<int>(first.w), static_cast<int>(first.h), bytes_per_pixel)) {
    return false;
  }
  const uint32_t count = image.numcomps;
  const int32_t* planes[Jpeg2000Decoder::kMaxComponents];
  uint32_t bytes[Jpeg2000Decoder::kMaxComponents];
  bool all_single_bytes = true;
  for (uint32_t k = 0; k < count; ++k) {
    planes[k] = image.comps[k].data;
    bytes[k] = (image.comps[k].prec + 7) / 8;
    all_single_bytes = all_single_bytes && bytes[k] == 1;
  }
  uint8_t* dst = out->pixels.get();
  for (uint32_t r = 0; r < first.h; ++r) {
    const size_t row = static_cast<size_t>(first.h - 1 - r) * first.w;
    if (all_single_bytes) {
      for (uint32_t x = 0; x < first.w; ++x) {
        for (uint32_t k = 0; k < count; ++k) *dst++ = static_cast<uint8_t>(planes[k][row + x]);
      }
      continue;
    }
    for (uint32_t x = 0; x < first.w; ++x) {
      for (uint32_t k = 0; k < count; ++k) {
        const uint32_t sample = static_cast<uint32_t>(planes[k][row + x]);
        for (uint32_t l = 0; l < bytes[k]; ++l) {
          *dst++ = static_cast<uint8_t>(sample >> (8 * (bytes[k] - 1 - l)));
        }
      }
    }
  }
  return true;
}

// Every other colour space: 8-bit RGB over the picture's area on the reference grid.
bool convert_to_rgb(const opj_image_t& image, Colour colour, DecodedImage* out) {
  for (uint32_t k = 0; k < image.numcomps; ++k) {
    const opj_image_comp_t& comp = image.comps[k];
    if (comp.data == nullptr || comp.w == 0 || comp.h == 0 || comp.dx == 0 || comp.dy == 0) {
      return false;
    }
  }
  const bool colour_input =
      colour == Colour::kSycc || (colour == Colour::kGeneric && image.numcomps >= 3);
  if (colour_input && image.numcomps < 3) return false;
  const uint32_t width = image.x1 - image.x0;
  const uint32_t height = image.y1 - image.y0;
  if (!out->allocate(static_cast<int>(width), static_cast<int>(height), 3)) return false;
  uint8_t* dst = out->pixels.get();
  for (uint32_t r = 0; r < height; ++r) {
    const uint32_t gy = image.y0 + (height - 1 - r);
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t gx = image.x0 + x;
      if (!colour_input) {
        const uint8_t gray = to_byte(grid_sample(image.comps[0], gx, gy));
        *dst++ = gray;
        *dst++ = gray;
        *dst++ = gray;
        continue;
      }
      const double c0 = grid_sample(image.comps[0], gx, gy);
      const double c1 = grid_sample(image.comps[1], gx, gy);
      const double c2 = grid_sample(image.comps[2], gx, gy);
      if (colour == Colour::kSycc) {
        const double cb = c1 - 0.5;
        const double cr = c2 - 0.5;
        *dst++ = to_byte(c0 + 1.402 * cr);
        *dst++ = to_byte(c0 - 0.344136 * cb - 0.714136 * cr);
        *dst++ = to_byte(c0 + 1.772 * cb);
      } else {
        *dst++ = to_byte(c0);
        *dst++ = to_byte(c1);
        *dst++ = to_byte(c2);
      }
    }
  }
  return true;
}

uint16_t read_be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

uint32_t read_be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

uint64_t read_be64(const uint8_t* p) {
  return static_cast<uint64_t>(read_be32(p)) << 32 | read_be32(p + 4);
}

constexpr uint32_t box_type(const char (&name)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(name[0])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(name[1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(name[2])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(name[3]));
}

struct ByteSpan {
  const uint8_t* data;
  size_t size;
};

// One box of a JP2 file: where its content lies. False for a header that does not fit or
// a length that runs past the bytes.
bool read_box(ByteSpan bytes, size_t at, uint32_t* type, ByteSpan* content) {
  if (bytes.size - at < 8) return false;
  const uint8_t* box = bytes.data + at;
  const uint64_t length = read_be32(box);
  *type = read_be32(box + 4);
  uint64_t header = 8;
  uint64_t total = length;
  if (length == 1) {
    if (bytes.size - at < 16) return false;
    header = 16;
    total = read_be64(box + 8);
  } else if (length == 0) {
    total = bytes.size - at;  // the box runs to the end of the file
  }
  if (total < header || total > bytes.size - at) return false;
  *content = ByteSpan{box + header, static_cast<size_t>(total - header)};
  return true;
}

// The code stream of a JP2 file, the content of its top-level "jp2c" box. A palette box
// ("pclr" in "jp2h") of more channels than a picture may have is refused here: the decoder
// would expand it into one whole plane a channel before anything could look at it.
bool find_jp2_code_stream(ByteSpan file, ByteSpan* code_stream) {
  size_t at = 0;
  while (at < file.size) {
    uint32_t type = 0;
    ByteSpan content{};
    if (!read_box(file, at, &type, &content)) return false;
    if (type == box_type("jp2c")) {
      *code_stream = content;
      return true;
    }
    if (type == box_type("jp2h")) {
      size_t inner = 0;
      while (inner < content.size) {
        uint32_t inner_type = 0;
        ByteSpan inner_content{};
        if (!read_box(content, inner, &inner_type, &inner_content)) return false;
        // Palette box: u16 entries, u8 channels, ...
        if (inner_type == box_type("pclr") &&
            (inner_content.size < 3 || inner_content.data[2] > Jpeg2000Decoder::kMaxComponents)) {
          return false;
        }
        inner = static_cast<size_t>(inner_content.data + inner_content.size - content.data);
      }
    }
    at = static_cast<size_t>(content.data + content.size - file.data);
  }
  return false;
}

// Smallest coded tile: a tile-part header (SOT marker segment, 12 bytes) and its SOD marker.
// Every tile has at least one tile-part.
constexpr uint64_t kMinTileBytes = 14;

// Checks the main header's SIZ marker segment, which follows SOC at the start of the code
// stream, before the decoder reads it: the decoder sets up state for every tile while it
// reads the header and a whole plane for every component before it decodes, so a stream of
// a few hundred bytes that claims a huge picture or tens of thousands of tiles would cost
// seconds and gigabytes. Refuses pictures that are not acceptable, more components than a
// picture may have and more tiles than the stream has bytes to code.
bool size_marker_acceptable(ByteSpan code_stream) {
  // SOC, SIZ, Lsiz, Rsiz, then eight u32 fields and Csiz: 42 bytes.
  constexpr size_t kSizeFieldsEnd = 42;
  if (code_stream.size < kSizeFieldsEnd) return false;
  const uint8_t* siz = code_stream.data;
  if (std::memcmp(siz, kCodeStreamSignature, sizeof kCodeStreamSignature) != 0) return false;
  const uint64_t x1 = read_be32(siz + 8);
  const uint64_t y1 = read_be32(siz + 12);
  const uint64_t x0 = read_be32(siz + 16);
  const uint64_t y0 = read_be32(siz + 20);
  const uint64_t tile_width = read_be32(siz + 24);
  const uint64_t tile_height = read_be32(siz + 28);
  const uint64_t tile_x0 = read_be32(siz + 32);
  const uint64_t tile_y0 = read_be32(siz + 36);
  const uint16_t components = read_be16(siz + 40);
  if (x1 <= x0 || y1 <= y0 || tile_width == 0 || tile_height == 0) return false;
  // The tile grid starts at or before the picture and its first tile overlaps it.
  if (tile_x0 > x0 || tile_y0 > y0 || tile_x0 + tile_width <= x0 || tile_y0 + tile_height <= y0) {
    return false;
  }
  if (!DecodedImage::is_acceptable_picture(static_cast<int64_t>(x1 - x0),
                                           static_cast<int64_t>(y1 - y0))) {
    return false;
  }
  if (components == 0 || components > Jpeg2000Decoder::kMaxComponents) return false;
  const uint64_t tiles_across = (x1 - tile_x0 + tile_width - 1) / tile_width;
  const uint64_t tiles_down = (y1 - tile_y0 + tile_height - 1) / tile_height;
  const uint64_t most_tiles = code_stream.size / kMinTileBytes;
  return tiles_across <= most_tiles && tiles_down <= most_tiles / tiles_across;
}

// Header checks made before the decoder allocates the sample planes.
bool header_acceptable(const opj_image_t& image) {
  if (image.numcomps == 0 || image.numcomps > Jpeg2000Decoder::kMaxComponents) return false;
  if (image.x1 <= image.x0 || image.y1 <= image.y0) return false;
  if (!DecodedImage::is_acceptable_picture(image.x1 - image.x0, image.y1 - image.y0)) return false;
  for (uint32_t k = 0; k < image.numcomps; ++k) {
    const opj_image_comp_t& comp = image.comps[k];
    if (comp.prec == 0 || comp.prec > 31 || comp.dx == 0 || comp.dy == 0) return false;
  }
  return true;
}

}  // namespace

Jpeg2000Decoder::Format Jpeg2000Decoder::detect(const uint8_t* bytes, size_t size) {
  if (bytes == nullptr) return Format::kNone;
  if (size >= sizeof kJp2Signature && std::memcmp(bytes, kJp2Signature, sizeof kJp2Signature) == 0) {
    return Format::kJp2;
  }
  if (size >= sizeof kCodeStreamSignature &&
      std::memcmp(bytes, kCodeStreamSignature, sizeof kCodeStreamSignature) == 0) {
    return Format::kCodeStream;
  }
  return Format::kNone;
}

bool Jpeg2000Decoder::decode(const uint8_t* data, size_t size, DecodedImage& image) {
  image.clear();
  const Format format = detect(data, size);
  if (format == Format::kNone) return false;
  ByteSpan code_stream{data, size};
  if (format == Format::kJp2 && !find_jp2_code_stream(ByteSpan{data, size}, &code_stream)) {
    return false;
  }
  if (!size_marker_acceptable(code_stream)) return false;

  std::unique_ptr<opj_codec_t, CodecDeleter> codec(
      opj_create_decompress(format == Format::kJp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
  if (!codec) return false;
  opj_set_error_handler(codec.get(), on_error, nullptr);
  opj_set_warning_handler(codec.get(), on_warning, nullptr);
  opj_set_info_handler(codec.get(), nullptr, nullptr);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  if (!opj_setup_decoder(codec.get(), &parameters)) return false;
  // The decoder's own guard: a truncated code stream is an error, not a picture decoded as
  // far as the data go.
  if (!opj_decoder_set_strict_mode(codec.get(), OPJ_TRUE)) return false;

  MemoryStream memory{data, size, 0};
  // The bytes are in memory already: a read-ahead buffer larger than they are buys nothing.
  std::unique_ptr<opj_stream_t, StreamDeleter> stream(
      opj_stream_create(std::min<size_t>(size, OPJ_J2K_STREAM_CHUNK_SIZE), OPJ_TRUE));
  if (!stream) return false;
  opj_stream_set_user_data(stream.get(), &memory, nullptr);
  opj_stream_set_user_data_length(stream.get(), size);
  opj_stream_set_read_function(stream.get(), stream_read);
  opj_stream_set_skip_function(stream.get(), stream_skip);
  opj_stream_set_seek_function(stream.get(), stream_seek);

  opj_image_t* raw_image = nullptr;
  const bool header_ok = opj_read_header(stream.get(), codec.get(), &raw_image);
  std::unique_ptr<opj_image_t, ImageDeleter> picture(raw_image);
  if (!header_ok || !picture || !header_acceptable(*picture)) return false;
  if (!opj_decode(codec.get(), stream.get(), picture.get()) ||
      !opj_end_decompress(codec.get(), stream.get())) {
    return false;
  }
  // The palette and channel definitions of a JP2 file may change the components.
  if (!header_acceptable(*picture)) return false;

  Colour colour;
  if (!classify(*picture, format, &colour)) return false;
  const bool ok = colour == Colour::kSrgb ? copy_components(*picture, &image)
                                          : convert_to_rgb(*picture, colour, &image);
  if (image.failure != nullptr) {
    platform::debug_printf("JPEG-2000 decode error: %s\n", image.failure);
  }
  if (!ok) image.clear();
  return ok;
}
