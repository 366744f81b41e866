#pragma once

class DeviceContextC;
class SceneC;
class TimeContextC;

// One pass of drawing a nested scene, for the Scene Effect and the Scene to Image importer.
// A document may nest a scene inside itself, directly or through a chain of importers; each
// drawing object holds a busy flag, so the inner repeat of a cycle draws nothing instead of
// recursing until the stack runs out. A cap on the nesting depth does the same for a long
// acyclic chain. Passes also multiply: a scene showing the next twice draws the deepest of a
// chain of n 2^n times, so the passes of one frame of playback are counted too (outside
// playback, those inside one outermost pass), and past MAX_PASSES a pass draws nothing.
class NestedSceneFrameC {
 public:
  // Deeper nesting than this draws nothing.
  static constexpr int MAX_DEPTH = 32;
  // Nested scene passes a frame, at any depth and through either route. Each may fill its
  // whole rectangle, and a frame of this many view-filling passes still takes well under a
  // second under a software rasteriser.
  static constexpr int MAX_PASSES = 256;

  // Enters when busy is clear and the depth and the frame's passes allow it; sets busy for
  // the pass.
  explicit NestedSceneFrameC(bool& busy);
  NestedSceneFrameC(const NestedSceneFrameC&) = delete;
  NestedSceneFrameC& operator=(const NestedSceneFrameC&) = delete;
  ~NestedSceneFrameC();

  // Whether the pass may draw.
  bool entered() const { return m_busy != nullptr; }

  // The player's layer walk over a nested scene at time: layers from last to first whose
  // time segment is visible, and in each its visible effects from last to first, each drawn
  // at its own local time.
  static void draw_layers(SceneC* scene, int time, DeviceContextC* device_context,
                          TimeContextC* time_context);

  // The nesting depth of the passes now entered.
  static int get_depth();

 private:
  bool* m_busy = nullptr;
};
