/*
 * Test doubles for the player tests: a probe effect that logs its initialize and do_frame calls
 * into shared vectors, and a recording graphics device that logs its calls into static state.
 * Builders produce scenes and document bytes, a fake sound call table stands in for the sound
 * calls, and a helper captures what a call writes to stderr. All logging lives in statics and
 * globals shared across tests. RecordingDeviceC::reset and FakeSound::reset clear their classes'
 * logs and switches between tests.
 */
#include "player_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "runtime/chunk_depth_guard.h"
#include "runtime/chunk_reader.h"
#include "runtime/importable.h"
#include "runtime/layer.h"
#include "runtime/opengl_viewport.h"
#include "runtime/scene.h"
#include "runtime/time_context.h"
#include "runtime/time_segment.h"

namespace player_test {

// One entry per do_frame while s_record is true: tag, tick, and the time context's host value, or
// 0 when there is no context.
std::vector<FrameCall> g_frames;
// Tag and reason of each initialize call, in call order.
std::vector<std::pair<int, int>> g_initialized;
ProbeEffectC::Hook ProbeEffectC::s_hook;
bool ProbeEffectC::s_record = true;

// The base state is copied first, then the tag, so a copy or restore keeps track of which probe it
// is.
void ProbeEffectC::copy(EditableC* other) {
  EffectC::copy(other);
  m_tag = static_cast<ProbeEffectC*>(other)->m_tag;
}

void ProbeEffectC::restore(EditableC* other) {
  EffectC::restore(other);
  m_tag = static_cast<ProbeEffectC*>(other)->m_tag;
}

// Two version-1 chunks: 0x1000 holds the base effect's data and 0x2000 holds the tag. The status
// of the last end_chunk is the result.
int ProbeEffectC::save(ChunkWriterC* writer) {
  writer->begin_chunk(0x1000, 1);
  EffectC::save(writer);
  writer->end_chunk();
  writer->begin_chunk(0x2000, 1);
  writer->write_i32(m_tag);
  return writer->end_chunk();
}

// Reads child chunks until open_chunk stops returning IO_OK, and returns that final status. A
// chunk of any version other than 1, or with an unknown id, is closed unread. A read result of
// IO_END counts as success, while any other failure is returned at once.
int ProbeEffectC::load(ChunkReaderC* reader) {
  ChunkDepthGuardC guard(reader);
  int status;
  while ((status = reader->open_chunk()) == IO_OK) {
    int result = IO_OK;
    if (reader->get_chunk_version() == 1) {
      if (reader->get_chunk_id() == 0x1000) result = EffectC::load(reader);
      if (reader->get_chunk_id() == 0x2000) {
        int32_t tag = 0;
        result = reader->read_i32(tag);
        m_tag = tag;
      }
    }
    if (result != IO_OK && result != IO_END) return result;
    reader->close_chunk();
  }
  return status;
}

// Returns 1 for every reason.
int ProbeEffectC::initialize(int reason, DeviceContextC*, TimeContextC*) {
  g_initialized.emplace_back(m_tag, reason);
  return 1;
}

// The hook, when set, runs whether or not recording is on. It receives the device context, so a
// test can act inside a frame.
void ProbeEffectC::do_frame(int time, DeviceContextC* device_context, TimeContextC* time_context) {
  if (s_record) {
    g_frames.push_back(FrameCall{m_tag, time, time_context != nullptr ? time_context->get_host_value() : 0u});
  }
  if (s_hook) s_hook(*this, time, device_context);
}

std::vector<std::string> RecordingDeviceC::s_calls;
std::vector<RecordingDeviceC::WindowRequestRecord> RecordingDeviceC::s_windows;
ColorC RecordingDeviceC::s_clear_color;
// When true, create_window still records the request but returns false.
bool RecordingDeviceC::s_fail_window = false;
// Run from flush when set, letting a test act at that point in the player's sequence.
std::function<void()> RecordingDeviceC::s_on_flush;
// Viewport layout and frame as they stood at the last create_window.
Box2C RecordingDeviceC::s_layout;
Box2C RecordingDeviceC::s_frame;

// Owns an OpenGL viewport, the only interface query_interface hands out, and releases it in the
// destructor.
RecordingDeviceC::RecordingDeviceC() : m_viewport(new OpenGLViewportC()) {}

// Logs "released" so a test can see when the player frees the device.
RecordingDeviceC::~RecordingDeviceC() {
  s_calls.push_back("released");
  release_object(m_viewport);
}

DeviceInterfaceC* RecordingDeviceC::query_interface(SuperClassIdC super_class) {
  return super_class == SUPERCLASS_VIEWPORT ? m_viewport : nullptr;
}

bool RecordingDeviceC::create_window(void*, platform::X11Window*, int control_id, int mode,
                                     int width, int height, int bits_per_pixel,
                                     DocumentLinkC* link) {
  s_calls.push_back("create_window");
  s_windows.push_back(WindowRequestRecord{control_id, mode, width, height, bits_per_pixel, link});
  s_layout = m_viewport->get_layout();
  s_frame = m_viewport->get_frame();
  return !s_fail_window;
}

void RecordingDeviceC::flush() {
  s_calls.push_back("flush");
  if (s_on_flush) s_on_flush();
}

void RecordingDeviceC::clear(int flags, const ColorC& color, float depth, int stencil) {
  char text[64];
  // Flags, depth and stencil go into the log line, for example "clear 3 1 0". The colour is kept
  // separately in s_clear_color.
  std::snprintf(text, sizeof text, "clear %d %g %d", flags, depth, stencil);
  s_calls.push_back(text);
  s_clear_color = color;
}

void RecordingDeviceC::reset() {
  s_calls.clear();
  s_windows.clear();
  s_clear_color = ColorC();
  s_fail_window = false;
  s_on_flush = nullptr;
}

// Each descriptor is a function-local static, so every call returns the same pointer.
PluginClass::ClassDescC* probe_effect_desc() {
  static ClassDescOfC<ProbeEffectC> desc(CLASS_TYPE_EFFECT, PROBE_EFFECT_CLASS, SUPERCLASS_EFFECT,
                                         "Probe Effect");
  return &desc;
}

PluginClass::ClassDescC* recording_device_desc() {
  static ClassDescOfC<RecordingDeviceC> desc(CLASS_TYPE_DEVICE_DRIVER, RECORDING_DEVICE_CLASS,
                                             SUPERCLASS_GRAPHICS_DEVICE, "Recording Device");
  return &desc;
}

// Builds a scene with timing 120, 4, 2, 4 and one layer per plan. A layer gets its own segment
// keys only when plan.keys is set, plus one probe per tag, each probe with its own segment keys
// and offset.
SceneC* make_scene(int width, int height, int length, const ColorC& background,
                   const std::vector<LayerPlan>& layers) {
  auto* scene = new SceneC();
  scene->set_size(width, height);
  scene->set_length(length);
  scene->set_timing(120, 4, 2, 4);
  *scene->get_colour() = background;
  for (const LayerPlan& plan : layers) {
    LayerC* layer = LayerC::create(scene);
    TimeSegmentC* segment = layer->get_time_segment();
    // Keys are added at offset 0, so their times stay relative to the offset set after.
    if (plan.keys) {
      segment->add_key(plan.from);
      segment->add_key(plan.to);
    }
    segment->set_offset(plan.offset);
    // add_effect puts each at the front: add the last tag first.
    for (auto it = plan.tags.rbegin(); it != plan.tags.rend(); ++it) {
      auto* effect = new ProbeEffectC(*it);
      TimeSegmentC* effect_segment = effect->get_time_segment();
      effect_segment->add_key(plan.effect_from);
      effect_segment->add_key(plan.effect_to);
      effect_segment->set_offset(plan.effect_offset);
      layer->add_effect(effect);
    }
    scene->add_layer(layer);
  }
  return scene;
}

// Opens the memory writer with the document magic, so the bytes come out as a complete document
// once chunks are added.
DocumentBuilder::DocumentBuilder() { m_writer.open_memory(DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH); }

// File chunk 0x1000 at the given version: both class id halves, the class name, then the
// importable's own saved data.
DocumentBuilder& DocumentBuilder::file(ImportableC& importable, uint32_t version) {
  m_writer.begin_chunk(0x1000, version);
  m_writer.write_u32(importable.get_class_id().get_id_a());
  m_writer.write_u32(importable.get_class_id().get_id_b());
  m_writer.write_string(importable.get_class_name());
  importable.save(&m_writer);
  m_writer.end_chunk();
  return *this;
}

// At version 0x10001 the same chunk id starts with a 0 and the folder index before the class data.
// folder below uses a leading 1 and only a name.
DocumentBuilder& DocumentBuilder::file_in_folder(ImportableC& importable, int32_t folder_index) {
  m_writer.begin_chunk(0x1000, 0x10001);
  m_writer.write_u32(0);
  m_writer.write_i32(folder_index);
  m_writer.write_u32(importable.get_class_id().get_id_a());
  m_writer.write_u32(importable.get_class_id().get_id_b());
  m_writer.write_string(importable.get_class_name());
  importable.save(&m_writer);
  m_writer.end_chunk();
  return *this;
}

DocumentBuilder& DocumentBuilder::folder(const char* name, int32_t folder_index) {
  m_writer.begin_chunk(0x1000, 0x10001);
  m_writer.write_u32(1);
  m_writer.write_i32(folder_index);
  m_writer.write_string(name);
  m_writer.end_chunk();
  return *this;
}

// At version 0x10000 the chunk holds only the class id and name, with no saved data after them.
DocumentBuilder& DocumentBuilder::missing_file(const ClassIdC& class_id, const char* class_name) {
  m_writer.begin_chunk(0x1000, 0x10000);
  m_writer.write_u32(class_id.get_id_a());
  m_writer.write_u32(class_id.get_id_b());
  m_writer.write_string(class_name);
  m_writer.end_chunk();
  return *this;
}

DocumentBuilder& DocumentBuilder::scene(SceneC& scene, uint32_t version) {
  m_writer.begin_chunk(0x2000, version);
  scene.save(&m_writer);
  m_writer.end_chunk();
  return *this;
}

DocumentBuilder& DocumentBuilder::music_name(const char* name) {
  m_writer.begin_chunk(0x4000, 1);
  m_writer.write_string(name);
  m_writer.end_chunk();
  return *this;
}

// Device chunk 0x5000: class id, name, then the device's saved data when a device is given.
DocumentBuilder& DocumentBuilder::device(const ClassIdC& class_id, const char* name,
                                         DeviceInterfaceC* device) {
  m_writer.begin_chunk(0x5000, 1);
  m_writer.write_u32(class_id.get_id_a());
  m_writer.write_u32(class_id.get_id_b());
  m_writer.write_string(name);
  if (device != nullptr) device->save(&m_writer);
  m_writer.end_chunk();
  return *this;
}

// Writes an empty chunk with any id and version.
DocumentBuilder& DocumentBuilder::other(uint32_t id, uint32_t version) {
  m_writer.begin_chunk(id, version);
  m_writer.end_chunk();
  return *this;
}

// Closes the writer before taking its bytes, so no chunk added afterwards is included.
std::vector<uint8_t> DocumentBuilder::bytes() {
  m_writer.close();
  return m_writer.get_bytes();
}

std::vector<std::string> FakeSound::s_calls;
int FakeSound::s_stream_time = 0;
std::function<int()> FakeSound::s_stream_clock;
bool FakeSound::s_init_ok = true;
int FakeSound::s_error = 0;
std::string FakeSound::s_openable_name;

namespace {

// Its address is the stream handle returned by every successful open. The logged calls write 1
// when given it and 0 otherwise.
int g_stream_object = 0;
constexpr int kChannel = 5;

// The name followed by both numbers: joined("set_pan", 5, 0) gives "set_pan 5 0".
std::string joined(const char* name, int a, int b) {
  char text[64];
  std::snprintf(text, sizeof text, " %d %d", a, b);
  return std::string(name) + text;
}

bool fake_set_output(int type) {
  FakeSound::s_calls.push_back(joined("set_output", type, 0));
  return true;
}
bool fake_init(int rate, int channels, int flags) {
  FakeSound::s_calls.push_back(joined("init", rate, channels) + " " + std::to_string(flags));
  return FakeSound::s_init_ok;
}
int fake_get_error() {
  FakeSound::s_calls.push_back("get_error");
  return FakeSound::s_error;
}
void fake_close() { FakeSound::s_calls.push_back("close"); }
// Mode bit 0x8000 marks a memory stream, which is logged as <memory> and always opens. A named
// open succeeds when s_openable_name is empty or equal to the name, and returns null otherwise.
void* fake_stream_open(const char* name_or_data, int mode, int length) {
  const bool memory = (mode & 0x8000) != 0;
  char text[64];
  std::snprintf(text, sizeof text, " 0x%X %d", static_cast<unsigned>(mode), length);
  FakeSound::s_calls.push_back(std::string("stream_open ") + (memory ? "<memory>" : name_or_data) + text);
  if (memory || FakeSound::s_openable_name.empty() || FakeSound::s_openable_name == name_or_data) {
    return &g_stream_object;
  }
  return nullptr;
}
// Plays on channel 5 every time, whatever channel is asked for.
int fake_stream_play(int channel, void* stream) {
  FakeSound::s_calls.push_back(joined("stream_play", channel, stream == &g_stream_object));
  return kChannel;
}
bool fake_stream_set_time(void* stream, int ms) {
  FakeSound::s_calls.push_back(joined("stream_set_time", stream == &g_stream_object, ms));
  return true;
}
// s_stream_clock, when set, takes precedence over the fixed s_stream_time. This call is the only
// one that is not logged.
int fake_stream_get_time(void*) {
  return FakeSound::s_stream_clock ? FakeSound::s_stream_clock() : FakeSound::s_stream_time;
}
bool fake_stream_stop(void* stream) {
  FakeSound::s_calls.push_back(joined("stream_stop", stream == &g_stream_object, 0));
  return true;
}
bool fake_stream_close(void* stream) {
  FakeSound::s_calls.push_back(joined("stream_close", stream == &g_stream_object, 0));
  return true;
}
bool fake_set_pan(int channel, int pan) {
  FakeSound::s_calls.push_back(joined("set_pan", channel, pan));
  return true;
}

// Positional initialisation: the functions must follow the order of SoundCallsC's members.
const SoundCallsC kFakeTable = {fake_set_output,      fake_init,          fake_get_error,
                                fake_close,           fake_stream_open,   fake_stream_play,
                                fake_stream_set_time, fake_stream_get_time, fake_stream_stop,
                                fake_stream_close,    fake_set_pan};

}  // namespace

void FakeSound::reset() {
  s_calls.clear();
  s_stream_time = 0;
  s_stream_clock = nullptr;
  s_init_ok = true;
  s_error = 0;
  s_openable_name.clear();
}

const SoundCallsC* FakeSound::table() { return &kFakeTable; }

// Runs call with file descriptor 2 pointed at a temporary file, then restores it and returns what
// was written. stderr is flushed before and after, so buffered text lands on the correct side of
// the switch. If no temporary file can be made, call still runs and the result is empty.
std::string stderr_of(const std::function<void()>& call) {
  std::fflush(stderr);
  char path[] = "/tmp/player_stderr_XXXXXX";
  const int file = ::mkstemp(path);
  if (file < 0) {
    call();
    return "";
  }
  ::unlink(path);
  const int saved = ::dup(2);
  ::dup2(file, 2);
  call();
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  std::string text;
  ::lseek(file, 0, SEEK_SET);
  char buffer[4096];
  ssize_t count;
  while ((count = ::read(file, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(count));
  ::close(file);
  return text;
}

}  // namespace player_test
