/*
 * Generates every picture of the show from formulas and imports it into the document, folder by
 * folder. Each begin_folder opens the folder that the following adds join, so the order of calls
 * fixes both the folders and the file numbering. The handles land in Media, the frame sets in
 * frame order; a failed import pushes its null handle, so the vectors keep their counts.
 */
#include "tools/show_builder/show_media.h"

#include <cstdint>
#include <cstdio>

#include "tools/show_builder/picture_writer.h"
#include "tools/show_builder/show_document.h"

// Even indices give rings and odd ones checkers, all 32 by 32 with a last argument of i * 22, so
// sprite 3 is checkers(32, 32, 8, 66).
show_pictures::Picture sprite_picture(int i) {
  return i % 2 == 0 ? show_pictures::rings(32, 32, i / 16.0, i * 22)
                    : show_pictures::checkers(32, 32, 8, i * 22);
}

Media make_media(ShowDocumentC& doc) {
  Media m;
  doc.begin_folder("calm");
  m.calm_green = doc.add_png("calm_green.png", show_pictures::solid(64, 64, 40, 180, 60));
  m.black = doc.add_png("black.png", show_pictures::solid(16, 16, 0, 0, 0));
  m.deep = doc.add_png("deep.png", show_pictures::solid(16, 16, 16, 24, 48));

  doc.begin_folder("backgrounds");
  // Colour triples shared by several gradients; night reuses sea and dusk.
  const uint8_t dusk[3] = {20, 10, 60}, amber[3] = {230, 140, 40};
  const uint8_t sea[3] = {0, 40, 80}, mint[3] = {120, 230, 200};
  const uint8_t wine[3] = {80, 0, 40}, gold[3] = {250, 220, 120};
  m.backgrounds.push_back(doc.add_png("dusk.png", show_pictures::gradient(256, 256, dusk, amber)));
  m.backgrounds.push_back(doc.add_png("sea.png", show_pictures::gradient(256, 256, sea, mint)));
  m.backgrounds.push_back(doc.add_jpeg("wine.jpg", show_pictures::gradient(256, 256, wine, gold), 90));
  m.backgrounds.push_back(doc.add_jpeg("night.jpg", show_pictures::gradient(256, 256, sea, dusk), 85));
  // The flag picks the .jp2 or the .j2k form, matching the extension of each name.
  m.backgrounds.push_back(doc.add_j2k("ember.jp2", show_pictures::gradient(128, 128, wine, amber), true));
  m.backgrounds.push_back(doc.add_j2k("glass.j2k", show_pictures::gradient(128, 128, mint, dusk), false));
  m.meadow = doc.add_png("meadow.png", show_pictures::meadow(256, 256, 4));
  m.relief = doc.add_png("relief.png", show_pictures::relief(128, 128, wine, amber));

  doc.begin_folder("plasma");
  for (int i = 0; i < 48; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "plasma_%02d.png", i);
    // The last argument runs through one full turn over the 48 frames: frame 12 gets 2π · 12 / 48
    // = π/2.
    m.plasma.push_back(doc.add_png(name, show_pictures::plasma(64, 64, i * 6.2831853 / 48.0)));
  }
  doc.begin_folder("rings");
  for (int i = 0; i < 32; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "rings_%02d.jpg", i);
    m.rings.push_back(doc.add_jpeg(name, show_pictures::rings(64, 64, i / 32.0, i * 11), 88));
  }
  // With no begin_folder before it, the halo joins the rings folder.
  m.halo = doc.add_png("halo.png", show_pictures::glow_rings(128, 128, 0));
  doc.begin_folder("tiles");
  for (int i = 0; i < 36; ++i) {
    char name[32];
    const bool jp2 = i % 2 == 0;
    // Even tiles take the .jp2 form and name, odd tiles .j2k.
    std::snprintf(name, sizeof name, jp2 ? "tile_%02d.jp2" : "tile_%02d.j2k", i);
    // The checker argument cycles 4, 8, 12 with i: tile 5 gives 4 + (5 % 3) * 4 = 12.
    m.tiles.push_back(doc.add_j2k(name, show_pictures::checkers(32, 32, 4 + i % 3 * 4, i * 10), jp2));
  }
  doc.begin_folder("sprites");
  for (int i = 0; i < 16; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "sprite_%02d.png", i);
    m.sprites.push_back(doc.add_png(name, sprite_picture(i)));
  }
  return m;
}
