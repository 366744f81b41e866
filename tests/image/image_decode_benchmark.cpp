// Decode time per megapixel through our decoders against a bare decode of the same file by
// the library alone, both measured in the same iterations; "ratio" is ours / bare. The
// *ImportUpload benchmarks take the whole importer path instead: the stored picture loaded
// from a document (decode and power-of-two check) and uploaded as a mipmapped texture into a
// pbuffer context, against the same bare decode.
#include <benchmark/benchmark.h>
#include <png.h>

#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <openjpeg.h>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "platform/x11/glx_context.h"
#include "platform/x11/x11_display.h"
#include "plugins/image/decoded_image.h"
#include "plugins/image/jpg_image_importer.h"
#include "plugins/image/png_image_importer.h"
#include "runtime/mem_chunk_reader.h"
#include "runtime/mem_chunk_writer.h"
#include "plugins/image/jpeg2000_decoder.h"
#include "plugins/image/jpeg_decoder.h"
#include "plugins/image/png_decoder.h"
#include "tests/image/image_fixture.h"
#include "tests/platform/offscreen_context.h"

using image_fixture::Bytes;

namespace {

constexpr int kSide = 1024;

// Read cursor over a whole in-memory PNG file, handed to libpng as its io pointer; position grows
// with each copy png_read makes.
struct PngSource {
  const uint8_t* data;
  size_t size;
  size_t position;
};

// libpng read callback. A request longer than what is left calls png_error, which jumps back to
// the setjmp in bare_png instead of reading past the buffer. For example, with size 100, position
// 96 and length 8, 8 > 4 refuses the read.
void png_read(png_structp png, png_bytep out, size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (length > source->size - source->position) png_error(png, "short");
  std::memcpy(out, source->data + source->position, length);
  source->position += length;
}

// Bare libpng decode of the full file, signature included, because png_read_info reads the
// signature itself. pixels and rows belong to the caller and are kept across iterations, so
// resizing them to the same size again does not reallocate.
bool bare_png(PngSource* source, std::vector<uint8_t>* pixels, std::vector<png_bytep>* rows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Any png_error raised later in this function lands here; the structs are freed and the decode
  // reports failure.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, source, png_read);
  png_read_info(png, info);
  png_read_update_info(png, info);
  const size_t pitch = png_get_rowbytes(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  pixels->resize(pitch * height);
  rows->resize(height);
  // Each row pointer starts at i * pitch in the one pixel buffer; for 8-bit RGB at 1024 wide, the
  // pitch is 3072 bytes.
  for (png_uint_32 i = 0; i < height; ++i) (*rows)[i] = pixels->data() + i * pitch;
  png_read_image(png, rows->data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// Bare libjpeg decode through the standard error manager, whose default error exit ends the
// process, so this function only ever returns true.
bool bare_jpeg(const Bytes& file, std::vector<uint8_t>* pixels) {
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, file.data(), file.size());
  jpeg_read_header(&info, TRUE);
  jpeg_start_decompress(&info);
  // Bytes per output row, for example 1024 * 3 = 3072 for RGB; it is computed in size_t so the
  // multiply cannot overflow in unsigned int.
  const size_t pitch = static_cast<size_t>(info.output_width) * info.output_components;
  pixels->resize(pitch * info.output_height);
  while (info.output_scanline < info.output_height) {
    // Reads one scanline per call, written at its own row offset.
    JSAMPROW row = pixels->data() + info.output_scanline * pitch;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

// Read cursor for the OpenJPEG stream callbacks, laid out like PngSource.
struct J2kSource {
  const uint8_t* data;
  size_t size;
  size_t position;
};

// Copies at most what remains, for example count 100 at position 800 of 864 gives n = 64. When
// nothing remains it returns (OPJ_SIZE_T)-1, which OpenJPEG takes as the end of the stream.
OPJ_SIZE_T j2k_read(void* out, OPJ_SIZE_T count, void* user) {
  auto* s = static_cast<J2kSource*>(user);
  const size_t n = std::min<size_t>(count, s->size - s->position);
  if (n == 0) return static_cast<OPJ_SIZE_T>(-1);
  std::memcpy(out, s->data + s->position, n);
  s->position += n;
  return n;
}
// Moves the cursor forward and reports the whole count as skipped.
OPJ_OFF_T j2k_skip(OPJ_OFF_T count, void* user) {
  auto* s = static_cast<J2kSource*>(user);
  s->position += static_cast<size_t>(count);
  return count;
}
// Absolute seek that always reports success.
OPJ_BOOL j2k_seek(OPJ_OFF_T position, void* user) {
  static_cast<J2kSource*>(user)->position = static_cast<size_t>(position);
  return OPJ_TRUE;
}

// Bare OpenJPEG decode with the JP2 codec and default parameters, reading through the three
// callbacks above. The pixels are decoded and then discarded.
bool bare_jp2(const Bytes& file) {
  opj_codec_t* codec = opj_create_decompress(OPJ_CODEC_JP2);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  opj_setup_decoder(codec, &parameters);
  J2kSource source{file.data(), file.size(), 0};
  // Creates an input stream; no free function is given because source lives on this function's
  // stack.
  opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
  opj_stream_set_user_data(stream, &source, nullptr);
  opj_stream_set_user_data_length(stream, file.size());
  opj_stream_set_read_function(stream, j2k_read);
  opj_stream_set_skip_function(stream, j2k_skip);
  opj_stream_set_seek_function(stream, j2k_seek);
  opj_image_t* image = nullptr;
  // The && chain runs header, decode and end in order and stops at the first failure; cleanup
  // below runs on both paths.
  const bool ok = opj_read_header(stream, codec, &image) && opj_decode(codec, stream, image) &&
                  opj_end_decompress(codec, stream);
  opj_image_destroy(image);
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  return ok;
}

// Each iteration times our decode and then the bare one back to back. Only our time goes to
// SetIterationTime, so under UseManualTime the reported time is ours. For example, 12 ms against
// 10 ms per iteration at 1.048576 MP gives ours_ms_per_MP 11.44, bare_ms_per_MP 9.54 and a ratio
// of 1.2.
template <typename Ours, typename Bare>
void run_pair(benchmark::State& state, double megapixels, Ours ours, Bare bare) {
  using Clock = std::chrono::steady_clock;
  double ours_seconds = 0;
  double bare_seconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    // This marks the run as failed; the rest of this iteration, including the bare decode, still
    // runs.
    if (!ours()) state.SkipWithError("our decode failed");
    const auto t1 = Clock::now();
    if (!bare()) state.SkipWithError("bare decode failed");
    const auto t2 = Clock::now();
    const double a = std::chrono::duration<double>(t1 - t0).count();
    ours_seconds += a;
    bare_seconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(a);
  }
  // Totals are divided by the iteration count, so the counters hold per-iteration averages.
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_ms_per_MP"] = ours_seconds * 1000.0 / n / megapixels;
  state.counters["bare_ms_per_MP"] = bare_seconds * 1000.0 / n / megapixels;
  // The ratio cancels both the iteration count and the megapixels.
  state.counters["ratio"] = ours_seconds / bare_seconds;
}

// Builds an 8-bit RGB (colour type 2) picture and writes it once, outside the timed loop.
void BM_PngDecode(benchmark::State& state) {
  image_fixture::PngPicture picture;
  picture.width = kSide;
  picture.height = kSide;
  picture.colour_type = 2;
  picture.bit_depth = 8;
  picture.rows = image_fixture::smooth_rgb(kSide, kSide);
  const Bytes file = image_fixture::write_png(picture);
  // Drops the 8 signature bytes, which is the form our PngDecoder takes; the bare decode gets the
  // full file.
  const Bytes stored(file.begin() + 8, file.end());
  std::vector<uint8_t> pixels;
  std::vector<png_bytep> rows;
  PngDecoder decoder;
  DecodedImage image;
  run_pair(
      state, kSide * kSide / 1e6,
      [&] { return decoder.decode(stored.data(), stored.size(), image); },
      [&] {
        PngSource source{file.data(), file.size(), 0};
        return bare_png(&source, &pixels, &rows);
      });
}

// 1024 x 1024, 3 components, quality 90.
void BM_JpegDecode(benchmark::State& state) {
  const Bytes file = image_fixture::write_jpeg(kSide, kSide, 3, image_fixture::smooth_rgb(kSide, kSide), 90);
  std::vector<uint8_t> pixels;
  DecodedImage image;
  run_pair(
      state, kSide * kSide / 1e6, [&] { return JpegDecoder::decode(file.data(), file.size(), image); },
      [&] { return bare_jpeg(file, &pixels); });
}

// Half side, so 512 x 512 = 0.262144 MP, which keeps the per-MP counters comparable with the other
// formats.
void BM_Jpeg2000Decode(benchmark::State& state) {
  const int side = kSide / 2;
  image_fixture::J2kPicture picture = image_fixture::j2k_rgb(side, side, true);
  picture.lossy = true;
  const Bytes file = image_fixture::write_j2k(picture);
  DecodedImage image;
  run_pair(
      state, side * side / 1e6,
      [&] { return Jpeg2000Decoder::decode(file.data(), file.size(), image); },
      [&] { return bare_jp2(file); });
}

// A small current GL context for the uploads; none without an X server.
struct UploadContext {
  gl_test::OffscreenContext context;

  // Fails, with no context, when X11Display::get() returns null, and before any context is
  // attempted.
  bool make() { return platform::X11Display::get() != nullptr && context.make(4, 4, 8); }
  // The destructor body runs before the member context is destroyed, so the current binding is
  // released first.
  ~UploadContext() { platform::GlxContext::release_current(); }
};

// The importer's document: file name, loaded flag and the stored bytes.
std::vector<uint8_t> importer_document(const Bytes& stored) {
  // Chunks nest by the order of begin and end calls: the outer 0x2000 chunk holds the name, the
  // flag and the data chunks, and the empty 0x7E57 chunk follows it.
  MemChunkWriterC writer;
  writer.open_memory(DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH);
  writer.begin_chunk(0x2000, 1);
  writer.begin_chunk(0x1000, 1);
  writer.write_string("picture");
  writer.end_chunk();
  writer.begin_chunk(0x2000, 1);
  writer.write_u8(1);
  writer.end_chunk();
  writer.begin_chunk(0x3000, 1);
  // The data chunk holds a u32 byte count followed by the stored bytes.
  writer.write_u32(static_cast<uint32_t>(stored.size()));
  writer.write(stored.data(), static_cast<uint32_t>(stored.size()));
  writer.end_chunk();
  writer.end_chunk();
  writer.begin_chunk(0x7E57, 1);
  writer.end_chunk();
  writer.close();
  return writer.get_bytes();
}

// Loads the document into the importer and uploads its texture; false when either fails.
bool import_and_upload(TextureImageImportable& importer, const std::vector<uint8_t>& document) {
  // open_memory checks the magic; open_chunk then enters the outer chunk so that load reads its
  // inner chunks.
  MemChunkReaderC reader(nullptr);
  if (reader.open_memory(document.data(), document.size(), DOCUMENT_MAGIC,
                         DOCUMENT_MAGIC_LENGTH) != IO_OK ||
      reader.open_chunk() != IO_OK) {
    return false;
  }
  const int status = importer.load(&reader);
  // IO_END counts as success as well as IO_OK.
  if (status != IO_OK && status != IO_END) return false;
  importer.bind_texture(nullptr, 0x30);
  // glFinish makes the timed span include the GL work of the upload.
  glFinish();
  const bool uploaded = importer.get_texture() != 0;
  // Deleting the texture makes every iteration upload again instead of finding one already
  // present.
  importer.DeleteTexture();
  return uploaded;
}

template <typename Importer, typename Bare>
void run_import(benchmark::State& state, const Bytes& stored, double megapixels, Bare bare) {
  // The context, document and importer are made once; only import_and_upload is timed per
  // iteration.
  UploadContext context;
  if (!context.make()) {
    state.SkipWithError("no GL context (run under Xvfb)");
    return;
  }
  const std::vector<uint8_t> document = importer_document(stored);
  Importer importer;
  run_pair(state, megapixels, [&] { return import_and_upload(importer, document); }, bare);
}

void BM_PngImportUpload(benchmark::State& state) {
  image_fixture::PngPicture picture;
  picture.width = kSide;
  picture.height = kSide;
  picture.colour_type = 2;
  picture.bit_depth = 8;
  picture.rows = image_fixture::smooth_rgb(kSide, kSide);
  const Bytes file = image_fixture::write_png(picture);
  const Bytes stored(file.begin() + 8, file.end());
  std::vector<uint8_t> pixels;
  std::vector<png_bytep> rows;
  // The importer gets the PNG without its signature, and the bare decode gets the full file, as in
  // BM_PngDecode.
  run_import<PngImageImporter>(state, stored, kSide * kSide / 1e6, [&] {
    PngSource source{file.data(), file.size(), 0};
    return bare_png(&source, &pixels, &rows);
  });
}

// JpgImageImporter stores the JPEG file whole, signature included.
void BM_JpegImportUpload(benchmark::State& state) {
  const Bytes file =
      image_fixture::write_jpeg(kSide, kSide, 3, image_fixture::smooth_rgb(kSide, kSide), 90);
  std::vector<uint8_t> pixels;
  run_import<JpgImageImporter>(state, file, kSide * kSide / 1e6,
                               [&] { return bare_jpeg(file, &pixels); });
}

void BM_Jpeg2000ImportUpload(benchmark::State& state) {
  const int side = kSide / 2;
  image_fixture::J2kPicture picture = image_fixture::j2k_rgb(side, side, true);
  picture.lossy = true;
  const Bytes file = image_fixture::write_j2k(picture);
  // The same JpgImageImporter takes the JPEG 2000 file; its baseline is bare_jp2.
  run_import<JpgImageImporter>(state, file, side * side / 1e6, [&] { return bare_jp2(file); });
}

Bytes read_fixture(const char* name) {
  // Path is the build-defined fixture directory joined with the name; an empty result is treated
  // by the caller as not found.
  return image_fixture::read_file(std::string(SORVANTE_TEST_FIXTURES) + "/" + name);
}

// Loads a stored picture that claims far more pixels than it holds, inside a document, and
// times its refusal (status 6). Without the header checks each load took seconds and
// gigabytes.
template <typename Importer>
void run_bomb(benchmark::State& state, const Bytes& stored) {
  // Each iteration opens a fresh reader and importer on the same document and times the load
  // through to IO_WRONG_FORMAT; any other status ends the run with an error.
  const std::vector<uint8_t> document = importer_document(stored);
  for (auto _ : state) {
    MemChunkReaderC reader(nullptr);
    if (reader.open_memory(document.data(), document.size(), DOCUMENT_MAGIC,
                           DOCUMENT_MAGIC_LENGTH) != IO_OK ||
        reader.open_chunk() != IO_OK) {
      state.SkipWithError("document did not open");
      return;
    }
    Importer importer;
    if (importer.load(&reader) != IO_WRONG_FORMAT) {
      state.SkipWithError("the picture was not refused");
      return;
    }
  }
}

// The crafted code stream of tests/fixtures: 864 bytes that claim 8193 x 6944 pixels in
// 55,769 tiles.
void BM_Jpeg2000HeaderBomb(benchmark::State& state) {
  const Bytes bomb = read_fixture("j2k-header-bomb.j2k");
  if (bomb.empty()) {
    state.SkipWithError("tests/fixtures/j2k-header-bomb.j2k not found");
    return;
  }
  run_bomb<JpgImageImporter>(state, bomb);
}

// A PNG of 16384 x 16384 white pixels at one bit a pixel: 33 KB stored, a gigabyte decoded.
void BM_PngHeaderBomb(benchmark::State& state) {
  image_fixture::PngPicture picture;
  picture.width = 16384;
  picture.height = 16384;
  picture.colour_type = 0;
  picture.bit_depth = 1;
  // Gray (colour type 0) at 1 bit: 16384 / 8 = 2048 bytes per row times 16384 rows = 33,554,432
  // raw bytes, all 0xFF.
  picture.rows.assign(static_cast<size_t>(16384 / 8) * 16384, 0xFF);
  const Bytes file = image_fixture::write_png(picture);
  run_bomb<PngImageImporter>(state, Bytes(file.begin() + 8, file.end()));
}

}  // namespace

// The bomb cases report microseconds of wall time; the others report manual time in milliseconds.
BENCHMARK(BM_Jpeg2000HeaderBomb)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PngHeaderBomb)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PngImportUpload)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegImportUpload)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jpeg2000ImportUpload)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngDecode)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegDecode)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jpeg2000Decode)->UseManualTime()->Unit(benchmark::kMillisecond);
