#pragma once

// The embedded show loaded once for a benchmark program, its 800 x 600 window open and its
// document initialised, as the player's run makes it ready before the first frame. Needs an X
// server.

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/player.h"
#include "runtime/plugin_dll.h"
#include "runtime/time_context.h"

class GraphicsDeviceC;
namespace benchmark {
class State;
}

struct LoadedShow {
  PluginDllC blur;  // outlives the player, which holds its objects
  std::unique_ptr<PlayerC> player;
  GraphicsDeviceC* device = nullptr;
  std::unique_ptr<TimeContextC> time_context;
  std::vector<uint8_t> document;
  // What failed, or null when the show is ready.
  const char* error = nullptr;
};

// Loaded on the first call.
LoadedShow& loaded_show();

// The tick of the show's frame at the beat, drawn once as the player's loop draws it (the first
// draw of a frame compiles the driver's shaders for its states, which is not to be measured);
// -1 with the benchmark skipped when the show is not ready.
int32_t warmed_frame(benchmark::State& state, double beat);
