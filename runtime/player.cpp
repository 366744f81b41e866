#include "runtime/player.h"

#include <climits>
#include <cstdio>
#include <new>
#include <string_view>

#include "platform/system/clock.h"
#include "platform/system/debug_sink.h"
#include "platform/gtk/message_box.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_events.h"
#include "runtime/box2.h"
#include "runtime/chunk_reader.h"
#include "runtime/class_desc.h"
#include "runtime/device_context.h"
#include "runtime/document_chunks.h"
#include "runtime/file_handle.h"
#include "runtime/file_list.h"
#include "runtime/frame_budget.h"
#include "runtime/graphics_device.h"
#include "runtime/importable.h"
#include "runtime/layer_walk.h"
#include "runtime/mem_chunk_reader.h"
#include "runtime/opengl_device.h"
#include "runtime/scene.h"
#include "runtime/scene_effect_desc.h"
#include "runtime/scene_import_desc.h"
#include "runtime/scene_to_image_import_desc.h"
#include "runtime/sound_calls.h"
#include "runtime/sound_error_text.h"
#include "runtime/time_context.h"
#include "runtime/viewport.h"

namespace {

// Newer layouts than these are passed over unread.
constexpr uint32_t NEWEST_CHUNK_VERSION = 0x10001;
// A file entry of this version has no flags and no folder.
constexpr uint32_t PLAIN_FILE_ENTRY_VERSION = 0x10000;
// Class names, folder names, the music name and device names of the top level.
constexpr uint32_t TOP_LEVEL_STRING_SIZE = 2048;

// Every device window the player opens gets this control id.
constexpr int DEVICE_CONTROL_ID = 123;
// Colour, depth and stencil (and the bit above them, which the devices ignore).
constexpr int CLEAR_ALL = 15;

// Music: output type, mixing rate and channel count of the sound library, stream modes.
constexpr int SOUND_OUTPUT_TYPE = 2;
constexpr int SOUND_MIX_RATE = 44100;
constexpr int SOUND_CHANNELS = 32;
constexpr int STREAM_MODE_MEMORY = 0x802B;
constexpr int STREAM_MODE_FILE = 0x2B;
constexpr int STREAM_MODE_BARE_FILE = 0x2002B;
constexpr int FREE_CHANNEL = -1;
constexpr int PAN_LEFT = -1;
// A stream whose position stands still this long has played out (its position stays at
// its length). Far longer than the library's update step or its start-up delay, short
// enough that the last frame of the music is not held for long.
constexpr uint32_t MUSIC_END_STILLNESS_MS = 500;

// Process-wide, as the sound library and the module are one for the whole process.
void* g_module_instance = nullptr;
bool g_sound_initialized = false;
void* g_stream = nullptr;
int g_stream_channel = -1;

// Name and extension of a stored path: documents carry Windows paths ("C:\demo\music.mp3").
std::string bare_file_name(const std::string& path) {
  std::string_view text = path;
  const size_t separator = text.find_last_of("\\/");
  if (separator != std::string_view::npos) return std::string(text.substr(separator + 1));
  if (text.size() >= 2 && text[1] == ':' &&
      ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'))) {
    return std::string(text.substr(2));
  }
  return path;
}

void show_load_error(const char* text) {
  platform::message_box("Load Error", text, platform::MessageBoxIcon::error);
}

std::string missing_class_text(const char* prefix, const char* name, const ClassIdC& class_id) {
  char id_text[32];
  std::snprintf(id_text, sizeof id_text, " (0x%08x, 0x%08x)", class_id.get_id_a(),
                class_id.get_id_b());
  return std::string(prefix) + name + id_text + " cannot be created. Propably missing DLL.";
}

// Families are numbered with their kind in the top byte: importers 0x02xxxxxx (plain,
// image, image map), device interfaces 0x03xxxxxx (devices and what they hand out).
constexpr uint32_t FAMILY_KIND_MASK = 0xFF000000;
constexpr uint32_t FAMILY_KIND_IMPORT = 0x02000000;
constexpr uint32_t FAMILY_KIND_DEVICE = 0x03000000;
// The importers of CgFX effect files, which the CgFX render state finds in the file list.
constexpr uint32_t FAMILY_CGFX_EFFECT_FILE = 0x10ABC000;

// Whether objects of the family may stand in a file entry (as an importable) or in a device
// chunk (as a device interface); what is created is cast to that base, so nothing else may.
bool is_stored_family(const SuperClassIdC& family, bool device) {
  const uint32_t id = family.get_id();
  if (device) return (id & FAMILY_KIND_MASK) == FAMILY_KIND_DEVICE;
  return (id & FAMILY_KIND_MASK) == FAMILY_KIND_IMPORT || id == FAMILY_CGFX_EFFECT_FILE;
}

}  // namespace

PlayerC::PlayerC() = default;

PlayerC::~PlayerC() {
  release_document();
  delete m_device_context;
  m_device_context = nullptr;
  delete m_time_context;
  m_time_context = nullptr;
  // m_registry goes last, as a member: the objects above may come from its modules.
}

bool PlayerC::init(void* module_instance, bool fullscreen) {
  g_module_instance = module_instance;
  m_fullscreen = fullscreen;
  if (m_device_context == nullptr) m_device_context = new DeviceContextC();
  // The built-in scene classes, in this order: the Scene importer, the Scene to Image
  // importer, the Scene Effect.
  m_registry.register_class(get_scene_import_desc());
  m_registry.register_class(get_scene_to_image_import_desc());
  m_registry.register_class(get_scene_effect_desc());
  return true;
}

void PlayerC::load_plugins(const char* folder) { m_registry.load_plugin_folder(folder); }

void PlayerC::register_class(PluginClass::ClassDescC* desc) { m_registry.register_class(desc); }

void PlayerC::set_size(int width, int height) {
  m_fullscreen_width = width;
  m_fullscreen_height = height;
}

void PlayerC::set_music_data(const void* data, std::size_t size) {
  m_music_data = data;
  m_music_size = size;
}

void PlayerC::set_progress_callback(ProgressCallback callback) { m_progress_callback = callback; }

void PlayerC::set_frame_hook(FrameHook hook, void* user) {
  m_frame_hook = hook;
  m_frame_hook_user = user;
}

void PlayerC::release_document() {
  release_object(m_scene);
  m_scene = nullptr;
  release_object(m_file_list);
  m_file_list = nullptr;
  m_document_link.set_scene(nullptr);
  m_document_link.set_file_list(nullptr);
}

// ---------------------------------------------------------------------------------------
// Loading

int PlayerC::load_document(const char* path) {
  release_document();
  m_scene = new SceneC();
  m_file_list = new FileListC();
  ChunkReaderC reader(&m_registry);
  const int status = reader.open(path, DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH);
  if (status != IO_OK) {
    show_load_error(status == IO_WRONG_FORMAT ? "File is in wrong format."
                                              : "Cannot open file for input.");
    return status;
  }
  return finish_load(reader);
}

int PlayerC::load_document_from_memory(const void* block, std::size_t size) {
  release_document();
  if (block == nullptr || size == 0) return IO_NOT_OPEN;
  m_scene = new SceneC();
  m_file_list = new FileListC();
  MemChunkReaderC reader(&m_registry);
  const int status = reader.open_memory(block, size, DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH);
  if (status != IO_OK) {
    show_load_error(status == IO_WRONG_FORMAT ? "File is in wrong format."
                                              : "Cannot open file for input.");
    return status;
  }
  return finish_load(reader);
}

int PlayerC::finish_load(ChunkReaderC& reader) {
  int status;
  try {
    status = read_document(reader);
  } catch (const std::bad_alloc&) {
    // Memory that runs out while the document is read ends the load, not the process.
    reader.add_error("Load Doc: Out of memory.");
    status = IO_READ_ERROR;
  }
  if (status == IO_OK || status == IO_END) return IO_OK;
  std::string text = "Loading file failed.\n\n";
  if (reader.get_error_count() > 0) {
    text += "Following error occured:\n";
    for (int i = 0; i < reader.get_error_count(); ++i) {
      text += reader.get_error_text(i);
      text += "\n";
    }
  }
  show_load_error(text.c_str());
  return status;
}

void PlayerC::report_progress(ChunkReaderC& reader) {
  if (m_progress_callback == nullptr) return;
  const int64_t size = reader.get_data_size();
  const float fraction =
      size > 0 ? static_cast<float>(reader.tell()) / static_cast<float>(size) : 0.0f;
  m_progress_callback(fraction);
}

CoreObjectC* PlayerC::create_stored_object(const ClassIdC& class_id, bool device) {
  PluginClass::ClassDescC* desc = m_registry.find_class(class_id);
  // The stored chunk says what the object must be; an effect or an importer read as a device
  // (or the other way round) would be called through the wrong table. The family decides,
  // as it does for the effects of a layer: the class type is only the editor's grouping.
  if (desc == nullptr || !is_stored_family(desc->get_super_class_id(), device)) return nullptr;
  return m_registry.create_object(class_id);
}

int PlayerC::read_document(ChunkReaderC& reader) {
  // Callable on its own with an opened reader, so it makes what a load would have made.
  if (m_scene == nullptr) m_scene = new SceneC();
  if (m_file_list == nullptr) m_file_list = new FileListC();
  if (m_device_context == nullptr) m_device_context = new DeviceContextC();

  if (m_progress_callback != nullptr) m_progress_callback(0.0f);
  // One slot per file entry read, folders included: stored file references are indices
  // into this sequence.
  std::vector<FileHandleC*> handles;
  int status;
  while ((status = reader.open_chunk()) == IO_OK) {
    int chunk_status = IO_OK;
    if (reader.get_chunk_version() <= NEWEST_CHUNK_VERSION) {
      switch (reader.get_chunk_id()) {
        case CHUNK_FILE_ENTRY:
          chunk_status = read_file_entry(reader, handles);
          break;
        case CHUNK_SCENE:
          chunk_status = m_scene->load(&reader);
          break;
        case CHUNK_MUSIC_NAME: {
          char name[TOP_LEVEL_STRING_SIZE] = {};
          chunk_status = reader.read_string(name, sizeof name);
          if (chunk_status == IO_OK) m_music_file_name = name;
          break;
        }
        case CHUNK_DEVICE:
          chunk_status = read_device(reader);
          break;
        default:
          break;
      }
    }
    reader.close_chunk();
    report_progress(reader);
    if (chunk_status != IO_OK && chunk_status != IO_END) return chunk_status;
  }
  if (status != IO_END) return status;

  for (int i = 0; i < reader.get_pointer_patch_count(); ++i) {
    const int32_t index = reader.get_pointer_patch_index(i);
    if (index < 0 || static_cast<size_t>(index) >= handles.size() || handles[index] == nullptr) {
      reader.add_error("Load Doc: FileHandle patching failed.");
      continue;
    }
    *static_cast<FileHandleC**>(reader.get_pointer_patch_address(i)) = handles[index];
  }

  if (m_device_context->get_device_by_super_class(SUPERCLASS_GRAPHICS_DEVICE) != nullptr) {
    return IO_OK;
  }
  show_load_error("No default device driver.");
  CoreObjectC* device = create_stored_object(CLASS_OPENGL_DEVICE, true);
  if (device == nullptr) {
    reader.add_error("Load Doc: Could not initialise graphics device.");
    return IO_NOT_OPEN;
  }
  m_device_context->add_device(static_cast<DeviceInterfaceC*>(device));
  return IO_OK;
}

int PlayerC::read_file_entry(ChunkReaderC& reader, std::vector<FileHandleC*>& handles) {
  int32_t folder_index = -1;
  int status = IO_OK;
  if (reader.get_chunk_version() != PLAIN_FILE_ENTRY_VERSION) {
    uint32_t flags = 0;
    status = reader.read_u32(flags);
    if (status == IO_OK) status = reader.read_i32(folder_index);
    if (status == IO_OK && (flags & FILE_ENTRY_FOLDER) != 0) {
      char name[TOP_LEVEL_STRING_SIZE] = {};
      status = reader.read_string(name, sizeof name);
      if (status != IO_OK) return status;
      FileHandleC* folder = m_file_list->add_folder(name, 0);
      folder->set_folder_index(folder_index);
      handles.push_back(folder);
      return IO_OK;
    }
  }
  uint32_t id_a = 0;
  uint32_t id_b = 0;
  char class_name[TOP_LEVEL_STRING_SIZE] = {};
  if (status == IO_OK) status = reader.read_u32(id_a);
  if (status == IO_OK) status = reader.read_u32(id_b);
  if (status == IO_OK) status = reader.read_string(class_name, sizeof class_name);
  if (status != IO_OK) return status;

  const ClassIdC class_id(id_a, id_b);
  CoreObjectC* object = create_stored_object(class_id, false);
  if (object == nullptr) {
    reader.add_error(missing_class_text("- Load File: Importable ", class_name, class_id).c_str());
    handles.push_back(nullptr);
    return IO_READ_ERROR;
  }
  auto* importable = static_cast<ImportableC*>(object);
  // Listed before its load, so that the document owns it whatever ends the load.
  FileHandleC* handle = m_file_list->add_file(importable, 0);
  handle->set_folder_index(folder_index);
  handles.push_back(handle);
  return importable->load(&reader);
}

int PlayerC::read_device(ChunkReaderC& reader) {
  uint32_t id_a = 0;
  uint32_t id_b = 0;
  char name[TOP_LEVEL_STRING_SIZE] = {};
  int status = reader.read_u32(id_a);
  if (status == IO_OK) status = reader.read_u32(id_b);
  if (status == IO_OK) status = reader.read_string(name, sizeof name);
  if (status != IO_OK) return status;

  const ClassIdC class_id(id_a, id_b);
  CoreObjectC* object = create_stored_object(class_id, true);
  if (object == nullptr) {
    reader.add_error(
        missing_class_text("- Device driver: Device driver ", name, class_id).c_str());
    return IO_READ_ERROR;
  }
  auto* device = static_cast<DeviceInterfaceC*>(object);
  status = device->load(&reader);
  m_device_context->add_device(device);
  return status;
}

// ---------------------------------------------------------------------------------------
// Playback

void PlayerC::initialize_document(int reason) {
  if (m_scene == nullptr) return;
  TimeContextC time_context(m_scene->get_tempo(), m_scene->get_beat_division(),
                            m_scene->get_timing_word());
  m_scene->initialize_effects(reason, m_device_context, &time_context);
  if (m_file_list == nullptr) return;
  for (int i = 0; i < m_file_list->get_file_count(); ++i) {
    FileHandleC* handle = m_file_list->get_file(i);
    ImportableC* importable = handle != nullptr ? handle->get_importable() : nullptr;
    if (importable != nullptr) importable->initialize(reason, m_device_context, &time_context);
  }
}

int PlayerC::run() {
  if (m_scene == nullptr || m_file_list == nullptr) return -1;
  if (m_device_context == nullptr) m_device_context = new DeviceContextC();

  delete m_time_context;
  m_time_context = new TimeContextC(m_scene->get_tempo(), m_scene->get_beat_division(),
                                    m_scene->get_timing_word());
  m_document_link.set_scene(m_scene);
  m_document_link.set_file_list(m_file_list);
  m_document_link.set_device_context(m_device_context);

  // Without music the show plays all the same.
  init_music();

  const int width = m_scene->get_width();
  const int height = m_scene->get_height();
  const int bits_per_pixel = platform::desktop_bits_per_pixel();
  for (int i = 0; i < m_device_context->get_device_count(); ++i) {
    DeviceInterfaceC* device = m_device_context->get_device_at(i);
    if (device == nullptr || device->get_super_class_id() != SUPERCLASS_GRAPHICS_DEVICE) continue;
    auto* graphics = static_cast<GraphicsDeviceC*>(device);
    const Box2C box(Vector2C(0.0f, 0.0f),
                    Vector2C(static_cast<float>(width), static_cast<float>(height)));
    if (auto* viewport = static_cast<ViewportC*>(graphics->query_interface(SUPERCLASS_VIEWPORT))) {
      viewport->set_layout(box);
      viewport->set_frame(box);
    }
    if (m_fullscreen) {
      if (m_fullscreen_width == 0 || m_fullscreen_height == 0) {
        m_fullscreen_width = width;
        m_fullscreen_height = height;
      }
      if (!graphics->create_window(g_module_instance, nullptr, DEVICE_CONTROL_ID,
                                   GraphicsDeviceC::MODE_FULLSCREEN, m_fullscreen_width,
                                   m_fullscreen_height, bits_per_pixel, &m_document_link)) {
        platform::message_box("Error", "Could not initialise graphics device (init fullscreen).",
                              platform::MessageBoxIcon::none);
        close_music();
        return -1;
      }
    } else if (!graphics->create_window(g_module_instance, nullptr, DEVICE_CONTROL_ID,
                                        GraphicsDeviceC::MODE_FRAMED, width, height,
                                        bits_per_pixel, &m_document_link)) {
      platform::message_box("Error", "Could not initialise graphics device (init windowed).",
                            platform::MessageBoxIcon::none);
      close_music();
      return -1;
    }
  }

  initialize_document(1);

  auto* device = static_cast<GraphicsDeviceC*>(
      m_device_context->get_device_by_super_class(SUPERCLASS_GRAPHICS_DEVICE));
  if (device == nullptr) {
    close_music();
    return -1;
  }

  start_clock();
  const int32_t length = m_scene->get_length();
  const double ticks_per_second = m_time_context->get_ticks_per_second();
  platform::WindowMessage message;
  uint32_t last_dispatched = platform::WM_NULL;
  for (;;) {
    if (platform::peek_message(message, device->get_window())) {
      platform::dispatch_message(message);
      last_dispatched = message.message;
    } else {
      const int32_t tick = ticks_from_milliseconds(get_clock(), ticks_per_second);
      if (tick >= length) break;
      draw_frame(*device, tick, *m_time_context);
    }
    if (last_dispatched == OpenGLDeviceC::WM_DEVICE_QUIT) break;
  }

  stop_music();
  release_playback();
  close_music();
  return 0;
}

void PlayerC::draw_frame(GraphicsDeviceC& device, int32_t tick, TimeContextC& time_context) {
  if (m_scene == nullptr) return;
  // Every layer of the frame, and every scene nested in one, draws within this frame's limits.
  const FrameBudgetC::FrameC frame;
  time_context.set_host_value(1);
  device.activate();
  device.begin_frame();
  device.clear(CLEAR_ALL, *m_scene->get_colour(), 1.0f, 0);
  device.begin_effects();
  draw_layers(m_scene, tick, m_device_context, &time_context);
  device.end_effects();
  device.end_frame();
  if (m_frame_hook != nullptr) m_frame_hook(m_frame_hook_user, device, tick);
  device.flush();
}

void PlayerC::release_playback() {
  release_document();
  delete m_device_context;
  m_device_context = nullptr;
  m_document_link.set_device_context(nullptr);
  delete m_time_context;
  m_time_context = nullptr;
}

// ---------------------------------------------------------------------------------------
// Music and clock

bool PlayerC::init_music() {
  const SoundCallsC* sound = get_sound_calls();
  if (sound == nullptr) return false;
  sound->set_output(SOUND_OUTPUT_TYPE);
  if (!sound->init(SOUND_MIX_RATE, SOUND_CHANNELS, 0)) {
    platform::message_box("FMOD Error", fmod_error_text(sound->get_error()),
                          platform::MessageBoxIcon::error);
    return false;
  }
  g_sound_initialized = true;
  if (m_music_data != nullptr) {
    platform::debug_output("load music data from memory\n");
    // The library takes the length as an int; a larger block cannot be handed over.
    if (m_music_size <= static_cast<std::size_t>(INT_MAX)) {
      g_stream = sound->stream_open(static_cast<const char*>(m_music_data), STREAM_MODE_MEMORY,
                                    static_cast<int>(m_music_size));
    }
  } else {
    if (m_music_file_name.empty()) return true;
    if (g_stream != nullptr) {
      sound->stream_close(g_stream);
      g_stream = nullptr;
    }
    g_stream = sound->stream_open(m_music_file_name.c_str(), STREAM_MODE_FILE, 0);
    if (g_stream == nullptr) {
      const std::string bare = bare_file_name(m_music_file_name);
      g_stream = sound->stream_open(bare.c_str(), STREAM_MODE_BARE_FILE, 0);
    }
  }
  return g_stream != nullptr;
}

void PlayerC::start_clock() {
  const SoundCallsC* sound = get_sound_calls();
  if (sound != nullptr && g_sound_initialized && g_stream != nullptr) {
    sound->stream_set_time(g_stream, 0);
    g_stream_channel = sound->stream_play(FREE_CHANNEL, g_stream);
    sound->set_pan(g_stream_channel, PAN_LEFT);
    m_music_position = 0;
    m_music_position_since = platform::counter_milliseconds();
    m_music_ended = false;
    return;
  }
  m_ticks_per_second = m_scene != nullptr ? TimeContextC(m_scene->get_tempo(),
                                                         m_scene->get_beat_division(),
                                                         m_scene->get_timing_word())
                                                .get_ticks_per_second()
                                          : 0.0;
  m_start_time = platform::counter_milliseconds();
}

int32_t PlayerC::get_clock() {
  const SoundCallsC* sound = get_sound_calls();
  if (sound != nullptr && g_sound_initialized && g_stream != nullptr) {
    const int32_t position = sound->stream_get_time(g_stream);
    const uint32_t now = platform::counter_milliseconds();
    if (!m_music_ended && position > m_music_position) {
      m_music_position = position;
      m_music_position_since = now;
      return position;
    }
    // Unsigned, so the difference stays right when the 32-bit counter wraps.
    const uint32_t still = now - m_music_position_since;
    // A position that stands still or goes back (a library that rewinds a finished stream)
    // means the music is over; from then on the counter carries the clock, starting where
    // the stream stood still, so the frames go on without a jump.
    if (!m_music_ended && (position < m_music_position || still >= MUSIC_END_STILLNESS_MS)) {
      m_music_ended = true;
    }
    if (!m_music_ended) return position;
    const uint32_t beyond = still > MUSIC_END_STILLNESS_MS ? still - MUSIC_END_STILLNESS_MS : 0;
    return static_cast<int32_t>(static_cast<uint32_t>(m_music_position) + beyond);
  }
  // Unsigned, so the difference stays right when the 32-bit counter wraps; the result is
  // the low 32 bits as a signed value.
  return static_cast<int32_t>(platform::counter_milliseconds() - m_start_time);
}

void PlayerC::stop_music() {
  const SoundCallsC* sound = get_sound_calls();
  if (sound != nullptr && g_stream != nullptr) sound->stream_stop(g_stream);
}

void PlayerC::close_music() {
  const SoundCallsC* sound = get_sound_calls();
  if (sound == nullptr || !g_sound_initialized) return;
  if (g_stream != nullptr) sound->stream_close(g_stream);
  g_stream = nullptr;
  g_stream_channel = -1;
  sound->close();
  g_sound_initialized = false;
}
