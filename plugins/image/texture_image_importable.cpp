/*
 * Keeps an image file's bytes inside the document and turns them into an OpenGL texture. load
 * reads a name, a loaded flag and the stored bytes. DecodeStoredFile then decodes them into
 * power-of-two pixels whose memory, the texture's share included, is held against the document's
 * budget. initialize and bind_texture upload those pixels to a texture when one is needed. Stored
 * bytes and pixels sit in shared pointers, so an undo copy filled by restore shares them with its
 * source; only the object that is not an undo copy deletes the texture.
 */
#include "plugins/image/texture_image_importable.h"

#include <GL/gl.h>

#include <cstdio>
#include <new>
#include <string>

#include "plugins/image/decoded_image.h"
#include "plugins/image/image_rescaler.h"
#include "plugins/image/texture_upload.h"
#include "runtime/chunk_reader.h"
#include "runtime/chunk_table.h"
#include "runtime/chunk_writer.h"
#include "runtime/device_context.h"
#include "runtime/device_interface.h"
#include "runtime/document_memory.h"
#include "runtime/vrk_class_ids.h"

namespace {

constexpr uint32_t CHUNK_FILE_NAME = 0x1000;
constexpr uint32_t CHUNK_LOADED = 0x2000;
constexpr uint32_t CHUNK_STORED_FILE = 0x3000;
// Longer file names are cut to this length when saved.
constexpr size_t FILE_NAME_LIMIT = 255;
// A document string holds at most 65535 bytes; reading into room for that many never
// refuses a stored name that the format allows.
constexpr uint32_t STRING_BUFFER_SIZE = 65536;
// format_info writes at most this many bytes, terminator included, so its buffer must hold at
// least 256.
constexpr size_t INFO_LIMIT = 256;

// Device state word under which a re-initialisation drops the texture.
constexpr int DEVICE_STATE_RESET = 2;
// Only an initialize call with this reason can drop the texture, and only while the device is in
// DEVICE_STATE_RESET.
constexpr int REASON_REINITIALIZE = 2;

// Decoded pixels with the document's memory held for them and their texture: given back
// when the last importer sharing them (an undo copy and its source) lets go.
struct HeldPixels {
  // The memory hold moves along with the pixels, so both are given back at the same moment.
  HeldPixels(std::unique_ptr<uint8_t[]> held, DocumentMemoryC::HoldC held_memory)
      : pixels(std::move(held)), memory(std::move(held_memory)) {}

  std::unique_ptr<uint8_t[]> pixels;
  DocumentMemoryC::HoldC memory;
};

// nothrow makes a failed allocation come back as an empty pointer, which callers test instead of
// catching an exception.
std::shared_ptr<uint8_t[]> allocate_bytes(uint64_t size) {
  // One extra byte keeps an empty block distinct from no block.
  return std::shared_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size + 1]);
}

}  // namespace

// An undo copy shares its source's texture name, so only the source deletes it.
TextureImageImportable::~TextureImageImportable() {
  if (!is_undo_copy()) DeleteTexture();
}

const char* TextureImageImportable::get_file_name() { return m_file_name.c_str(); }

// Does nothing; undo state reaches this class only through restore.
void TextureImageImportable::copy(EditableC* /*other*/) {}

// Copies every field. The stored bytes and pixels become shared and stay alive while either object
// holds them; the texture name is shared without ownership.
void TextureImageImportable::restore(EditableC* other) {
  auto* source = static_cast<TextureImageImportable*>(other);
  m_stored = source->m_stored;
  m_stored_size = source->m_stored_size;
  m_texture_width = source->m_texture_width;
  m_texture_height = source->m_texture_height;
  m_pixels = source->m_pixels;
  m_bytes_per_pixel = source->m_bytes_per_pixel;
  m_image_width = source->m_image_width;
  m_image_height = source->m_image_height;
  m_file_name = source->m_file_name;
  m_texture = source->m_texture;
  m_loaded = source->m_loaded;
}

// The stored file is written only when loaded. A saved importer without it reads back with no
// stored bytes: DecodeStoredFile fails with no message and load returns IO_WRONG_FORMAT.
int TextureImageImportable::save(ChunkWriterC* writer) {
  writer->begin_chunk(CHUNK_FILE_NAME, 1);
  writer->write_string(m_file_name.substr(0, FILE_NAME_LIMIT).c_str());
  writer->end_chunk();
  writer->begin_chunk(CHUNK_LOADED, 1);
  writer->write_u8(m_loaded ? 1 : 0);
  int status = writer->end_chunk();
  if (m_loaded) {
    writer->begin_chunk(CHUNK_STORED_FILE, 1);
    writer->write_u32(m_stored_size);
    if (m_stored_size > 0) writer->write(m_stored.get(), m_stored_size);
    status = writer->end_chunk();
  }
  return status;
}

// The stored bytes, the flag and the texture are cleared first, so nothing from an earlier load
// survives.
int TextureImageImportable::load(ChunkReaderC* reader) {
  release_stored();
  m_loaded = false;
  DeleteTexture();

  using Importable = TextureImageImportable;
  static constexpr ChunkReadC<Importable> CHUNKS[] = {
      {CHUNK_FILE_NAME, 1,
       [](Importable& importable, ChunkReaderC* reader) {
         // Room for the longest name a chunk can store; the reader ends it with a zero, so
         // the buffer needs no filling first.
         const std::unique_ptr<char[]> name(new char[STRING_BUFFER_SIZE]);
         const int result = reader->read_string(name.get(), STRING_BUFFER_SIZE);
         if (result == IO_OK) importable.m_file_name = name.get();
         return result;
       }},
      {CHUNK_LOADED, 1,
       [](Importable& importable, ChunkReaderC* reader) {
         uint8_t loaded = 0;
         const int result = reader->read_u8(loaded);
         if (result == IO_OK) importable.m_loaded = loaded != 0;
         return result;
       }},
      {CHUNK_STORED_FILE, 1,
       [](Importable& importable, ChunkReaderC* reader) {
         uint32_t size = 0;
         int result = reader->read_u32(size);
         if (result != IO_OK) return result;
         // The size is the document's word: it must fit in what the chunk holds before
         // anything is allocated for it.
         const uint32_t available = reader->get_chunk_size();
         // A 100-byte chunk has 96 bytes after the size, so a size of 97 is refused. Testing
         // available < 4 first keeps the subtraction from wrapping.
         if (available < 4 || size > available - 4) return IO_READ_ERROR;
         // A second stored file replaces the first.
         importable.release_stored();
         std::shared_ptr<uint8_t[]> bytes = allocate_bytes(size);
         if (!bytes) return IO_READ_ERROR;
         // A size of 0 is accepted: one byte is allocated, nothing is read, and the decode that
         // follows decides what an empty file means.
         if (size > 0) result = reader->read(bytes.get(), size);
         if (result == IO_OK) importable.set_stored(std::move(bytes), size);
         return result;
       }},
  };
  const int status = load_chunk_table(reader, *this, CHUNKS);
  if (status != IO_END) {
    // The chunk list is broken: what was read of it is no picture. Nothing half-read may
    // stay, nor pixels or a loaded flag from before.
    release_stored();
    release_pixels();
    m_loaded = false;
    return status;
  }

  // Old pixels are dropped before decoding, so a failed decode leaves none behind.
  release_pixels();
  const char* failure = nullptr;
  if (!DecodeStoredFile(&failure)) {
    // A kTooLarge failure is not added to the reader's errors; any other failure is, with the file
    // name.
    if (failure != nullptr && failure != DecodedImage::kTooLarge) {
      reader->add_error(("- Load File: " + m_file_name + ": " + failure + ".").c_str());
    }
    m_loaded = false;
    return IO_WRONG_FORMAT;
  }
  // On success, the table's IO_END status is returned unchanged.
  m_loaded = true;
  return status;
}

// Decodes, scales to a power of two, then reserves the texture's memory; any failure leaves every
// field as it was and passes on image.failure, which may be null. The size is kept from before
// BringToPowerOfTwo, so get_width reports the picture's own size and get_data_width the texture's.
bool TextureImageImportable::DecodeStoredFile(const char** failure) {
  if (!m_stored) return false;
  DecodedImage image;
  bool ok = DecodePixels(m_stored.get(), m_stored_size, image) && image.pixels;
  const int image_width = image.width;
  const int image_height = image.height;
  ok = ok && BringToPowerOfTwo(image);
  // The texture is held from here on, though the initialise walk makes it, so that a picture
  // without room for it fails its load, where the document can say so.
  if (ok &&
      !image.memory.add(TextureMemoryBytes(image.width, image.height, image.bytes_per_pixel))) {
    image.failure = DecodedImage::kOverBudget;
    ok = false;
  }
  if (!ok) {
    if (failure != nullptr) *failure = image.failure;
    return false;
  }
  m_image_width = image_width;
  m_image_height = image_height;
  m_texture_width = image.width;
  m_texture_height = image.height;
  m_bytes_per_pixel = image.bytes_per_pixel;
  auto held = std::make_shared<HeldPixels>(std::move(image.pixels), std::move(image.memory));
  // This pointer addresses the pixel bytes but owns the whole HeldPixels, so the memory hold goes
  // when the last user of the pixels lets go.
  m_pixels = std::shared_ptr<uint8_t[]>(held, held->pixels.get());
  return true;
}

// Only a loaded image is uploaded; the name returned by UploadTexturePixels replaces m_texture.
void TextureImageImportable::UploadTexture() {
  if (!m_loaded) return;
  m_texture = UploadTexturePixels(m_texture_width, m_texture_height, m_bytes_per_pixel,
                                  m_pixels.get());
}

// Returns 0 with no device context or no OpenGL device, and 1 otherwise.
int TextureImageImportable::initialize(int reason, DeviceContextC* device_context,
                                       TimeContextC* /*time_context*/) {
  if (device_context == nullptr) return 0;
  DeviceInterfaceC* device = device_context->get_device(CLASS_OPENGL_DEVICE);
  if (device == nullptr) return 0;
  if (reason == REASON_REINITIALIZE && device->get_status() == DEVICE_STATE_RESET &&
      m_texture != 0) {
    const GLuint texture = m_texture;
    glDeleteTextures(1, &texture);
    m_texture = 0;
  }
  UploadTexture();
  return 1;
}

// Uploads on first use when no texture exists yet. The TEXTURE_LINEAR and TEXTURE_CLAMP bits pick
// the filter and the wrap; the minifying and magnifying filters are set alike, and these settings
// apply to whatever texture ends up bound.
void TextureImageImportable::bind_texture(DeviceInterfaceC* /*device*/, int flags) {
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_TEXTURE_3D);
  glDisable(GL_TEXTURE_CUBE_MAP);
  if (m_texture != 0) {
    glBindTexture(GL_TEXTURE_2D, m_texture);
  } else {
    UploadTexture();
    // Nothing to upload: without this the texture of whatever was drawn before would
    // stay bound and stand in for the missing picture.
    if (m_texture == 0) glBindTexture(GL_TEXTURE_2D, 0);
  }
  const GLint filter = (flags & TEXTURE_LINEAR) != 0 ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  const GLint wrap = (flags & TEXTURE_CLAMP) != 0 ? GL_CLAMP : GL_REPEAT;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

// uploaded tells the caller whether this call tried an upload instead of binding an existing
// texture. It is true even when nothing could be uploaded and 0 comes back.
unsigned int TextureImageImportable::BindTextureOnly(DeviceInterfaceC* /*device*/,
                                                     bool& uploaded) {
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_TEXTURE_3D);
  glDisable(GL_TEXTURE_CUBE_MAP);
  if (m_texture != 0) {
    uploaded = false;
    glBindTexture(GL_TEXTURE_2D, m_texture);
  } else {
    uploaded = true;
    UploadTexture();
  }
  return m_texture;
}

// Zeroing the name lets repeated calls, and the destructor after them, pass without a second
// delete.
void TextureImageImportable::DeleteTexture() {
  if (m_texture == 0) return;
  const GLuint texture = m_texture;
  glDeleteTextures(1, &texture);
  m_texture = 0;
}

void TextureImageImportable::eval_state(int, DeviceContextC*, TimeContextC*) {}
int TextureImageImportable::get_duration(TimeContextC*) { return -1; }
double TextureImageImportable::get_start_label(TimeContextC*) { return 0.0; }
double TextureImageImportable::get_end_label(TimeContextC*) { return 0.0; }
ClassIdC TextureImageImportable::get_default_effect() { return CLASS_SIMPLE_IMAGE_EFFECT; }
// The picture's own size; the get_data_ methods below describe the power-of-two pixels, with the
// pitch in pixels and the depth in bits.
float TextureImageImportable::get_width() { return static_cast<float>(m_image_width); }
float TextureImageImportable::get_height() { return static_cast<float>(m_image_height); }
int TextureImageImportable::get_data_width() { return m_texture_width; }
int TextureImageImportable::get_data_height() { return m_texture_height; }
int TextureImageImportable::get_data_pitch() { return m_texture_width; }
int TextureImageImportable::get_data_bpp() { return m_bytes_per_pixel * 8; }
void* TextureImageImportable::get_data() { return m_pixels.get(); }

void TextureImageImportable::set_stored(std::shared_ptr<uint8_t[]> bytes, uint32_t size) {
  m_stored = std::move(bytes);
  m_stored_size = size;
}

void TextureImageImportable::release_stored() {
  m_stored.reset();
  m_stored_size = 0;
}

void TextureImageImportable::release_pixels() {
  m_pixels.reset();
  m_texture_width = 0;
  m_texture_height = 0;
  m_bytes_per_pixel = 0;
  m_image_width = 0;
  m_image_height = 0;
}

// Puts the first head_size bytes in head and the rest in a new block: a 1000-byte file with a
// 16-byte head gives size 984. It fails for a null path, a file shorter than the head or a rest
// over UINT32_MAX. bytes and size change only on success, and the file is closed on every path
// once opened.
bool TextureImageImportable::read_file(const char* path, uint8_t* head, size_t head_size,
                                       std::shared_ptr<uint8_t[]>& bytes, uint32_t& size) {
  if (path == nullptr) return false;
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  bool ok = false;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const int64_t length = ftello(file);
    if (length >= 0 && static_cast<uint64_t>(length) >= head_size &&
        static_cast<uint64_t>(length) - head_size <= UINT32_MAX && std::fseek(file, 0, SEEK_SET) == 0 &&
        std::fread(head, 1, head_size, file) == head_size) {
      const uint32_t rest = static_cast<uint32_t>(static_cast<uint64_t>(length) - head_size);
      std::shared_ptr<uint8_t[]> block = allocate_bytes(rest);
      if (block && std::fread(block.get(), 1, rest, file) == rest) {
        bytes = std::move(block);
        size = rest;
        ok = true;
      }
    }
  }
  std::fclose(file);
  return ok;
}

const char* TextureImageImportable::format_info(char* buffer, const char* type_name,
                                                bool with_bpp) {
  if (!m_loaded) {
    std::snprintf(buffer, INFO_LIMIT, "%s", "error loading file");
    return buffer;
  }
  // texture_kb is the size of the power-of-two pixels: 4 bytes per pixel at 512 x 512 gives
  // 1024.00KB.
  const double stored_kb = static_cast<double>(m_stored_size) / 1024.0;
  const double texture_kb = static_cast<double>(m_bytes_per_pixel) * m_texture_width *
                            m_texture_height / 1024.0;
  if (with_bpp) {
    std::snprintf(buffer, INFO_LIMIT, "%s %dx%dx%d | %.2fKB | %.2fKB | %dx%d", type_name,
                  m_image_width, m_image_height, m_bytes_per_pixel * 8, stored_kb, texture_kb,
                  m_texture_width, m_texture_height);
  } else {
    std::snprintf(buffer, INFO_LIMIT, "%s %dx%d | %.2fKB | %.2fKB | %dx%d", type_name,
                  m_image_width, m_image_height, stored_kb, texture_kb, m_texture_width,
                  m_texture_height);
  }
  return buffer;
}
