#pragma once

#include <cstdint>
#include <memory>

#include "engine/effects/tcb_curve_set.h"
#include "engine/foundation/color_rgb.h"
#include "engine/scene/effect_state.h"

namespace zel {

// A seeded random set of smooth space curves drawn as fading line strips in the frame of the
// target mesh and the diffuse colour of its material. The curves run through a box about the
// target's origin, a box that grows along them, or between the target's vertex positions.
class EffectTCBCurveField : public EffectState {
 public:
  static const TypeRecord TYPE;

  EffectTCBCurveField();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~EffectTCBCurveField() override;

 public:
  int32_t GetEffectType() override;
  // Every curve's strip, in order as far as the frame's primitives hold the segments, each
  // weighing its length on screen times the line width; nothing without a mesh target. True.
  bool Draw() override;

  // Builds or resamples as the fields require; false (nothing done) without a mesh target.
  bool Refresh();
  const TCBCurveSet& GetCurveSet() const { return m_set; }

  template <class Fields>
  void StreamFields(Fields& fields) {
    Parameters.StreamFields(fields);
  }

  static bool RegisterStreamFactory();

  TCBCurveParameters Parameters;  // keys 10240 to 10253
  ColorRGB Colour{1.0f, 1.0f, 1.0f};

 private:
  TCBCurveSet m_set;
};

namespace {
[[maybe_unused]] const bool g_effect_tcb_curve_field_registered =
    EffectTCBCurveField::RegisterStreamFactory();
}  // namespace

}  // namespace zel
