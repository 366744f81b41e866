#pragma once

#include "runtime/importable.h"

class DeviceInterfaceC;

// Flags of ImageImportableC::bind_texture.
constexpr int TEXTURE_CLAMP = 0x10;   // clamp coordinates (otherwise they repeat)
constexpr int TEXTURE_LINEAR = 0x20;  // filter linearly (otherwise nearest)

// An importable whose content is an image that can be bound as a texture.
class ImageImportableC : public ImportableC {
 public:
  ImageImportableC() = default;
  explicit ImageImportableC(ImageImportableC* source) : ImportableC(source) {}
  ~ImageImportableC() override = default;

  SuperClassIdC get_super_class_id() override;

  // Size in layout units.
  virtual float get_width() = 0;
  virtual float get_height() = 0;
  // The stored pixel data.
  virtual int get_data_width() = 0;
  virtual int get_data_height() = 0;
  virtual int get_data_pitch() = 0;
  virtual int get_data_bpp() = 0;
  virtual void* get_data() = 0;
  // Makes the image the device's current 2D texture (TEXTURE_CLAMP, TEXTURE_LINEAR).
  virtual void bind_texture(DeviceInterfaceC* device, int flags) = 0;
};
