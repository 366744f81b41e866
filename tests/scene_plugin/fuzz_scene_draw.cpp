// Feeds arbitrary bytes to the scene player as the body of a scene file stored in a document,
// with every class the executable registers, and plays it as the player does: the importer
// loads the stream and runs the import passes, makes its buffer objects, and a scene player
// effect shows camera 0 of it in a window of its own, updating the graph and drawing a frame at
// each of a few times, forwards and back. The frames are finished before the next input, so
// whatever the driver reads is read while this input is the one being run.
//
// The target needs an X server (test.sh runs it under Xvfb). Without one it stops before the
// first input, successfully, unless SORVANTE_REQUIRE_DISPLAY says a display must be there.

#include <GL/glew.h>
#include <pthread.h>
#include <signal.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/x11/x11_display.h"
#include "plugins/scene/ulk_player_effect.h"
#include "plugins/scene/ulk_scene_importer.h"
#include "runtime/box2.h"
#include "runtime/chunk_reader.h"
#include "runtime/color.h"
#include "runtime/device_context.h"
#include "runtime/file_handle.h"
#include "runtime/file_list.h"
#include "runtime/gl_entry_points.h"
#include "runtime/graphics_device.h"
#include "runtime/mem_chunk_reader.h"
#include "runtime/mem_chunk_writer.h"
#include "runtime/opengl_device_desc.h"
#include "runtime/time_context.h"
#include "runtime/vector2.h"
#include "runtime/viewport.h"

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
// Larger bodies are passed over: the show's largest scene is about 130 KB.
constexpr size_t kLargestBody = 1u << 20;
// The ticks of the frames drawn (2048 ticks a second at the clock below): the start, 1.5 s,
// 100 s, then back to 0.5 s.
constexpr int kFrameTicks[] = {0, 3072, 204800, 1024};

DeviceContextC* g_devices = nullptr;
GraphicsDeviceC* g_device = nullptr;
TimeContextC g_clock(120, 4, 2);
// Seconds each input that draws goes on drawing (SORVANTE_FUZZ_SLOW_SECONDS): a slow input at
// will, for the test that the fuzzer reports one as a timeout.
double g_slow_seconds = 0;

double seconds_now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

bool display_required() {
  const char* required = std::getenv("SORVANTE_REQUIRE_DISPLAY");
  return required != nullptr && required[0] != '\0' && std::strcmp(required, "0") != 0;
}

// The importer's chunks as a document stores them, inside the file entry's chunk: its settings
// and the body.
std::vector<uint8_t> importer_document(const uint8_t* body, size_t size) {
  MemChunkWriterC writer;
  writer.open_memory(DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH);
  writer.begin_chunk(0x1000, 0x10000);
  writer.begin_chunk(0x1000, 104);
  writer.write_string("fuzz.ulk");
  const int32_t timing[4] = {25, 7, 0, 1000};
  for (int32_t value : timing) writer.write_i32(value);
  writer.end_chunk();
  writer.begin_chunk(0x2000, 104);
  writer.write_i32(static_cast<int32_t>(size));
  if (size > 0) writer.write(body, static_cast<uint32_t>(size));
  writer.end_chunk();
  writer.end_chunk();
  writer.close();
  return writer.get_bytes();
}

// libFuzzer's timer signal (SIGALRM, for -timeout) counts only in its fuzzing thread, the one
// that calls the entry points below: any other thread that does not block it may take it, and
// the input then runs past its timeout unreported. A thread starts with the signal mask of the
// thread that starts it, so the fuzzing thread blocks the signal from the start on (the
// driver's threads and the fuzzer's memory watch, started after initialisation, inherit it)
// and lets it in only while it runs an input. A signal that comes between inputs waits for the
// next one, where the fuzzer finds that input's time short.
void block_timer_signal(int how) {
  sigset_t timer;
  sigemptyset(&timer);
  sigaddset(&timer, SIGALRM);
  pthread_sigmask(how, &timer, nullptr);
}

class TimerSignalWhileRunning {
 public:
  TimerSignalWhileRunning() { block_timer_signal(SIG_UNBLOCK); }
  ~TimerSignalWhileRunning() { block_timer_signal(SIG_BLOCK); }
  TimerSignalWhileRunning(const TimerSignalWhileRunning&) = delete;
  TimerSignalWhileRunning& operator=(const TimerSignalWhileRunning&) = delete;
};

void draw_frame(UlkPlayerEffect& effect, int tick) {
  g_device->activate();
  g_device->begin_frame();
  g_device->clear(15, ColorC(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
  g_device->begin_effects();
  effect.do_frame(tick, g_devices, &g_clock);
  g_device->end_effects();
  g_device->end_frame();
}

}  // namespace

// What the software GL driver allocates for itself is no finding of this target: now and then
// it keeps a copied string (2 bytes, from strdup inside the driver) where the leak checker
// does not look, and the check between inputs takes it for a leak of the input that ran.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\nleak:libGLX_mesa.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  block_timer_signal(SIG_BLOCK);
  // A message box of the player goes to stderr, never waiting for a click.
  ::setenv("SORVANTE_UNATTENDED", "window", 1);
  // A software driver draws in this thread: one fuzzing process keeps to one core.
  ::setenv("LP_NUM_THREADS", "0", 0);
  const char* slow = std::getenv("SORVANTE_FUZZ_SLOW_SECONDS");
  if (slow != nullptr) g_slow_seconds = std::atof(slow);
  if (platform::X11Display::get() == nullptr) {
    if (display_required()) {
      std::fprintf(stderr, "fuzz_scene_draw: no X server answers, and "
                           "SORVANTE_REQUIRE_DISPLAY is set\n");
      std::exit(1);
    }
    std::fprintf(stderr, "fuzz_scene_draw: no X server, nothing to draw in\n");
    std::exit(0);
  }
  g_devices = new DeviceContextC();
  g_device = static_cast<GraphicsDeviceC*>(get_opengl_device_desc()->create());
  g_devices->add_device(g_device);
  const Box2C box(Vector2C(0, 0), Vector2C(kWidth, kHeight));
  auto* viewport = static_cast<ViewportC*>(g_device->query_interface(SUPERCLASS_VIEWPORT));
  if (viewport == nullptr) std::abort();
  viewport->set_layout(box);
  viewport->set_frame(box);
  if (!g_device->create_window(nullptr, nullptr, 1, GraphicsDeviceC::MODE_FRAMED, kWidth,
                               kHeight, 0, nullptr)) {
    std::fprintf(stderr, "fuzz_scene_draw: no OpenGL window\n");
    std::exit(1);
  }
  g_device->activate();
  // Every entry point, as the scene player asks for them.
  load_gl_entry_points();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TimerSignalWhileRunning timer_signal;
  if (size > kLargestBody) return 0;
  const std::vector<uint8_t> document = importer_document(data, size);

  FileListC files;
  auto* importer = new UlkSceneImporter();
  FileHandleC* handle = files.add_file(importer, 0);
  {
    MemChunkReaderC reader(nullptr);
    if (reader.open_memory(document.data(), document.size(), DOCUMENT_MAGIC,
                           DOCUMENT_MAGIC_LENGTH) != IO_OK ||
        reader.open_chunk() != IO_OK) {
      std::abort();  // the frame is made here
    }
    importer->load(&reader);
  }
  if (!importer->GetRoot()) return 0;

  g_device->activate();
  importer->initialize(1, g_devices, &g_clock);
  auto* effect = new UlkPlayerEffect();
  effect->set_default_file(0, handle);
  effect->initialize(1, g_devices, &g_clock);
  const double start = seconds_now();
  for (int tick : kFrameTicks) draw_frame(*effect, tick);
  while (seconds_now() - start < g_slow_seconds) {
    draw_frame(*effect, kFrameTicks[0]);
    glFinish();
  }
  glFinish();
  effect->release();
  return 0;
}
