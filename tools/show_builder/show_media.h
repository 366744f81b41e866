#pragma once

#include <vector>

#include "tools/show_builder/picture_writer.h"

class FileHandleC;
class ShowDocumentC;

// The pictures of the show, made here from formulas and imported into the document's
// folders as PNG, JPEG and JPEG-2000 files.
struct Media {
  FileHandleC* calm_green = nullptr;
  FileHandleC* black = nullptr;
  FileHandleC* deep = nullptr;
  // Grassland seen from above, for the ground of 3D scenes.
  FileHandleC* meadow = nullptr;
  // The ember colours over rolling heights in its alpha, for a field of boxes raised from it.
  FileHandleC* relief = nullptr;
  std::vector<FileHandleC*> backgrounds;
  std::vector<FileHandleC*> plasma;
  std::vector<FileHandleC*> rings;
  // Rings that fade out before the picture's border, for a glow on a square.
  FileHandleC* halo = nullptr;
  std::vector<FileHandleC*> tiles;
  std::vector<FileHandleC*> sprites;
};

Media make_media(ShowDocumentC& doc);

// The picture of sprite i, as make_media imports it.
show_pictures::Picture sprite_picture(int i);
