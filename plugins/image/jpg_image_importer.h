#pragma once

#include "plugins/image/texture_image_importable.h"

class CoreObjectC;

// The importer of JPEG, JP2 and JPEG-2000 code-stream pictures ("VRK JPG Image"): stores
// the whole file and decodes it by its signature, whatever its name says.
class JpgImageImporter : public TextureImageImportable {
 public:
  JpgImageImporter() = default;
  explicit JpgImageImporter(JpgImageImporter* source) : TextureImageImportable(source) {}
  ~JpgImageImporter() override = default;

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;
  // Imports a file from disk; false for a missing file, a failed read or a picture that
  // does not decode.
  bool load_file(const char* path, ImportInterfaceC* import_interface) override;
  ClassIdC get_class_id() override;
  const char* get_class_name() override;
  // The information line, in one buffer of this class that the next call overwrites.
  const char* get_info() override;

 protected:
  bool DecodePixels(const uint8_t* stored, uint32_t stored_size, DecodedImage& image) override;
};

// A new default JPG/JPEG-2000 importer, owned by the caller.
CoreObjectC* CreateJpgImageImporter();
