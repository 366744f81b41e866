#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/effects/tcb_curve_set.h"
#include "engine/foundation/color_rgb.h"
#include "engine/scene/effect_state.h"

namespace zel {

// The curve set of the curve field, drawn as one fading strip: the linear blend of two
// neighbouring curves chosen by the morph position (its integer part the curve, modulo the
// curve count; its fraction the weight of the next), so that animating the position moves one
// line from shape to shape and back to the first.
class EffectTCBCurveMorph : public EffectState {
 public:
  static const TypeRecord TYPE;

  EffectTCBCurveMorph();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~EffectTCBCurveMorph() override;

 public:
  int32_t GetEffectType() override;
  // The blended strip, as far as the frame's primitives hold its segments, each weighing its
  // length on screen times the line width; nothing without a mesh target. True.
  bool Draw() override;

  // Builds or resamples as the fields require; false (nothing done) without a mesh target.
  bool Refresh();
  // The strip of the current morph position from the current samples; empty without curves.
  std::vector<Vector3f> BlendedStrip() const;
  const TCBCurveSet& GetCurveSet() const { return m_set; }

  template <class Fields>
  void StreamFields(Fields& fields) {
    Parameters.StreamFields(fields);
    fields.Value(MorphPosition);
  }

  static bool RegisterStreamFactory();

  TCBCurveParameters Parameters;  // keys 10240 to 10253
  float MorphPosition = 0.0f;     // key 10254
  ColorRGB Colour{1.0f, 1.0f, 1.0f};

 private:
  TCBCurveSet m_set;
};

namespace {
[[maybe_unused]] const bool g_effect_tcb_curve_morph_registered =
    EffectTCBCurveMorph::RegisterStreamFactory();
}  // namespace

}  // namespace zel
