#pragma once

#include <string>
#include <vector>

#include "runtime/file_list.h"
#include "runtime/scene.h"
#include "tools/show_builder/picture_writer.h"

class EffectC;
class FileHandleC;
class ImportInterfaceC;
class ImportableC;
class LayerC;

namespace zel {
class Node;
}  // namespace zel

// The document being built: the file list (folders and files, numbered in the order they
// are added), the scene and its layers. Layers are collected bottom first, the order they
// are drawn in, and go into the scene reversed, since the player draws the last layer of
// the list first.
class ShowDocumentC {
 public:
  // Pictures are imported from files written into work_folder under their bare names, so
  // the stored file names are the same in every build.
  ShowDocumentC(const std::string& work_folder, int length_ticks);

  SceneC& scene() { return m_scene; }
  FileListC& files() { return m_files; }

  // A folder entry; the files added after it go into it until the next one.
  void begin_folder(const char* name);
  // A PNG or JPG/JPEG-2000 importer of the encoded picture; null when it does not import.
  FileHandleC* add_png(const char* name, const show_pictures::Picture& picture);
  FileHandleC* add_jpeg(const char* name, const show_pictures::Picture& picture, int quality);
  FileHandleC* add_j2k(const char* name, const show_pictures::Picture& picture, bool jp2);
  // A scene importer of the graph (taken over), saved as a scene file by the engine and
  // imported from it as a host imports one, its images naming files added before; null when
  // it does not import.
  FileHandleC* add_scene(const char* name, zel::Node* root);
  // Any other importable (taken over) in the current folder.
  FileHandleC* add_importable(ImportableC* importable);

  // A layer of the main scene, visible from..to, holding the effect (taken over) visible
  // for the same span. Added on top of everything added before.
  LayerC* add_layer(const char* name, EffectC* effect, int from, int to);
  // The same for a nested scene (its layers are added the same way, bottom first).
  static LayerC* add_nested_layer(SceneC* scene, std::vector<LayerC*>& layers,
                                  const char* name, EffectC* effect, int from, int to);
  static void finish_nested(SceneC* scene, std::vector<LayerC*>& layers);

  // Numbers every file, then writes the file entries, the scene, the music name and the
  // device; an I/O status.
  int write(const char* path);

 private:
  // Writes the bytes into the work folder under the name, lets the importer import them from
  // there and removes them again; the importer (taken over) joins the current folder. The
  // interface, when given, answers the importer's requests for other files.
  FileHandleC* import_file(ImportableC* importer, const char* name,
                           const show_pictures::Bytes& bytes,
                           ImportInterfaceC* import_interface = nullptr);

  std::string m_folder_path;
  SceneC m_scene;
  FileListC m_files;
  std::vector<LayerC*> m_layers;
  int m_current_folder = -1;
};
