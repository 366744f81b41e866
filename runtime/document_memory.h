#pragma once

#include <cstdint>

// The memory one document may hold, whoever holds it: what the effects, controllers and
// generated surfaces build from stored counts (grids, curves, quads, trails, copies of vertex
// arrays), the pictures' decoded pixels and their textures, and the Scene to Image buffers
// with theirs. Each of them keeps to caps of its own, but caps add up through the file list
// and multiply through nesting and sharing, so that a few stored kilobytes could otherwise
// take the process for gigabytes. What does not fit is not made: a picture fails its load, a
// buffer stays uninitialised, an effect draws less or nothing. Main thread only.
class DocumentMemoryC {
 public:
  // 640 MB. The show holds 23 MB at most; 64 pictures of 1,024 x 1,024 with their textures
  // hold 533 MB (597 MB with alpha); and the player's own 110 MB beside the whole of it stays
  // well below a gigabyte.
  static constexpr int64_t LIMIT = int64_t{640} << 20;

  // Bytes held for one owner, given back when it lets go or is destroyed; it moves with the
  // block it stands for.
  class HoldC {
   public:
    HoldC() = default;
    ~HoldC() { release(); }
    HoldC(HoldC&& other) noexcept : m_bytes(other.m_bytes) { other.m_bytes = 0; }
    HoldC& operator=(HoldC&& other) noexcept;
    HoldC(const HoldC&) = delete;
    HoldC& operator=(const HoldC&) = delete;

    // Gives back what is held, then takes `bytes` whole; false (nothing held) when they do not
    // fit.
    bool take(int64_t bytes);
    // Takes `bytes` more; false (what was held stays held) when they do not fit.
    bool add(int64_t bytes);
    void release();
    int64_t get_bytes() const { return m_bytes; }

   private:
    int64_t m_bytes = 0;
  };

  // All of `wanted` or nothing: true when taken.
  static bool take_all(int64_t wanted);
  // Returns bytes taken before.
  static void give_back(int64_t amount);

  static int64_t get_left();
  static int64_t get_used();
};
