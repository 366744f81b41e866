#pragma once

#include "runtime/importable.h"

class SceneC;

// The built-in "Scene" importer: a whole nested composition kept in the document's file
// list, drawn inside a layer by the Scene Effect and rendered into an image by the Scene to
// Image importer. It owns its scene; an undo copy owns an undo copy of its source's scene.
class SceneImportC : public ImportableC {
 public:
  // An empty scene.
  SceneImportC();
  explicit SceneImportC(SceneImportC* source);
  // Releases the scene.
  ~SceneImportC() override;

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;
  // The nested scene's copy or restore from the other importer's scene.
  void copy(EditableC* other) override;
  void restore(EditableC* other) override;
  // Chunk 0x1000 version 1 holding the scene's chunks.
  int save(ChunkWriterC* writer) override;
  // Reads chunk 0x1000 version 1, passes others over; the status that ended the loop.
  int load(ChunkReaderC* reader) override;

  // The scene's name.
  const char* get_file_name() override;
  bool load_file(const char* path, ImportInterfaceC* import_interface) override;
  // Names the scene "Scene".
  bool create_file(int argument) override;
  bool edit_properties(DeviceContextC* device_context, TimeContextC* time_context,
                       ImportInterfaceC* import_interface) override;
  bool has_properties() override;
  // Initialises the nested scene's effects.
  int initialize(int reason, DeviceContextC* device_context, TimeContextC* time_context) override;
  // The files the nested scene's effects refer to: each set file key of an animated file
  // parameter, or the unanimated parameter's file at time 0.
  int get_reference_file_count() override;
  FileHandleC* get_reference_file(int index) override;
  SuperClassIdC get_super_class_id() override;
  ClassIdC get_class_id() override;
  const char* get_class_name() override;
  // "%d x %d, %d layers"; the text lives in a buffer shared by all Scene importers.
  const char* get_info() override;
  void eval_state(int time, DeviceContextC* device_context, TimeContextC* time_context) override;
  // The nested scene's length in ticks.
  int get_duration(TimeContextC* time_context) override;
  double get_start_label(TimeContextC* time_context) override;
  // (length x timing word) / 256, truncated.
  double get_end_label(TimeContextC* time_context) override;
  ClassIdC get_default_effect() override;
  // Two nested scenes are never taken for the same file.
  bool equals(ImportableC* other) override;

  // The nested scene, owned by the importer.
  virtual SceneC* get_scene();

  // The nested scene of an importable when it is a Scene importer; null otherwise (a file
  // reference of a document may name any importable).
  static SceneC* scene_of(ImportableC* importable);

 private:
  // Visits the referenced files in order until visit answers true; returns the number
  // visited.
  template <typename Visit>
  int for_each_reference(Visit visit);

  SceneC* m_scene = nullptr;
};
