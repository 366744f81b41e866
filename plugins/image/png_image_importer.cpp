/*
 * Creates PNG importers, loads PNG files from disk and keeps the colour type and bit depth of the
 * last decode for the information line. load_file checks the signature that read_file hands back
 * apart from the stored bytes. DecodePixels runs a fresh PngDecoder and copies its two results
 * into the importer, and restore brings them back from an undo copy.
 */
#include "plugins/image/png_image_importer.h"

#include "plugins/image/png_decoder.h"
#include "runtime/vrk_class_ids.h"

CoreObjectC* CreatePngImageImporter() { return new PngImageImporter(); }

CoreObjectC* PngImageImporter::create() { return CreatePngImageImporter(); }

EditableC* PngImageImporter::create_undo_copy() { return new PngImageImporter(this); }

// The base class restores the shared importer state, and the two decode results are copied here;
// other must be a PngImageImporter, since the cast is unchecked.
void PngImageImporter::restore(EditableC* other) {
  TextureImageImportable::restore(other);
  auto* source = static_cast<PngImageImporter*>(other);
  m_colour_type = source->m_colour_type;
  m_bit_depth = source->m_bit_depth;
}

bool PngImageImporter::load_file(const char* path, ImportInterfaceC* /*import_interface*/) {
  m_file_name = path != nullptr ? path : "";
  m_loaded = false;
  DeleteTexture();
  release_stored();
  release_pixels();

  uint8_t signature[PngDecoder::kSignatureSize] = {};
  std::shared_ptr<uint8_t[]> bytes;
  uint32_t size = 0;
  if (!read_file(path, signature, sizeof(signature), bytes, size)) return false;
  // A file whose first 8 bytes are not the PNG signature is refused before anything is stored.
  if (!PngDecoder::has_signature(signature, sizeof(signature))) return false;
  set_stored(std::move(bytes), size);
  if (!DecodeStoredFile()) return false;
  m_loaded = true;
  return true;
}

ClassIdC PngImageImporter::get_class_id() { return CLASS_PNG_IMAGE_IMPORT; }
const char* PngImageImporter::get_class_name() { return "VRK PNG Image"; }

const char* PngImageImporter::get_info() {
  static char buffer[256];
  const char* name = "?";
  switch (m_colour_type) {
    case 0: name = "GRAY"; break;
    case 2: name = "RGB"; break;
    case 3: name = "PAL"; break;
    case 4: name = "GRAYA"; break;
    case 6: name = "RGBA"; break;
    default: break;
  }
  return format_info(buffer, name, m_colour_type != 3);
}

bool PngImageImporter::DecodePixels(const uint8_t* stored, uint32_t stored_size,
                                    DecodedImage& image) {
  PngDecoder decoder;
  // Copied even when decoding fails, so a header read before the failure still names its type;
  // otherwise they are -1 and 0.
  const bool ok = decoder.decode(stored, stored_size, image);
  m_colour_type = decoder.colour_type();
  m_bit_depth = decoder.bit_depth();
  return ok;
}
