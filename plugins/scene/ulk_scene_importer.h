#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/loaded_objects.h"
#include "engine/foundation/pointer.h"
#include "runtime/importable.h"

namespace zel {
class CameraNode;
class Node;
class SceneStream;
}  // namespace zel

class SceneTreeWindow;

// The importable that holds one 3D scene in the document's file list. The document keeps the
// scene itself (a scene-stream body in the importer's chunks), so a player rebuilds the graph
// without the scene file. Owns the root and, beside it, every object of the load that built
// it; the two are always released together, and the camera list (raw pointers into the graph)
// is emptied whenever they go.
class UlkSceneImporter : public ImportableC {
 public:
  // Longest file name a document stores.
  static constexpr size_t FILE_NAME_LIMIT = 255;

  UlkSceneImporter();
  explicit UlkSceneImporter(UlkSceneImporter* source);
  ~UlkSceneImporter() override;

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;
  // Importers are not copied.
  void copy(EditableC* other) override;
  // File name, reference files and timing values 2 to 4 of the undo copy.
  void restore(EditableC* other) override;
  // Chunk 0x1000 (name, timing) and 0x2000 (the scene body), version 104.
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;

  const char* get_file_name() override { return m_file_name.c_str(); }
  // Imports a scene file; false (and no scene) when it cannot be read or its first top-level
  // object is not a node.
  bool load_file(const char* path, ImportInterfaceC* import_interface) override;
  // Shows the scene-graph tree window modally, with the frame record pushed for its objects;
  // false without a scene, without the OpenGL device or when the window cannot be shown.
  bool edit_properties(DeviceContextC* device_context, TimeContextC* time_context,
                       ImportInterfaceC* import_interface) override;
  bool has_properties() override;
  // Takes the time context, loads the extension entry points and, with the OpenGL device
  // present (its context current), moves large containers into buffer objects.
  int initialize(int reason, DeviceContextC* device_context, TimeContextC* time_context) override;
  // Recomputes the runtime files the scene refers to.
  int get_reference_file_count() override;
  // Entry of the list the last count built; null outside it.
  FileHandleC* get_reference_file(int index) override;
  SuperClassIdC get_super_class_id() override;
  ClassIdC get_class_id() override;
  const char* get_class_name() override;
  // One buffer shared by every importer; the next call overwrites it.
  const char* get_info() override;
  void eval_state(int time, DeviceContextC* device_context, TimeContextC* time_context) override;
  int get_duration(TimeContextC* time_context) override;
  double get_start_label(TimeContextC* time_context) override;
  double get_end_label(TimeContextC* time_context) override;
  ClassIdC get_default_effect() override;

  virtual void GetTiming(int32_t& frame_rate, int32_t& timing_value_2, int32_t& first_frame,
                         int32_t& last_frame);
  // Rebuilds the camera list from the root's subtree, depth first in slot order.
  virtual bool CollectCameras();
  // The root field itself, so callers see later replacements.
  virtual const zel::Pointer<zel::Node>& GetRoot();
  virtual int32_t GetCameraCount();
  // Camera node i; null when i is negative or not below the count.
  virtual zel::CameraNode* GetCamera(int32_t index);

  // The holder of the objects of the load that built the root (null without a scene).
  const std::shared_ptr<zel::LoadedObjects>& GetLoadedObjects() const { return m_loaded; }

 private:
  // Root, objects of its load and camera list go together.
  void ReleaseRoot();
  // Takes the stream's first top-level object as the root when it is a node, with the
  // objects of the stream's load; false (and no root) otherwise.
  bool TakeRoot(const zel::SceneStream& stream);
  int LoadBody(ChunkReaderC* reader);

  std::string m_file_name;
  uint8_t m_flag_byte = 0;
  std::vector<FileHandleC*> m_reference_files;
  int32_t m_frame_rate = 30;
  int32_t m_timing_value_2 = 0;
  int32_t m_first_frame = 0;
  int32_t m_last_frame = 0;
  zel::Pointer<zel::Node> m_root;
  std::shared_ptr<zel::LoadedObjects> m_loaded;
  std::vector<zel::CameraNode*> m_cameras;
  // The tree window while edit_properties shows it (on that call's stack); it reads the
  // graph, so it is closed when the graph goes.
  SceneTreeWindow* m_tree_window = nullptr;
};

// The creator the descriptor calls.
CoreObjectC* CreateUlkSceneImporter();
