#pragma once

#include <cstdint>
#include <memory>

#include "engine/scene/effect_state.h"

namespace zel {

// Draws its target mesh's triangles as the model effect does, under a texture matrix built
// from a translation, three axis rotations and a scale in one of six orders, on one texture
// unit or on all; it can switch texturing off on every unit but one for the draw. Its
// parameters are not stored: track controllers drive them through their keys.
class EffectTexTransformer : public EffectState {
 public:
  static const TypeRecord TYPE;
  // The most texture units a draw handles.
  static constexpr int32_t MAX_UNITS = 8;

  // T the translation, R the rotations about x, y and z, S the scale, applied in this order.
  enum TransformOrder : int32_t { TRS = 0, RTS = 1, TSR = 2, RST = 3, STR = 4, SRT = 5 };

  EffectTexTransformer();

  const TypeRecord& GetTypeRecord() const override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;

 protected:
  ~EffectTexTransformer() override;

 public:
  int32_t GetEffectType() override;
  // Reads the number of texture units the draws handle from the current context; true.
  bool Initialize() override;
  // Draws the target's triangles under the texture matrices; true.
  bool Draw() override;

  // The keyed parameters, in key order.
  template <class Fields>
  void ParameterFields(Fields& fields);

  // 0 until Initialize or the first draw has read it.
  int32_t GetUnitCount() const { return m_unit_count; }

  static bool RegisterStreamFactory();

  int32_t Order = TRS;
  // 1-based; 0 transforms every unit.
  int32_t TransformedUnit = 0;
  // 1-based; 0 leaves texturing alone on every unit.
  int32_t TexturedUnit = 0;
  float Translation[3] = {0.0f, 0.0f, 0.0f};
  // Degrees.
  float Rotation[3] = {0.0f, 0.0f, 0.0f};
  float Scale[3] = {1.0f, 1.0f, 1.0f};

 private:
  void ApplyTransform() const;

  int32_t m_unit_count = 0;
};

namespace {
[[maybe_unused]] const bool g_effect_tex_transformer_registered =
    EffectTexTransformer::RegisterStreamFactory();
}  // namespace

}  // namespace zel
