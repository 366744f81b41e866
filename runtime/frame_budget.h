#pragma once

#include <cstdint>

// What one frame of the player may draw and compute, over every layer of the frame and every
// scene nested in them, wherever a draw is sent from: the runtime, the image plug-ins, the
// scene plug-in and the engine below it all take from the same counts. Each effect keeps to
// caps of its own, but caps multiply through nesting and add up through layers and lists, so
// that a few stored kilobytes could otherwise take a frame for minutes. Past a count a draw
// draws less or nothing, and a debug line says so once.
//
// A frame is open while any FrameC is: the player opens one around each frame it draws, and a
// 3D layer, a nested scene pass and an effect node each open one too, so that outside
// playback (a tool or a test drawing one of them) the outermost one is a frame of its own. The
// counts apply inside a frame only: outside any, a draw (an image layer that a tool draws on
// its own) takes what it wants. Main thread only.
class FrameBudgetC {
 public:
  enum KindE : int32_t {
    // What the frame's primitives cost to fill, as FillWeigherC weighs them: draws take it
    // through a FillRunC.
    PRIMITIVES = 0,
    // Steps of work that precede drawing: effect node draws, trail passes, metaball layouts
    // and fields, curve samples, IK refreshes.
    STEPS = 1,
    // Nested scene passes, through Scene Effects and Scene to Image importers together, at any
    // depth.
    NESTED_SCENES = 2,
    // Draws of effect nodes (reflections, shadows, bump and gloss maps) inside one another's
    // objects or not: each draws its object at least twice.
    NODE_DRAWS = 3,
    KIND_COUNT = 4
  };

  // A frame's primitives: 134 million pixels of fill, or a million of the smallest lines.
  // Any kind or mix of it takes under a second on two cores under a software rasteriser. The
  // show's busiest frame weighs under 96,000.
  static constexpr int64_t FRAME_PRIMITIVES = int64_t{1} << 20;
  // A metaball field of 128^3 cells and all eight balls laid out and computed in one frame
  // (25,661,194 steps), or eight IK controllers at their own cap. The show's busiest frame
  // takes under 200,000.
  static constexpr int64_t FRAME_STEPS = int64_t{1} << 25;
  // Each nested pass may fill its whole rectangle; its clear, draw and copy are weighed in the
  // primitives as well.
  static constexpr int64_t FRAME_NESTED_SCENES = 256;
  static constexpr int64_t FRAME_NODE_DRAWS = 4096;

  // Opens a frame; the last one to close ends it. The outermost one starts the counts from
  // zero and the next frame number.
  class FrameC {
   public:
    FrameC();
    ~FrameC();
    FrameC(const FrameC&) = delete;
    FrameC& operator=(const FrameC&) = delete;
  };

  // Whether what it belongs to (stored geometry) was drawn in the current frame: geometry
  // drawn once whole in a frame is counted from its second draw.
  class DrawnMarkC {
   public:
    // Notes a draw; true when one was noted in the current frame already (never outside a
    // frame).
    bool mark();

   private:
    uint64_t m_frame = 0;
  };

  // Up to `wanted` of the kind: what is left of it when less (0 when none); everything wanted
  // outside a frame.
  static int64_t take(KindE kind, int64_t wanted);
  // All of `wanted` or nothing: true when taken.
  static bool take_all(KindE kind, int64_t wanted);
  // Returns an unused part of what take granted.
  static void give_back(KindE kind, int64_t amount);

  // Notes that a draw or an effect did less than it would have, for want of the kind: counted
  // as a refusal, and the budget's debug line says so once. Take and take_all note their own.
  static void refuse(KindE kind);

  // What take would grant at most now, without taking it.
  static int64_t get_left(KindE kind);
  static int64_t get_used(KindE kind);
  static int64_t get_limit(KindE kind);
  static bool in_frame();
  // Changes whenever a frame begins: for what else is counted by the frame (geometry drawn
  // once already in it).
  static uint64_t get_frame_number();
  // How many times a request got less than it wanted, since the start (for tests).
  static int64_t get_refusal_count(KindE kind);
};
