#pragma once

#include <cstdint>
#include <memory>

#include "engine/foundation/color_rgb.h"
#include "engine/scene/effect_state.h"

namespace zel {

// Raises a field of boxes from the texture of its target mesh: one box per cell of a grid in
// the mesh's x-y plane, as high as the texel's alpha and in the texel's colour; a colour key
// leaves out the boxes of one texel colour. The mesh's triangles are not drawn.
class EffectTexDisplacement : public EffectState {
 public:
  static const TypeRecord TYPE;

  // Which boxes are drawn; any other value draws both kinds.
  enum Direction : int32_t { BOTH = 0, RAISED_ONLY = 1, SUNK_ONLY = 2 };

  // Most cells drawn along each side, whatever counts are stored: more cells split the same
  // field more finely (a box a texel of a 128 x 128 texture at most), and every box is five
  // quads a frame sent one vertex a call, so the full 128 x 128 is some 330,000 vertices,
  // about half a second a frame under a software rasteriser.
  static constexpr int32_t MAX_CELLS = 128;

  EffectTexDisplacement();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~EffectTexDisplacement() override;

 public:
  int32_t GetEffectType() override;
  // Draws the boxes, at most MAX_CELLS along each side, row by row as far as the frame's
  // effect budget holds whole boxes, each weighing what its faces fill on screen; false when a
  // cell count is below 1, else true (also without a mesh target, when nothing is drawn).
  bool Draw() override;

  // The stored parameters, in stream order; also the order of their keys.
  template <class Fields>
  void StreamFields(Fields& fields);

  static bool RegisterStreamFactory();

  float FieldSizeX = 64.0f;
  float FieldSizeY = 64.0f;
  int32_t CellsX = 64;
  int32_t CellsY = 64;
  float HeightOffset = 0.0f;
  float HeightScale = 10.0f;
  ColorRGB Colour{1.0f, 1.0f, 1.0f};
  uint8_t ColourKeyEnabled = 0;
  ColorRGB KeyColour{1.0f, 0.0f, 1.0f};
  int32_t BoxDirection = BOTH;
};

namespace {
[[maybe_unused]] const bool g_effect_tex_displacement_registered =
    EffectTexDisplacement::RegisterStreamFactory();
}  // namespace

}  // namespace zel
