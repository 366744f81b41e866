/*
 * Gathers the show as an 800 by 600 main scene, a file list grouped into folders, and layers held
 * in a vector until write. Each file is written as bytes into the work folder, loaded by its
 * importer under its bare name, then deleted. begin_folder sets the folder that later files go
 * into. A scene has to be added after the pictures its images name, since its import looks them up
 * in the list by name. write hands the pending layers to the scene in reverse order and writes the
 * chunked document.
 */
#include "tools/show_builder/show_document.h"

#include <cstdio>

#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/scene/node.h"
#include "plugins/image/jpg_image_importer.h"
#include "plugins/image/png_image_importer.h"
#include "plugins/scene/ulk_scene_importer.h"
#include "runtime/chunk_reader.h"
#include "runtime/effect.h"
#include "runtime/file_chunk_writer.h"
#include "runtime/file_handle.h"
#include "runtime/import_interface.h"
#include "runtime/importable.h"
#include "runtime/layer.h"
#include "runtime/time_segment.h"
#include "tools/document_writing/document_writing.h"

namespace {

void make_visible(TimeSegmentC* segment, int from, int to) {
  // The same from and to keys go on both the layer's and the effect's time segment, so the two
  // share one span.
  segment->add_key(from);
  segment->add_key(to);
}

// What a scene import asks the document for: the files already added, found by name, as an
// editing host answers. Nothing is added through it.
class DocumentFilesC : public ImportInterfaceC {
 public:
  explicit DocumentFilesC(FileListC& files) : m_files(files) {}

  FileHandleC* request_file(const char* file_name, SuperClassIdC super_class_filter,
                            ClassIdC class_filter) override {
    FileHandleC* handle = m_files.find_file(file_name);
    ImportableC* importable = handle != nullptr ? handle->get_importable() : nullptr;
    if (importable == nullptr) return nullptr;
    // A filter of SUPERCLASS_NONE or CLASS_NONE matches any file; any other filter must equal the
    // file's id, or the request gets null as for a missing file.
    if (super_class_filter != SUPERCLASS_NONE &&
        importable->get_super_class_id() != super_class_filter) {
      return nullptr;
    }
    if (class_filter != CLASS_NONE && importable->get_class_id() != class_filter) return nullptr;
    return handle;
  }
  int add_importable(ImportableC*, int) override { return 0; }

 private:
  FileListC& m_files;
};

}  // namespace

ShowDocumentC::ShowDocumentC(const std::string& work_folder, int length_ticks)
    : m_folder_path(work_folder) {
  m_scene.set_name("Sorvante");
  m_scene.set_size(800, 600);
  m_scene.set_timing(120, 4, 2, 4);
  m_scene.set_length(length_ticks);
  *m_scene.get_colour() = ColorC(0.0f, 0.0f, 0.0f, 1.0f);
}

void ShowDocumentC::begin_folder(const char* name) {
  FileHandleC* folder = m_files.add_folder(name, 0);
  folder->set_folder_index(-1);
  // The last index of the list is taken as the new folder's, so files added after this call go
  // into it until the next call.
  m_current_folder = m_files.get_file_count() - 1;
}

FileHandleC* ShowDocumentC::add_scene(const char* name, zel::Node* root) {
  // held keeps the root in a zel::Pointer for the whole call, the early return included.
  const zel::Pointer<zel::Node> held(root);
  zel::SceneStream stream;
  show_pictures::Bytes body;
  if (root == nullptr || !stream.AddTopLevel(root) || !stream.SaveToMemory(body)) {
    std::fprintf(stderr, "show builder: scene %s does not save\n", name);
    return nullptr;
  }
  static const char header[] = "Vexor3D Version 1.06";
  // The header's size counts its closing NUL, 21 bytes here, and must equal the stream's header
  // size.
  static_assert(sizeof header == zel::SceneStream::HEADER_SIZE);
  show_pictures::Bytes file(header, header + sizeof header);
  file.insert(file.end(), body.begin(), body.end());
  // Importing resolves the scene's images against the pictures added before it.
  DocumentFilesC files(m_files);
  return import_file(new UlkSceneImporter(), name, file, &files);
}

FileHandleC* ShowDocumentC::import_file(ImportableC* importer, const char* name,
                                        const show_pictures::Bytes& bytes,
                                        ImportInterfaceC* import_interface) {
  const std::string path = m_folder_path + "/" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  // Writing fails on a file that does not open, on empty bytes or on a short write; a failing
  // fclose fails it too.
  bool written = file != nullptr && !bytes.empty() &&
                 std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file != nullptr && std::fclose(file) != 0) written = false;
  // The importer keeps the name it was given: the bare one, the same in every build.
  const bool imported = written && importer->load_file(name, import_interface);
  // The file is removed whether or not the import succeeded.
  std::remove(path.c_str());
  if (!imported) {
    std::fprintf(stderr, "show builder: %s does not import\n", name);
    // On failure the importer is released and null returned, so callers can receive a null handle.
    release_object(importer);
    return nullptr;
  }
  return add_importable(importer);
}

FileHandleC* ShowDocumentC::add_png(const char* name, const show_pictures::Picture& picture) {
  return import_file(new PngImageImporter(), name, show_pictures::encode_png(picture));
}

FileHandleC* ShowDocumentC::add_jpeg(const char* name, const show_pictures::Picture& picture,
                                     int quality) {
  return import_file(new JpgImageImporter(), name,
                     show_pictures::encode_jpeg(picture, quality));
}

FileHandleC* ShowDocumentC::add_j2k(const char* name, const show_pictures::Picture& picture,
                                    bool jp2) {
  return import_file(new JpgImageImporter(), name, show_pictures::encode_j2k(picture, jp2));
}

FileHandleC* ShowDocumentC::add_importable(ImportableC* importable) {
  FileHandleC* handle = m_files.add_file(importable, 0);
  handle->set_folder_index(m_current_folder);
  return handle;
}

LayerC* ShowDocumentC::add_layer(const char* name, EffectC* effect, int from, int to) {
  return add_nested_layer(&m_scene, m_layers, name, effect, from, to);
}

LayerC* ShowDocumentC::add_nested_layer(SceneC* scene, std::vector<LayerC*>& layers,
                                        const char* name, EffectC* effect, int from, int to) {
  // The layer is created for the scene but only recorded in layers; it reaches the scene in
  // finish_nested.
  LayerC* layer = LayerC::create(scene);
  layer->set_name(name);
  make_visible(layer->get_time_segment(), from, to);
  make_visible(effect->get_time_segment(), from, to);
  layer->add_effect(effect);
  layers.push_back(layer);
  return layer;
}

void ShowDocumentC::finish_nested(SceneC* scene, std::vector<LayerC*>& layers) {
  // Layers go in last first: A, B, C pushed become C, B, A in the scene. Clearing the vector means
  // a second call adds nothing.
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) scene->add_layer(*it);
  layers.clear();
}

int ShowDocumentC::write(const char* path) {
  // Pending layers join the scene before the open, so they are moved there even if the open then
  // fails.
  finish_nested(&m_scene, m_layers);
  FileChunkWriterC writer;
  const int status = writer.open(path, DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH);
  if (status != IO_OK) return status;
  document_writing::write_document(writer, m_scene, m_files);
  return writer.close();
}
