#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/class_registry.h"
#include "runtime/document_link.h"

class ChunkReaderC;
class ClassIdC;
class CoreObjectC;
class DeviceContextC;
class FileHandleC;
class FileListC;
class GraphicsDeviceC;
class SceneC;
class TimeContextC;

namespace PluginClass {
class ClassDescC;
}

// Told how far a document load has come: the fraction of the document read, 0 to 1.
using ProgressCallback = void (*)(float fraction);

// The runtime's front: holds the class registry, reads one document into its scene, file
// list and device context, and plays it in the device window in step with the music (or
// the monotonic counter when there is none) until the scene ends or the user quits.
// Owns the document, the device context and the time context; the music block stays the
// caller's. Main thread only.
class PlayerC {
 public:
  PlayerC();
  PlayerC(const PlayerC&) = delete;
  PlayerC& operator=(const PlayerC&) = delete;
  // Releases the document, the device context (with its devices and windows) and the time
  // context, then the registry unloads the plug-in modules.
  virtual ~PlayerC();

  // Keeps the module handle and the fullscreen flag, makes the device context and registers
  // the built-in scene classes. Always true.
  bool init(void* module_instance, bool fullscreen);
  void load_plugins(const char* folder);
  void register_class(PluginClass::ClassDescC* desc);
  // The window size in fullscreen mode; 0 x 0 takes the scene's size.
  void set_size(int width, int height);
  // An MP3 block to play instead of the music file the document names; not owned, it must
  // outlive playback.
  void set_music_data(const void* data, std::size_t size);
  void set_progress_callback(ProgressCallback callback);
  // Called after each frame of playback is drawn and before it is shown, with the device
  // and the frame's tick: the device's back buffer then holds the finished frame. For tools
  // and tests that read frames back; none by default, and the user pointer stays the
  // caller's.
  using FrameHook = void (*)(void* user, GraphicsDeviceC& device, int32_t tick);
  void set_frame_hook(FrameHook hook, void* user);

  // Replace the document by the one read from the file or block; an I/O status (IO_OK when
  // loaded). Failures are shown to the user in a "Load Error" box.
  int load_document(const char* path);
  int load_document_from_memory(const void* block, std::size_t size);
  // The top-level walk over an opened reader: file entries, scene, music name, devices, then
  // the file references are patched and a graphics device is made sure of.
  int read_document(ChunkReaderC& reader);

  // Plays the document once: 0 after playback, -1 when nothing could be played. The
  // document is gone afterwards.
  int run();

  // The music through the installed sound calls. init_music answers whether a stream is
  // open; without a sound-call table there is no music and nothing is shown.
  bool init_music();
  void start_clock();
  // Milliseconds since the clock started: the stream's position, or the counter's. Once the
  // stream has stopped advancing (music shorter than the scene) the counter carries the
  // clock on from the stream's last position, so the show still reaches its end.
  int32_t get_clock();
  void stop_music();
  // Closes the stream and the sound library when they are open (run does so at its end).
  void close_music();

  // Initialises every effect (layers and effects in list order) and then every importable of
  // the file list with the reason code, under a time context made for this walk.
  void initialize_document(int reason);
  // Draws one frame of the scene at the tick on the device: clear to the background, then the
  // visible layers last to first and in each its visible effects last to first.
  void draw_frame(GraphicsDeviceC& device, int32_t tick, TimeContextC& time_context);

  SceneC* get_scene() const { return m_scene; }
  FileListC* get_file_list() const { return m_file_list; }
  DeviceContextC* get_device_context() const { return m_device_context; }
  ClassRegistryC& get_registry() { return m_registry; }
  const std::string& get_music_file_name() const { return m_music_file_name; }
  DocumentLinkC& get_document_link() { return m_document_link; }

 private:
  // Releases the scene and the file list and makes the link forget them.
  void release_document();
  // The walk's result turned into the user's message; IO_END counts as loaded.
  int finish_load(ChunkReaderC& reader);
  int read_file_entry(ChunkReaderC& reader, std::vector<FileHandleC*>& handles);
  int read_device(ChunkReaderC& reader);
  void report_progress(ChunkReaderC& reader);
  // An object of the class from the registry, or null when there is none or its descriptor's
  // family is not one the chunk may store (importers for file entries, device interfaces for
  // device chunks).
  CoreObjectC* create_stored_object(const ClassIdC& class_id, bool device);
  // Releases the document, the device context and the time context after playback.
  void release_playback();

  DeviceContextC* m_device_context = nullptr;
  TimeContextC* m_time_context = nullptr;
  FileListC* m_file_list = nullptr;
  SceneC* m_scene = nullptr;
  ClassRegistryC m_registry;
  bool m_fullscreen = false;
  std::string m_music_file_name;
  DocumentLinkC m_document_link;
  // Counter milliseconds at the start, kept unsigned so the difference wraps cleanly.
  uint32_t m_start_time = 0;
  double m_ticks_per_second = 0.0;
  // The music clock's watch on the stream: the furthest position it reported, the counter
  // milliseconds when it got there, and whether it has ended.
  int32_t m_music_position = 0;
  uint32_t m_music_position_since = 0;
  bool m_music_ended = false;
  const void* m_music_data = nullptr;
  std::size_t m_music_size = 0;
  int m_fullscreen_width = 0;
  int m_fullscreen_height = 0;
  ProgressCallback m_progress_callback = nullptr;
  FrameHook m_frame_hook = nullptr;
  void* m_frame_hook_user = nullptr;
};
