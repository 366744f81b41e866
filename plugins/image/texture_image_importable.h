#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/image_importable.h"
#include "runtime/importer_texture.h"

struct DecodedImage;

// The group's image importable: keeps the imported file's bytes in the document, decodes
// them into 8-bit pixels at load time (before any GL context exists), brings the pixels to
// power-of-two sides and makes one mipmapped texture of them in the initialise walk. The PNG
// and JPG/JPEG-2000 importers differ only in what they store and how they decode it.
//
// An undo copy shares the stored bytes and the pixels (held by shared pointers, so neither
// copy can free them under the other) and never deletes the texture.
class TextureImageImportable : public ImageImportableC, public ImporterTextureC {
 public:
  TextureImageImportable() = default;
  explicit TextureImageImportable(TextureImageImportable* source)
      : ImageImportableC(source) {}
  // Deletes the texture unless this is an undo copy.
  ~TextureImageImportable() override;

  unsigned int BindTextureOnly(DeviceInterfaceC* device, bool& uploaded) override;
  virtual void DeleteTexture();

  const char* get_file_name() override;
  // Does nothing: the importers copy no content between objects.
  void copy(EditableC* other) override;
  // Takes over every field of the undo copy, sharing its blocks.
  void restore(EditableC* other) override;
  // Chunks 0x1000 file name, 0x2000 loaded flag and, when loaded, 0x3000 the stored bytes.
  int save(ChunkWriterC* writer) override;
  // Reads those chunks and decodes the stored bytes; IO_WRONG_FORMAT (6) when they do not
  // decode, otherwise the status that ended the chunk list. A list that ends with a failing
  // status returns it undecoded and leaves the importer empty and not loaded.
  int load(ChunkReaderC* reader) override;
  // Creates the texture when the device context holds the OpenGL device.
  int initialize(int reason, DeviceContextC* device_context, TimeContextC* time_context) override;
  void eval_state(int time, DeviceContextC* device_context, TimeContextC* time_context) override;
  int get_duration(TimeContextC* time_context) override;
  double get_start_label(TimeContextC* time_context) override;
  double get_end_label(TimeContextC* time_context) override;
  ClassIdC get_default_effect() override;
  float get_width() override;
  float get_height() override;
  int get_data_width() override;
  int get_data_height() override;
  int get_data_pitch() override;
  int get_data_bpp() override;
  void* get_data() override;
  void bind_texture(DeviceInterfaceC* device, int flags) override;

  bool is_loaded() const { return m_loaded; }
  unsigned int get_texture() const { return m_texture; }
  int get_bytes_per_pixel() const { return m_bytes_per_pixel; }
  uint32_t get_stored_size() const { return m_stored_size; }
  const uint8_t* get_stored_bytes() const { return m_stored.get(); }

 protected:
  // The importer's pixel decoder: the stored bytes into bottom-up pixels of the picture's
  // own size. Runs at load time, without a GL context.
  virtual bool DecodePixels(const uint8_t* stored, uint32_t stored_size, DecodedImage& image) = 0;

  // Decodes the stored bytes and brings the pixels to power-of-two sides, holding the
  // document's memory for the pixels and the texture to be made of them. When that memory or
  // the system's runs short, `failure` (when given) says so (DecodedImage's texts).
  bool DecodeStoredFile(const char** failure = nullptr);
  // Generates a texture from the pixels when loaded; needs a current context.
  void UploadTexture();
  // Takes the bytes as the stored file (replacing what was stored).
  void set_stored(std::shared_ptr<uint8_t[]> bytes, uint32_t size);
  void release_stored();
  // Forgets the decoded pixels.
  void release_pixels();
  // Reads a file from disk: its first head_size bytes into head, the rest into a new block.
  // False when it cannot be opened or read, is shorter than the head, or its rest is longer
  // than a stored size can say. The file is closed on every path.
  static bool read_file(const char* path, uint8_t* head, size_t head_size,
                        std::shared_ptr<uint8_t[]>& bytes, uint32_t& size);
  // Writes the information line into the class's buffer (256 characters) and returns it.
  // Without the bits-per-pixel field when with_bpp is false.
  const char* format_info(char* buffer, const char* type_name, bool with_bpp);

  std::string m_file_name;
  bool m_loaded = false;

 private:
  std::shared_ptr<uint8_t[]> m_stored;
  uint32_t m_stored_size = 0;
  std::shared_ptr<uint8_t[]> m_pixels;
  int m_texture_width = 0;
  int m_texture_height = 0;
  int m_bytes_per_pixel = 0;
  int m_image_width = 0;
  int m_image_height = 0;
  unsigned int m_texture = 0;
};
