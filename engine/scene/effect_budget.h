#pragma once

#include <cstdint>

namespace zel {

// What the effects of one frame may draw and compute together, and what the effects of one
// document may hold together. Each effect keeps to a cap of its own, but caps multiply through
// nested effect nodes and add up through lists: a few stored kilobytes could otherwise take a
// frame for minutes or the process for gigabytes. Past a budget an effect draws less or
// nothing, and a debug line says so once. The frame counts apply inside a Frame only (the
// scene player opens one around each frame it updates and draws; all the layers of one frame
// of playback, nested scenes included, share one frame's counts); the memory count always
// applies. Main thread only.
class EffectBudget {
 public:
  enum Kind : int32_t {
    // Quads, triangles, points and line segments the effects send, each weighed by what it
    // costs (the weights below).
    PRIMITIVES = 0,
    // Steps of effect work: effect node draws, trail passes over the tree, metaball grid
    // layouts (points and cells) and fields (points times (active balls + 1), and cells),
    // curve samples computed, IK gap and joint refreshes.
    STEPS = 1,
    // Bytes held: metaball grids (points and cells), curve keys and samples, trail emitters
    // and quads.
    BYTES = 2,
    KIND_COUNT = 3
  };

  // What a primitive counts, roughly by what it costs to send and draw under a software
  // rasteriser: a curve or trail line segment or a grid point one; a displacement box face or
  // a metaball triangle, a polygon of its own, 8; a stream flare or a billboard, a blended
  // textured quad, 32, or one for every FILL_PIXELS it covers on screen when that is more (a
  // quad over an 800 x 600 view weighs 3,750).
  static constexpr int64_t LINE_WEIGHT = 1;
  static constexpr int64_t FACE_WEIGHT = 8;
  static constexpr int64_t QUAD_WEIGHT = 32;
  static constexpr int64_t FILL_PIXELS = 128;
  // A frame: a stream or a displacement at its own cap whole (32,000 flares of up to 64 x 64
  // pixels; 128 x 128 boxes of 81,920 faces), and a trail at its pass cap over 1,000 emitters;
  // a curve field at its 2^22-sample cap draws its first quarter; 134 million pixels of quads.
  // All of it, of any kind or mix, takes under a second on two cores under a software
  // rasteriser, and a second or so in an instrumented build. The show's busiest frame sends
  // under 3,000 primitives, under 96,000 weighed.
  static constexpr int64_t FRAME_PRIMITIVES = int64_t{1} << 20;
  // A metaball field of 128^3 cells and all eight balls laid out and computed in one frame
  // (25,661,194 steps), or eight IK controllers at their own cap. The show's busiest frame
  // takes under 200,000.
  static constexpr int64_t FRAME_STEPS = int64_t{1} << 25;
  // 256 MB: two metaball grids at their cell cap. The show's effects hold 16 MB, and the rest
  // of the player stays well below a gigabyte with it.
  static constexpr int64_t DOCUMENT_BYTES = int64_t{1} << 28;

  // Opens a frame; the last one to close ends it. The outermost one starts the frame counts
  // from zero, unless it belongs to the frame of playback the counts were started in: the
  // layers of one such frame each open one.
  class Frame {
   public:
    Frame();
    ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
  };

  // Bytes held for one owner, given back when it lets go or is destroyed.
  class Memory {
   public:
    Memory() = default;
    ~Memory() { Release(); }
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;
    // Gives back what is held, then takes `bytes` whole; false (nothing held) when they do
    // not fit.
    bool Take(int64_t bytes);
    void Release();
    int64_t Held() const { return m_bytes; }

   private:
    int64_t m_bytes = 0;
  };

  // Up to `wanted` of the kind: what is left of it when less (0 when none); everything
  // wanted for a frame count outside a frame.
  static int64_t Take(Kind kind, int64_t wanted);
  // Up to `wanted` items of `weight` each: how many fit whole (0 when none). What is left
  // over of the last one stays in the budget.
  static int64_t TakeEach(Kind kind, int64_t wanted, int64_t weight);
  // All of `wanted` or nothing: true when taken.
  static bool TakeAll(Kind kind, int64_t wanted);
  // Returns an unused part of what Take granted.
  static void GiveBack(Kind kind, int64_t amount);

  // What Take would grant at most now, without taking it: for effects that learn what they
  // want only while they draw, and Take it afterwards.
  static int64_t Left(Kind kind);
  static int64_t Used(Kind kind);
  static int64_t Limit(Kind kind);
  static bool InFrame();
  // Changes whenever the frame counts start from zero: for what else counts by the frame.
  static uint64_t FrameNumber();
  // How many times a request got less than it wanted, since the start (for tests).
  static int64_t RefusalCount(Kind kind);
};

}  // namespace zel
