#pragma once

#include <string>
#include <vector>

#include "runtime/document_memory.h"
#include "runtime/image_importable.h"

class GraphicsBufferC;
class SceneC;

// The built-in "Scene to Image" importer: renders the nested scene of a Scene file into an
// off-screen buffer of the graphics device each time it is evaluated and offers the picture
// as a texture. Buffers are pooled across all such importers, one per power-of-two size, so
// importers whose scenes round to the same size share one.
class SceneToImageImportC : public ImageImportableC {
 public:
  // One pooled buffer and its size.
  struct PoolEntry {
    GraphicsBufferC* buffer = nullptr;  // owned by the pool; null when none could be made
    int width = 0;
    int height = 0;
    // The document's memory held for the buffer while there is one.
    DocumentMemoryC::HoldC memory;
  };

  // What a buffer holds: for each of its pixels the surface's two colour buffers and its
  // depth and stencil, four bytes each, and the texture's four; and, whatever its size, its
  // own context (4.5 MB under the software rasteriser).
  static constexpr int64_t BYTES_PER_BUFFER_PIXEL = 16;
  static constexpr int64_t BYTES_PER_BUFFER = int64_t{4} << 20;

  // The largest buffer side, below the largest texture where that is larger. A pass clears
  // and copies its whole buffer, weighed by its pixels from the frame's primitives: one of
  // 4096 x 4096 weighs a quarter of them, one of 8192 x 8192 all of them, so that it could
  // never be drawn after the frame's own clear, and it held 0.9 GB (3.3 GB at 16384).
  static constexpr int MAX_BUFFER_SIDE = 4096;

  // Registers the importer with the pool.
  SceneToImageImportC();
  // An undo copy, not registered.
  explicit SceneToImageImportC(SceneToImageImportC* source);
  // Unregisters the importer (not an undo copy).
  ~SceneToImageImportC() override;

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;
  // Source, name and buffer index.
  void copy(EditableC* other) override;
  void restore(EditableC* other) override;
  // Chunk 0x1000 version 1: the name, then i32 the source's host value (-1 for none).
  int save(ChunkWriterC* writer) override;
  // Records a pointer patch for the stored source index.
  int load(ChunkReaderC* reader) override;

  // Stores the flag (whether the importer takes part in the pool) and marks the pool for
  // rebuilding.
  void set_flag_byte(uint8_t flag) override;

  const char* get_file_name() override;
  bool load_file(const char* path, ImportInterfaceC* import_interface) override;
  // Names the importer "Scene to Image".
  bool create_file(int argument) override;
  bool edit_properties(DeviceContextC* device_context, TimeContextC* time_context,
                       ImportInterfaceC* import_interface) override;
  bool has_properties() override;
  // With reason 1, rebuilds the buffer pool.
  int initialize(int reason, DeviceContextC* device_context, TimeContextC* time_context) override;
  int get_reference_file_count() override;
  FileHandleC* get_reference_file(int index) override;
  SuperClassIdC get_super_class_id() override;
  ClassIdC get_class_id() override;
  const char* get_class_name() override;
  // "%d x %d" of the nested scene, in a buffer shared by all such importers (left as it was
  // without a source).
  const char* get_info() override;
  // Renders the nested scene at time into the importer's pooled buffer.
  void eval_state(int time, DeviceContextC* device_context, TimeContextC* time_context) override;
  int get_duration(TimeContextC* time_context) override;
  double get_start_label(TimeContextC* time_context) override;
  double get_end_label(TimeContextC* time_context) override;
  // (0, 100).
  ClassIdC get_default_effect() override;
  bool equals(ImportableC* other) override;

  // The nested scene's size; 0 without one.
  float get_width() override;
  float get_height() override;
  // No pixel data of its own: the picture lives in the buffer's texture.
  int get_data_width() override;
  int get_data_height() override;
  int get_data_pitch() override;
  int get_data_bpp() override;
  void* get_data() override;
  // Binds the pooled buffer's texture, when there is one.
  void bind_texture(DeviceInterfaceC* device, int flags) override;

  // The Scene file rendered; not owned.
  void set_source_file(FileHandleC* source) { m_source = source; }
  FileHandleC* get_source_file() const { return m_source; }
  void set_name(const char* name) { m_name = name != nullptr ? name : ""; }
  int get_buffer_index() const { return m_buffer_index; }
  // The nested scene of the source, or null.
  SceneC* get_nested_scene() const;

  // Pool management, shared by all importers.
  static void register_importer(SceneToImageImportC* importer);
  static void unregister_importer(SceneToImageImportC* importer);
  // Rebuilds the pool when it is marked invalid: one buffer per wanted size (each side at
  // most the largest texture's and MAX_BUFFER_SIDE), kept where it already exists. New ones
  // are made in the order of the wanted list while the document's memory has room for them;
  // one without room is not initialised, and a debug line says so the first time.
  static void rebuild_buffers(DeviceContextC* device_context);
  static const std::vector<SceneToImageImportC*>& get_importer_list();
  static const std::vector<PoolEntry>& get_buffer_pool();
  static bool is_pool_valid();

  // The smallest power of two not below a (0 for 0 and below; at most 2^30).
  static int next_power_of_two(int a);
  // 0 for 0 and below; otherwise, with b = next_power_of_two(a), b / 2 when
  // a - b / 2 < (b - a) / 2 and else b (640 -> 512, 480 -> 512, 800 -> 1024).
  static int nearest_power_of_two(int a);
  // The buffer side for a scene side: clamped to 0..largest (largest itself a power of
  // two), then the nearest power of two.
  static int buffer_size_for(int scene_size, int largest);

 private:
  FileHandleC* m_source = nullptr;
  std::string m_name;
  int m_buffer_index = -1;
  // Set while the importer renders, so a nested scene that shows this image again draws
  // nothing for the repeat.
  bool m_rendering = false;
};
