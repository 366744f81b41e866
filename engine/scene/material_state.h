#pragma once

#include <cstdint>
#include <memory>

#include "engine/foundation/color_rgb.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/render_state.h"

namespace zel {

// Material colours. Shininess is a fraction of the largest specular exponent; Alpha is the alpha of
// the ambient, diffuse and specular colours.
class MaterialState : public RenderState {
 public:
  static const TypeRecord TYPE;

  MaterialState();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;
  int32_t GetStateType() const override;

  // The stored fields, in stream order.
  template <class Fields>
  void StreamFields(Fields& fields);

  // Makes the class's default object, holds it and enters it in DefaultRenderStates; returns
  // its state type.
  static int32_t CreateDefault();
  // Enters "ZelMaterialState" in the factory map; always false.
  static bool RegisterStreamFactory();

  ColorRGB Emissive{0.0f, 0.0f, 0.0f};  // key 1077
  ColorRGB Ambient{0.2f, 0.2f, 0.2f};   // key 1075
  ColorRGB Diffuse{0.8f, 0.8f, 0.8f};   // key 1074
  ColorRGB Specular{0.0f, 0.0f, 0.0f};  // key 1076
  float Shininess = 1.0f;               // key 1078
  float Alpha = 1.0f;                   // key 1079

 protected:
  ~MaterialState() override;

 private:
  // Holds the default object from start-up to exit.
  static Pointer<MaterialState> s_default;
};

namespace {
// Every unit that includes this header registers the class; the factory map keeps one entry.
[[maybe_unused]] const bool g_material_state_registered = MaterialState::RegisterStreamFactory();
}  // namespace

}  // namespace zel
