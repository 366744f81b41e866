/*
 * Loads the show once per process and hands every caller the same `LoadedShow`. The player, the
 * blur module and the window are set up on the first call. After that, `warmed_frame` draws one
 * frame at a beat and waits for the GL driver to finish it.
 */
#include "tests/show/loaded_show.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdlib>
#include <string>

#include "runtime/scene.h"
#include "tests/player/player_fixture.h"
#include "tests/show/show_frames.h"
#include "tools/frame_render/document_window.h"

LoadedShow& loaded_show() {
  static LoadedShow show;
  // `tried` is set before the load runs, so a failed load is not retried. Later calls get the same
  // show, with its error left in place.
  static bool tried = false;
  if (tried) return show;
  tried = true;
  ::setenv("SORVANTE_UNATTENDED", "window", 1);
  show.player = std::make_unique<PlayerC>();
  show.document = player_test::read_file(std::string(SORVANTE_RESOURCE_DIR) + "/demo.dmo");
  show.device = open_document_window(*show.player, show.blur, SORVANTE_BLUR_MODULE,
                                     show.document.data(), show.document.size(), show.error);
  if (show.device == nullptr) return show;
  SceneC* scene = show.player->get_scene();
  show.time_context = std::make_unique<TimeContextC>(scene->get_tempo(),
                                                     scene->get_beat_division(),
                                                     scene->get_timing_word());
  return show;
}

int32_t warmed_frame(benchmark::State& state, double beat) {
  LoadedShow& show = loaded_show();
  if (show.error != nullptr) {
    state.SkipWithError(show.error);
    return -1;
  }
  // Beats become ticks by multiplying by `BEAT` and truncating toward zero.
  const auto tick = static_cast<int32_t>(beat * show_frames::BEAT);
  show.player->draw_frame(*show.device, tick, *show.time_context);
  // `glFinish` makes the draw complete before returning, so the driver's one-off work is not left
  // for the measured frames.
  glFinish();
  return tick;
}
