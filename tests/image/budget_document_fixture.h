#pragma once

// Documents whose few stored bytes ask for frames of draws that each fill much of the screen:
// image trails of view-filling quads, shown directly, through Scene Effects nested in one
// another and through Scene to Image importers. Built with the classes' own operations, drawn
// by the tests and, when SORVANTE_BUDGET_DOCUMENTS names a folder, written there for the
// player (`demo /sm`) to be measured with.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/file_list.h"
#include "runtime/scene.h"

class EffectC;
class ExtendedImageEffect;
class FileHandleC;
class LayerC;

namespace budget_document {

// The scene of every document, and the side of the picture the trails show.
constexpr int SCENE_WIDTH = 800;
constexpr int SCENE_HEIGHT = 600;
constexpr int PICTURE_SIDE = 4;

// A document being built: the scene (800 x 600, a minute long) and its file list.
class DocumentC {
 public:
  DocumentC();

  SceneC& scene() { return m_scene; }
  FileListC& files() { return m_files; }

  // A 4 x 4 white PNG importer; null when it does not import.
  FileHandleC* add_picture();
  // A layer of the scene (or of a nested one), visible for the whole document, holding the
  // effect (taken over), on top of the layers added before.
  static LayerC* add_layer(SceneC& scene, EffectC* effect);

  // The document's bytes as the player reads them: file entries, the scene, the music's name
  // and the OpenGL device.
  std::vector<uint8_t> save();
  // Writes save() to <folder>/<name>.dmo when SORVANTE_BUDGET_DOCUMENTS names a folder.
  void write_when_asked(const std::string& name);

 private:
  SceneC m_scene;
  FileListC m_files;
};

// An Extended Image effect showing the image (none: its 50 x 50 fill) centred on the scene at
// width x height layout units, with a trail of columns x rows samples all over one another
// (Move X and Move Y frames, none moving or fading), neither depth tested nor culled, so that
// every sample fills its pixels.
ExtendedImageEffect* make_trail(FileHandleC* image, float width, float height, int columns,
                                int rows);

// One Extended Image layer: the picture at 1,800 x 1,350 with a trail of side x side samples.
void build_view_filling_trail(DocumentC& document, int side);

// Scene Effects doubling `levels` deep: the document's scene and each nested one show the next
// twice over their whole area; the deepest holds a view-filling trail of side x side samples.
void build_doubling_scene_effects(DocumentC& document, int levels, int side);

// `count` Scene to Image importers of one nested scene holding a view-filling trail of side x
// side samples, each shown by a Simple Image layer over the whole scene.
void build_scene_to_image_importers(DocumentC& document, int count, int side);

}  // namespace budget_document
