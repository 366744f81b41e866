/*
 * Renders a nested scene, reached through a referenced Scene importer, into an offscreen graphics
 * buffer that is bound as a texture. The buffers sit in a process-wide pool shared by all
 * registered importers. Changes that can alter the wanted sizes clear g_pool_valid; the next
 * rebuild_buffers then groups importers by power-of-two buffer size, keeps old buffers of sizes
 * still wanted and creates the rest within the document's memory. eval_state rebuilds if needed
 * and draws the layers into its pool buffer under the frame budget; bind_texture hands that buffer
 * to the device. Undo copies neither register nor unregister.
 */
#include "runtime/scene_to_image_import.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/system/debug_sink.h"
#include "runtime/box2.h"
#include "runtime/chunk_reader.h"
#include "runtime/chunk_table.h"
#include "runtime/chunk_writer.h"
#include "runtime/device_context.h"
#include "runtime/file_handle.h"
#include "runtime/fill_run.h"
#include "runtime/fill_weigher.h"
#include "runtime/frame_budget.h"
#include "runtime/graphics_buffer.h"
#include "runtime/graphics_device.h"
#include "runtime/layer_walk.h"
#include "runtime/nested_scene_frame.h"
#include "runtime/scene.h"
#include "runtime/scene_import.h"
#include "runtime/viewport.h"

namespace {

constexpr uint32_t CHUNK_SETTINGS = 0x1000;
// Longest name save writes; load's buffer holds this many characters plus the terminator.
constexpr uint32_t NAME_LIMIT = 255;
// 2^30, the largest power of two an int holds; the power-of-two helpers stop here so doubling
// cannot overflow.
constexpr int LARGEST_POWER_OF_TWO = 1 << 30;
// The buffer side assumed when no GL context can tell its largest texture.
constexpr int FALLBACK_TEXTURE_SIZE = 2048;

// Shared by every Scene to Image importer, as callers expect of get_info().
char g_info[256];

// The pool is process-wide: built empty before main, emptied when the last importer goes.
std::vector<SceneToImageImportC*> g_importers;
std::vector<SceneToImageImportC::PoolEntry> g_pool;
bool g_pool_valid = false;
bool g_said_no_room = false;

void release_buffer(GraphicsBufferC* buffer) {
  if (buffer != nullptr) buffer->release();
}

// The largest texture side of the current context (a power of two); the fallback without a
// context, which leaves the queried value as it was.
int largest_texture_size() {
  GLint size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  if (size <= 0) return FALLBACK_TEXTURE_SIZE;
  // Doubles while the next doubling stays within size, giving the largest power of two not above
  // it: 3000 yields 2048, 4096 yields 4096.
  int power = 1;
  while (power <= size / 2 && power < LARGEST_POWER_OF_TWO) power *= 2;
  return power;
}

GraphicsDeviceC* graphics_device_of(DeviceContextC* device_context) {
  if (device_context == nullptr) return nullptr;
  return static_cast<GraphicsDeviceC*>(
      device_context->get_device_by_super_class(SUPERCLASS_GRAPHICS_DEVICE));
}

}  // namespace

// Only constructed importers join the pool; undo copies stay out, and the destructor unregisters
// only what was registered.
SceneToImageImportC::SceneToImageImportC() { register_importer(this); }

SceneToImageImportC::SceneToImageImportC(SceneToImageImportC* source) : ImageImportableC(source) {}

SceneToImageImportC::~SceneToImageImportC() {
  if (!is_undo_copy()) unregister_importer(this);
}

CoreObjectC* SceneToImageImportC::create() { return new SceneToImageImportC(); }

EditableC* SceneToImageImportC::create_undo_copy() { return new SceneToImageImportC(this); }

void SceneToImageImportC::copy(EditableC* other) {
  auto* importer = static_cast<SceneToImageImportC*>(other);
  // The buffer index is copied too, so a restored importer points at the same pool entry until the
  // next rebuild reassigns it.
  m_source = importer->m_source;
  m_name = importer->m_name;
  m_buffer_index = importer->m_buffer_index;
}

void SceneToImageImportC::restore(EditableC* other) { copy(other); }

int SceneToImageImportC::save(ChunkWriterC* writer) {
  writer->begin_chunk(CHUNK_SETTINGS, 1);
  writer->write_string(m_name.substr(0, NAME_LIMIT).c_str());
  // The source is stored as its host value, -1 for none.
  writer->write_i32(m_source != nullptr ? m_source->get_host_value() : -1);
  return writer->end_chunk();
}

int SceneToImageImportC::load(ChunkReaderC* reader) {
  static constexpr ChunkReadC<SceneToImageImportC> CHUNKS[] = {
      {CHUNK_SETTINGS, 1,
       [](SceneToImageImportC& importer, ChunkReaderC* reader) {
         // Zero-filled and sized NAME_LIMIT + 1, matching save's truncation to NAME_LIMIT
         // characters.
         char name[NAME_LIMIT + 1] = {};
         int32_t index = -1;
         int result = reader->read_string(name, sizeof(name));
         if (result == IO_OK) result = reader->read_i32(index);
         // Fields change only after both reads succeed, so a short chunk leaves the importer as it
         // was.
         if (result == IO_OK) {
           importer.m_name = name;
           importer.m_source = nullptr;
           // m_source stays null until the reader resolves the patch, so get_nested_scene answers
           // null meanwhile.
           if (index != -1) reader->add_pointer_patch(&importer.m_source, index);
         }
         return result;
       }},
  };
  return load_chunk_table(reader, *this, CHUNKS);
}

void SceneToImageImportC::set_flag_byte(uint8_t flag) {
  ImageImportableC::set_flag_byte(flag);
  // rebuild_buffers skips importers whose flag byte is 0, so any change of it can change the
  // wanted buffers.
  g_pool_valid = false;
}

const char* SceneToImageImportC::get_file_name() { return m_name.c_str(); }

bool SceneToImageImportC::load_file(const char*, ImportInterfaceC*) { return false; }

bool SceneToImageImportC::create_file(int) {
  m_name = "Scene to Image";
  return true;
}

bool SceneToImageImportC::edit_properties(DeviceContextC*, TimeContextC*, ImportInterfaceC*) {
  return true;
}

bool SceneToImageImportC::has_properties() { return true; }

int SceneToImageImportC::initialize(int reason, DeviceContextC* device_context, TimeContextC*) {
  // Only reason 1 rebuilds, and the rebuild returns at once while the pool is valid.
  if (reason == 1) rebuild_buffers(device_context);
  return 0;
}

// One reference, the source file, when it is set.
int SceneToImageImportC::get_reference_file_count() { return m_source != nullptr ? 1 : 0; }

FileHandleC* SceneToImageImportC::get_reference_file(int index) {
  return index == 0 ? m_source : nullptr;
}

SuperClassIdC SceneToImageImportC::get_super_class_id() { return SUPERCLASS_IMAGE_IMPORT; }

ClassIdC SceneToImageImportC::get_class_id() { return CLASS_SCENE_TO_IMAGE_IMPORT; }

const char* SceneToImageImportC::get_class_name() { return "Scene to Image"; }

const char* SceneToImageImportC::get_info() {
  // Without a scene the shared text is left as the last call wrote it.
  if (SceneC* scene = get_nested_scene()) {
    std::snprintf(g_info, sizeof(g_info), "%d x %d", scene->get_width(), scene->get_height());
  }
  return g_info;
}

SceneC* SceneToImageImportC::get_nested_scene() const {
  // Null when there is no source or its importable is not a Scene importer.
  return m_source != nullptr ? SceneImportC::scene_of(m_source->get_importable()) : nullptr;
}

void SceneToImageImportC::eval_state(int time, DeviceContextC* device_context,
                                     TimeContextC* time_context) {
  // A nested scene that shows this image again (directly or through other importers)
  // renders nothing for the repeat: the buffer is being drawn into already.
  NestedSceneFrameC pass(m_rendering);
  if (!pass.entered()) return;

  // Rebuilding first keeps m_buffer_index in step with g_pool before it is checked.
  rebuild_buffers(device_context);
  SceneC* scene = get_nested_scene();
  if (scene == nullptr || m_buffer_index < 0 ||
      m_buffer_index >= static_cast<int>(g_pool.size())) {
    return;
  }
  const PoolEntry& entry = g_pool[m_buffer_index];
  GraphicsBufferC* buffer = entry.buffer;
  if (buffer == nullptr) return;
  GraphicsDeviceC* device = graphics_device_of(device_context);
  if (device == nullptr) return;
  // The pass clears the whole buffer and copies it into the texture, whatever the nested
  // layers draw: both are taken before anything is drawn, so that the layers cannot use up
  // the copy, and a pass that does not fit leaves the buffer as it was.
  const int64_t fill = FillWeigherC::plain_fill(
      static_cast<double>(entry.width) * static_cast<double>(entry.height),
      FillWeigherC::QUAD_WEIGHT);
  if (!FillRunC::fits_alone(2 * fill)) return;

  // From here on, every path puts the previous render target back.
  GraphicsBufferC* previous = device->set_render_target(buffer);
  auto* viewport = static_cast<ViewportC*>(device->query_interface(SUPERCLASS_VIEWPORT));
  // This exit gives back the whole 2 x fill taken for the clear and the copy.
  if (buffer->get_status() == 1 || viewport == nullptr) {
    device->set_render_target(previous);
    FrameBudgetC::give_back(FrameBudgetC::PRIMITIVES, 2 * fill);
    return;
  }

  const Box2C saved_frame = viewport->get_frame();
  const Box2C saved_layout = viewport->get_layout();
  device->begin_frame();
  const Box2C nested_rect(Vector2C(0, 0), Vector2C(static_cast<float>(scene->get_width()),
                                                   static_cast<float>(scene->get_height())));
  // Frame and layout both become the scene rectangle, so nested layers draw in the scene's own
  // pixel coordinates.
  viewport->set_frame(nested_rect);
  viewport->set_layout(nested_rect);
  // The device weighs its clear itself.
  FrameBudgetC::give_back(FrameBudgetC::PRIMITIVES, fill);
  device->clear(15, *scene->get_colour(), 1.0f, 0);
  device->begin_effects();

  // The outer time is passed on unchanged as the nested scene's time.
  draw_layers(scene, time, device_context, time_context);

  // The viewport is restored before the frame ends and the render target last, so the outer pass
  // resumes with its own frame, layout and target.
  viewport->set_frame(saved_frame);
  viewport->set_layout(saved_layout);
  device->end_effects();
  device->end_frame();
  device->flush();
  device->set_render_target(previous);
}

int SceneToImageImportC::get_duration(TimeContextC*) {
  SceneC* scene = get_nested_scene();
  // 0 without a scene.
  return scene != nullptr ? scene->get_length() : 0;
}

double SceneToImageImportC::get_start_label(TimeContextC*) { return 0.0; }

double SceneToImageImportC::get_end_label(TimeContextC*) {
  SceneC* scene = get_nested_scene();
  if (scene == nullptr) return 0.0;
  const int64_t product = static_cast<int64_t>(scene->get_length()) * scene->get_timing_word();
  // Same truncated (length x timing word) / 256 as the Scene importer, and 0 without a scene.
  return static_cast<double>(product / 256);
}

ClassIdC SceneToImageImportC::get_default_effect() { return ClassIdC(0, 100); }

bool SceneToImageImportC::equals(ImportableC*) { return false; }

// Size in scene pixels, not the buffer's power-of-two size; 0 without a scene.
float SceneToImageImportC::get_width() {
  SceneC* scene = get_nested_scene();
  return scene != nullptr ? static_cast<float>(scene->get_width()) : 0.0f;
}

float SceneToImageImportC::get_height() {
  SceneC* scene = get_nested_scene();
  return scene != nullptr ? static_cast<float>(scene->get_height()) : 0.0f;
}

// No pixel data is kept in memory; the image reaches the device only through bind_texture.
int SceneToImageImportC::get_data_width() { return 0; }

int SceneToImageImportC::get_data_height() { return 0; }

int SceneToImageImportC::get_data_pitch() { return 0; }

int SceneToImageImportC::get_data_bpp() { return 0; }

void* SceneToImageImportC::get_data() { return nullptr; }

void SceneToImageImportC::bind_texture(DeviceInterfaceC* device, int flags) {
  // An unassigned index, or a pool entry without a buffer, binds nothing.
  if (m_buffer_index < 0 || m_buffer_index >= static_cast<int>(g_pool.size())) return;
  if (GraphicsBufferC* buffer = g_pool[m_buffer_index].buffer) buffer->bind_texture(device, flags);
}

void SceneToImageImportC::register_importer(SceneToImageImportC* importer) {
  // Registering twice leaves a single entry; the pool is invalidated either way.
  if (std::find(g_importers.begin(), g_importers.end(), importer) == g_importers.end()) {
    g_importers.push_back(importer);
  }
  g_pool_valid = false;
}

void SceneToImageImportC::unregister_importer(SceneToImageImportC* importer) {
  // While others remain only the sizes are recomputed at the next rebuild; the last importer out
  // releases every pooled buffer.
  std::erase(g_importers, importer);
  if (!g_importers.empty()) {
    g_pool_valid = false;
    return;
  }
  for (PoolEntry& entry : g_pool) release_buffer(entry.buffer);
  g_pool.clear();
}

void SceneToImageImportC::rebuild_buffers(DeviceContextC* device_context) {
  // Only the first call after an invalidation does the work, and it marks the pool valid even when
  // no device turns up below.
  if (g_pool_valid) return;
  g_pool_valid = true;

  // No buffer side is sized from more than the context's largest texture or MAX_BUFFER_SIDE,
  // whichever is smaller.
  const int largest = std::min(largest_texture_size(), MAX_BUFFER_SIDE);
  std::vector<PoolEntry> wanted;
  for (SceneToImageImportC* importer : g_importers) {
    if (importer->get_flag_byte() == 0) continue;
    SceneC* scene = importer->get_nested_scene();
    // Importers without a nested scene get index -1, which eval_state and bind_texture treat as no
    // buffer.
    if (scene == nullptr) {
      importer->m_buffer_index = -1;
      continue;
    }
    // Example with largest 2048: a 640 x 480 scene gives a 512 x 512 buffer, 640 rounding down and
    // 480 rounding up.
    const int width = buffer_size_for(scene->get_width(), largest);
    const int height = buffer_size_for(scene->get_height(), largest);
    // Importers of equal buffer size share one entry; the stored index is that entry's position in
    // wanted, which becomes g_pool.
    auto found = std::find_if(wanted.begin(), wanted.end(), [&](const PoolEntry& entry) {
      return entry.width == width && entry.height == height;
    });
    if (found == wanted.end()) {
      wanted.push_back(PoolEntry{nullptr, width, height, {}});
      found = wanted.end() - 1;
    }
    importer->m_buffer_index = static_cast<int>(found - wanted.begin());
  }

  // An old buffer moves, with its memory reservation, to the first wanted entry of its size still
  // without one; any other old buffer is released. Clearing old_entry.buffer leaves each buffer
  // held by one entry only.
  for (PoolEntry& old_entry : g_pool) {
    auto found = std::find_if(wanted.begin(), wanted.end(), [&](const PoolEntry& entry) {
      return entry.width == old_entry.width && entry.height == old_entry.height;
    });
    if (found != wanted.end() && found->buffer == nullptr) {
      found->buffer = old_entry.buffer;
      found->memory = std::move(old_entry.memory);
    } else {
      release_buffer(old_entry.buffer);
    }
    old_entry.buffer = nullptr;
  }
  g_pool.clear();

  GraphicsDeviceC* device = graphics_device_of(device_context);
  // Without a device the buffers just taken over are released and the pool stays empty, so every
  // stored index fails the range checks.
  if (device == nullptr) {
    for (PoolEntry& entry : wanted) release_buffer(entry.buffer);
    return;
  }
  for (PoolEntry& entry : wanted) {
    if (entry.buffer != nullptr) continue;
    // Pixels plus the fixed per-buffer cost are reserved in the document's memory before the
    // buffer is made; a 512 x 512 entry needs 262144 times BYTES_PER_BUFFER_PIXEL plus
    // BYTES_PER_BUFFER. On failure the entry keeps a null buffer.
    if (!entry.memory.take(int64_t{entry.width} * entry.height * BYTES_PER_BUFFER_PIXEL +
                           BYTES_PER_BUFFER)) {
      // The message appears once per process, since g_said_no_room is never cleared.
      if (!g_said_no_room) {
        g_said_no_room = true;
        platform::debug_printf(
            "Scene to Image: no room in the document's memory for a buffer of %d x %d, the "
            "images using it draw nothing\n",
            entry.width, entry.height);
      }
      continue;
    }
    GraphicsBufferC* buffer = device->create_buffer();
    if (buffer != nullptr &&
        buffer->init(GraphicsBufferC::MODE_TEXTURE, entry.width, entry.height)) {
      entry.buffer = buffer;
      continue;
    }
    // After a failed creation or init both the buffer and the reservation are given back, and the
    // entry stays without a buffer.
    release_buffer(buffer);
    entry.memory.release();
  }
  // Entries without a buffer keep their places, so the indices assigned above stay aligned with
  // the pool.
  g_pool = std::move(wanted);
}

const std::vector<SceneToImageImportC*>& SceneToImageImportC::get_importer_list() {
  return g_importers;
}

const std::vector<SceneToImageImportC::PoolEntry>& SceneToImageImportC::get_buffer_pool() {
  return g_pool;
}

bool SceneToImageImportC::is_pool_valid() { return g_pool_valid; }

// Smallest power of two not below a, so 600 gives 1024; anything above 2^29 answers 2^30 directly
// so the loop cannot overflow, and zero or less gives 0.
int SceneToImageImportC::next_power_of_two(int a) {
  if (a <= 0) return 0;
  if (a > LARGEST_POWER_OF_TWO / 2) return LARGEST_POWER_OF_TWO;
  int power = 1;
  while (power < a) power *= 2;
  return power;
}

int SceneToImageImportC::nearest_power_of_two(int a) {
  if (a <= 0) return 0;
  const int b = next_power_of_two(a);
  // Takes the lower power when a - b/2 is smaller than (b - a)/2 in integer division: 600 with b
  // 1024 compares 88 with 212 and gives 512; 900 compares 388 with 62 and gives 1024; 512 compares
  // 256 with 0 and stays 512.
  return a - b / 2 < (b - a) / 2 ? b / 2 : b;
}

int SceneToImageImportC::buffer_size_for(int scene_size, int largest) {
  // The scene side is clamped into 0..largest first, a negative largest counting as 0, so a scene
  // wider than largest is sized as if exactly largest.
  return nearest_power_of_two(std::clamp(scene_size, 0, std::max(largest, 0)));
}
