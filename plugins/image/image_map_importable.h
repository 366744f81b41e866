#pragma once

#include <cstdint>

#include "runtime/importable.h"

// What the image effects require of an importable of the SUPERCLASS_IMAGE_MAP_IMPORT
// category: named rectangles (maps) within an image. No class of this program provides one;
// plug-in modules may. The operations follow ImportableC's in this order.
class ImageMapImportableC : public ImportableC {
 public:
  ~ImageMapImportableC() override = default;

  virtual uint16_t get_map_count() = 0;
  virtual const char* get_map_name(int index) = 0;
  // The x, y pixel coordinates of the map's four corners.
  virtual void get_map_corners(int index, uint16_t corners[8]) = 0;
};
