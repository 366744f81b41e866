#pragma once

// Test-only classes and builders for the player tests and benchmark: a probe effect that
// reports every frame it is asked to draw, a graphics device that records the calls made
// on it, a sound-call table whose stream the test controls, and a document builder that
// writes documents with the chunk writer and the classes' own save operations.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/box2.h"
#include "runtime/class_desc.h"
#include "runtime/effect.h"
#include "runtime/graphics_device.h"
#include "runtime/matrix2x3.h"
#include "runtime/mem_chunk_writer.h"
#include "runtime/sound_calls.h"
#include "tests/runtime/composition_fixture.h"

class ImportableC;
class OpenGLViewportC;
class SceneC;

namespace player_test {

inline const ClassIdC PROBE_EFFECT_CLASS(0x7E570010, 0x10);
inline const ClassIdC RECORDING_DEVICE_CLASS(0x7E570011, 0x10);

// One do_frame call seen by a probe.
struct FrameCall {
  int tag;
  int time;
  uint32_t host_value;
};

// Every probe frame of the process, in call order; tests clear it.
extern std::vector<FrameCall> g_frames;
// Reasons the probes were initialised with, tag by tag in call order.
extern std::vector<std::pair<int, int>> g_initialized;

// Draws nothing; records each frame in g_frames and then calls the hook (when set) on the
// main thread, inside the frame, before the buffers are swapped.
class ProbeEffectC : public EffectC {
 public:
  using Hook = std::function<void(ProbeEffectC& effect, int time, DeviceContextC* device_context)>;
  static Hook s_hook;
  // When false, frames are not recorded (the benchmark draws thousands).
  static bool s_record;

  explicit ProbeEffectC(int tag = 0) : m_tag(tag) {}
  explicit ProbeEffectC(ProbeEffectC* source) : EffectC(source), m_tag(source->m_tag) {}

  CoreObjectC* create() override { return new ProbeEffectC(); }
  EditableC* create_undo_copy() override { return new ProbeEffectC(this); }
  void copy(EditableC* other) override;
  void restore(EditableC* other) override;
  // Chunk 0x1000: the base; chunk 0x2000: i32 tag.
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;
  int get_param_group_count() override { return 0; }
  ParamGroupC* get_param_group(int) override { return nullptr; }
  ClassIdC get_class_id() override { return PROBE_EFFECT_CLASS; }
  const char* get_class_name() override { return "Probe Effect"; }
  void set_default_file(int, FileHandleC*) override {}
  ParamC* get_default_param(int) override { return nullptr; }
  bool hit_test(const Vector2C&) override { return false; }
  int initialize(int reason, DeviceContextC*, TimeContextC*) override;
  void do_frame(int time, DeviceContextC* device_context, TimeContextC* time_context) override;
  Box2C get_bbox() override { return Box2C(); }
  Matrix2x3C* get_transform_matrix() override { return &m_matrix; }

  int tag() const { return m_tag; }

 private:
  int m_tag;
  Matrix2x3C m_matrix;
};

// A graphics device without a window that records what is called on it (names, in order)
// and hands out a real OpenGL viewport object (no GL calls are made on it here).
class RecordingDeviceC : public GraphicsDeviceC {
 public:
  struct WindowRequestRecord {
    int control_id;
    int mode;
    int width;
    int height;
    int bits_per_pixel;
    DocumentLinkC* link;
  };
  // Process-wide, as the device itself is released with its player.
  static std::vector<std::string> s_calls;
  static std::vector<WindowRequestRecord> s_windows;
  static ColorC s_clear_color;
  static bool s_fail_window;
  // Called on each flush (the end of a frame), when set.
  static std::function<void()> s_on_flush;
  static Box2C s_layout;
  static Box2C s_frame;

  RecordingDeviceC();
  ~RecordingDeviceC() override;

  CoreObjectC* create() override { return new RecordingDeviceC(); }
  SuperClassIdC get_super_class_id() override { return SUPERCLASS_GRAPHICS_DEVICE; }
  ClassIdC get_class_id() override { return RECORDING_DEVICE_CLASS; }
  const char* get_name() override { return "Recording Device"; }
  DeviceInterfaceC* query_interface(SuperClassIdC super_class) override;
  int save(ChunkWriterC*) override { return IO_OK; }
  int load(ChunkReaderC*) override { return IO_OK; }
  bool create_window(void*, platform::X11Window*, int control_id, int mode, int width, int height,
                     int bits_per_pixel, DocumentLinkC* link) override;
  void destroy() override { s_calls.push_back("destroy"); }
  void flush() override;
  void activate() override { s_calls.push_back("activate"); }
  platform::X11Window* get_window() override { return nullptr; }
  bool show_info_dialog() override { return false; }
  bool set_fullscreen(int, int, int) override { return false; }
  bool set_windowed() override { return false; }
  void clear(int flags, const ColorC& color, float depth, int stencil) override;
  void begin_frame() override { s_calls.push_back("begin_frame"); }
  void end_frame() override { s_calls.push_back("end_frame"); }
  void begin_effects() override { s_calls.push_back("begin_effects"); }
  void end_effects() override { s_calls.push_back("end_effects"); }
  void resize(int, int, int, int) override {}
  GraphicsBufferC* create_buffer() override { return nullptr; }
  GraphicsBufferC* set_render_target(GraphicsBufferC*) override { return nullptr; }

  static void reset();

 private:
  OpenGLViewportC* m_viewport;
};

// Descriptor of one test class.
template <typename T>
using ClassDescOfC = composition_test::TestDescC<T>;

PluginClass::ClassDescC* probe_effect_desc();
PluginClass::ClassDescC* recording_device_desc();

// A layer with keys at from and to relative to its offset (visible for ticks offset + from up
// to offset + to), holding probes whose keys lie likewise at effect_from and effect_to relative
// to effect_offset, one per tag, the first tag first in the layer's list.
struct LayerPlan {
  int from = 0;
  int to = 1 << 30;
  int offset = 0;
  std::vector<int> tags;
  int effect_from = 0;
  int effect_to = 1 << 30;
  int effect_offset = 0;
  bool keys = true;  // false: the layer's time segment has no keys
};

// A scene of the size and length, background colour, 120 beats a minute at beat division 4
// (2048 ticks a second), with the layers in order.
SceneC* make_scene(int width, int height, int length, const ColorC& background,
                   const std::vector<LayerPlan>& layers);

// Writes a document chunk by chunk: the magic first, then what the calls add.
class DocumentBuilder {
 public:
  DocumentBuilder();
  // File entry, version 0x10000: class id, class name, the importable's save.
  DocumentBuilder& file(ImportableC& importable, uint32_t version = 0x10000);
  // File entry, version 0x10001: flags 0, the folder index, then as above.
  DocumentBuilder& file_in_folder(ImportableC& importable, int32_t folder_index);
  // Folder entry, version 0x10001.
  DocumentBuilder& folder(const char* name, int32_t folder_index);
  // A file entry naming a class and nothing else (for classes the registry lacks).
  DocumentBuilder& missing_file(const ClassIdC& class_id, const char* class_name);
  DocumentBuilder& scene(SceneC& scene, uint32_t version = 1);
  DocumentBuilder& music_name(const char* name);
  // Device chunk: class id, name and (when given) the device's save.
  DocumentBuilder& device(const ClassIdC& class_id, const char* name,
                          DeviceInterfaceC* device = nullptr);
  // An empty chunk of any id.
  DocumentBuilder& other(uint32_t id, uint32_t version = 1);
  std::vector<uint8_t> bytes();

 private:
  MemChunkWriterC m_writer;
};

// A sound-call table whose stream position the test sets; every call is logged.
struct FakeSound {
  static std::vector<std::string> s_calls;
  static int s_stream_time;
  // When set, the stream position is what this answers instead of s_stream_time.
  static std::function<int()> s_stream_clock;
  static bool s_init_ok;
  static int s_error;
  // stream_open succeeds only for this name (any name when empty) or for memory blocks.
  static std::string s_openable_name;
  static void reset();
  static const SoundCallsC* table();
};

// Captures stderr around a call.
std::string stderr_of(const std::function<void()>& call);

}  // namespace player_test
