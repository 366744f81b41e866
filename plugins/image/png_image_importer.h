#pragma once

#include "plugins/image/texture_image_importable.h"

class CoreObjectC;

// The importer of PNG pictures ("VRK PNG Image"): stores the file without its 8-byte
// signature and decodes it with libpng, gray to RGB and palettes expanded.
class PngImageImporter : public TextureImageImportable {
 public:
  PngImageImporter() = default;
  explicit PngImageImporter(PngImageImporter* source) : TextureImageImportable(source) {}
  ~PngImageImporter() override = default;

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;
  void restore(EditableC* other) override;
  // Imports a PNG file from disk; false for a missing file, one without the PNG signature,
  // a failed read or a picture that does not decode.
  bool load_file(const char* path, ImportInterfaceC* import_interface) override;
  ClassIdC get_class_id() override;
  const char* get_class_name() override;
  // The information line, in one buffer of this class that the next call overwrites.
  const char* get_info() override;

  // The PNG colour type and bit depth of the stored file; -1 and 0 before a decode.
  int get_colour_type() const { return m_colour_type; }
  int get_bit_depth() const { return m_bit_depth; }

 protected:
  bool DecodePixels(const uint8_t* stored, uint32_t stored_size, DecodedImage& image) override;

 private:
  int m_colour_type = -1;
  int m_bit_depth = 0;
};

// A new default PNG importer, owned by the caller.
CoreObjectC* CreatePngImageImporter();
