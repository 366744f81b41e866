/*
 * Creates JPG importers and loads a picture file from disk into one. load_file empties the
 * importer, reads the whole file into its stored bytes and decodes them through DecodeStoredFile.
 * DecodePixels, this class's decoding step, passes the stored bytes to JpgImageDecoder, so the
 * format follows the signature.
 */
#include "plugins/image/jpg_image_importer.h"

#include "plugins/image/jpg_image_decoder.h"
#include "runtime/vrk_class_ids.h"

CoreObjectC* CreateJpgImageImporter() { return new JpgImageImporter(); }

CoreObjectC* JpgImageImporter::create() { return CreateJpgImageImporter(); }

EditableC* JpgImageImporter::create_undo_copy() { return new JpgImageImporter(this); }

bool JpgImageImporter::load_file(const char* path, ImportInterfaceC* /*import_interface*/) {
  // Everything earlier is dropped before the read, so a failed load leaves m_loaded false and no
  // old texture, stored bytes or pixels.
  m_file_name = path != nullptr ? path : "";
  m_loaded = false;
  DeleteTexture();
  release_stored();
  release_pixels();

  std::shared_ptr<uint8_t[]> bytes;
  uint32_t size = 0;
  // No signature is split off (nullptr, 0), because the decoder needs the first bytes to tell the
  // formats apart.
  if (!read_file(path, nullptr, 0, bytes, size)) return false;
  set_stored(std::move(bytes), size);
  if (!DecodeStoredFile()) return false;
  m_loaded = true;
  return true;
}

ClassIdC JpgImageImporter::get_class_id() { return CLASS_JPG_IMAGE_IMPORT; }
const char* JpgImageImporter::get_class_name() { return "VRK JPG Image"; }

const char* JpgImageImporter::get_info() {
  static char buffer[256];
  const char* name = "?";
  switch (get_bytes_per_pixel()) {
    case 1: name = "ALPHA"; break;
    case 3: name = "RGB"; break;
    case 4: name = "RGBA"; break;
    default: break;
  }
  return format_info(buffer, name, true);
}

bool JpgImageImporter::DecodePixels(const uint8_t* stored, uint32_t stored_size,
                                    DecodedImage& image) {
  return JpgImageDecoder::decode(stored, stored_size, image);
}
