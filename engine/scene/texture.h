#pragma once

#include <cstdint>

#include "engine/foundation/color_rgb.h"
#include "engine/foundation/object.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/image.h"

namespace zel {

// How one image is applied on one texture unit: texture-environment mode with its combiner
// settings, wrap mode, filters, mipmapping, sphere-map generation, colours and priority. The
// renderer reads the fields when it sets a texture state and binds the image for the pixels.
// Every field except image, priority and the renderer's texture name is animatable through its
// key. Values read from a stream are kept as they are, also outside their sets.
class Texture : public Object {
 public:
  static const TypeRecord TYPE;

  enum CorrectionMode : int32_t { AFFINE = 0, PERSPECTIVE = 1 };
  enum ApplyMode : int32_t {
    APPLY_REPLACE = 0, APPLY_DECAL = 1, APPLY_MODULATE = 2, APPLY_BLEND = 3, APPLY_ADD = 4,
    APPLY_COMBINE = 5
  };
  enum WrapMode : int32_t {
    CLAMP_S_CLAMP_T = 0, CLAMP_S_WRAP_T = 1, WRAP_S_CLAMP_T = 2, WRAP_S_WRAP_T = 3,
    CLAMP_BORDER_S_CLAMP_BORDER_T = 4
  };
  enum FilterMode : int32_t { FILTER_NEAREST = 0, FILTER_LINEAR = 1 };
  enum MipmapMode : int32_t {
    MIPMAP_NONE = 0, MIPMAP_NEAREST = 1, MIPMAP_LINEAR = 2, MIPMAP_NEAREST_NEAREST = 3,
    MIPMAP_NEAREST_LINEAR = 4, MIPMAP_LINEAR_NEAREST = 5, MIPMAP_LINEAR_LINEAR = 6
  };
  enum EnvMapMode : int32_t { ENVMAP_NONE = 0, ENVMAP_IGNORE = 1, ENVMAP_SPHERE = 2 };
  enum CombineFunction : int32_t {
    COMBINE_REPLACE = 0, COMBINE_MODULATE = 1, COMBINE_ADD = 2, COMBINE_ADD_SIGNED = 3,
    COMBINE_SUBTRACT = 4, COMBINE_INTERPOLATE = 5, COMBINE_DOT3_RGB = 6, COMBINE_DOT3_RGBA = 7
  };
  enum CombineSource : int32_t {
    SOURCE_TEXTURE = 0, SOURCE_PRIMARY_COLOR = 1, SOURCE_CONSTANT = 2, SOURCE_PREVIOUS = 3
  };
  enum CombineOperand : int32_t {
    OPERAND_SRC_COLOR = 0, OPERAND_ONE_MINUS_SRC_COLOR = 1, OPERAND_SRC_ALPHA = 2,
    OPERAND_ONE_MINUS_SRC_ALPHA = 3
  };
  enum CombineScale : int32_t { SCALE_ONE = 0, SCALE_TWO = 1, SCALE_FOUR = 2 };

  // Keys of the animatable fields (correction 1674 to CombineScaleAlpha 1697).
  enum Key : int32_t {
    KEY_CORRECTION = 1674, KEY_APPLY = 1675, KEY_BLEND_COLOR = 1676, KEY_UV_MODE = 1677,
    KEY_FILTER = 1678, KEY_MIPMAP = 1679, KEY_ENVMAP = 1680, KEY_BORDER_COLOR = 1681,
    KEY_COMB_FUNC_RGB = 1682, KEY_COMBINE_FUNC_ALPHA = 1683, KEY_COMBINE_SRC0_RGB = 1684,
    KEY_COMBINE_SRC0_ALPHA = 1687, KEY_COMBINE_OP0_RGB = 1690, KEY_COMBINE_OP0_ALPHA = 1693,
    KEY_COMBINE_SCALE_RGB = 1696, KEY_COMBINE_SCALE_ALPHA = 1697
  };

  // The initial values; enters the 24 keyed values.
  Texture();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Link(SceneStream& stream, LinkRecord& record) override;
  bool Register(SceneStream& stream) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;
  // Lists the image's file parameter among the host's exposed parameters, in a group named
  // after the texture ("?" when unnamed). Nothing without an image or exposed parameters; 0.
  int32_t BindHostParameters(HostContext* context) override;

 protected:
  // Lets every live renderer delete what it made for the texture first.
  ~Texture() override;

 public:
  // This texture when its name matches, else the image's answer.
  Object* FindByName(const char* name) override;
  void FindAllByName(const char* name, std::vector<Object*>& found) override;

  // Own virtual operation, after Object's: runs the texture's controllers, then the image's.
  virtual void UpdateControllers(float time);

  Image* GetImage() const { return m_image.Get(); }
  void SetImage(Image* image) { m_image = image; }

  // Stored fields stream in this order (priority before envmap), image id last.
  template <class Fields>
  void StreamFields(Fields& f);

  int32_t Correction = PERSPECTIVE;
  int32_t Apply = APPLY_REPLACE;
  ColorRGB BlendColor{0.0f, 0.0f, 0.0f};
  int32_t UVMode = CLAMP_S_CLAMP_T;
  int32_t Filter = FILTER_NEAREST;
  int32_t Mipmap = MIPMAP_NONE;
  int32_t EnvMap = ENVMAP_NONE;
  float Priority = 1.0f;
  // The OpenGL texture the renderer made for this texture (0: none); not streamed.
  uint32_t RendererTextureName = 0;
  ColorRGB BorderColor{0.0f, 0.0f, 0.0f};
  int32_t CombFuncRGB = COMBINE_REPLACE;
  int32_t CombineFuncAlpha = COMBINE_REPLACE;
  int32_t CombineSrc0RGB = SOURCE_TEXTURE;
  int32_t CombineSrc1RGB = SOURCE_TEXTURE;
  int32_t CombineSrc2RGB = SOURCE_TEXTURE;
  int32_t CombineSrc0Alpha = SOURCE_TEXTURE;
  int32_t CombineSrc1Alpha = SOURCE_TEXTURE;
  int32_t CombineSrc2Alpha = SOURCE_TEXTURE;
  int32_t CombineOp0RGB = OPERAND_SRC_COLOR;
  int32_t CombineOp1RGB = OPERAND_SRC_COLOR;
  int32_t CombineOp2RGB = OPERAND_SRC_COLOR;
  int32_t CombineOp0Alpha = OPERAND_SRC_COLOR;
  int32_t CombineOp1Alpha = OPERAND_SRC_COLOR;
  int32_t CombineOp2Alpha = OPERAND_SRC_COLOR;
  int32_t CombineScaleRGB = SCALE_ONE;
  int32_t CombineScaleAlpha = SCALE_ONE;

  // Enters "ZelTexture" in the factory map; always false.
  static bool RegisterStreamFactory();

 private:
  Pointer<Image> m_image;
};

namespace {
// Every unit that includes this header registers the class; the factory map keeps one entry.
[[maybe_unused]] const bool g_texture_registered = Texture::RegisterStreamFactory();
}  // namespace

}  // namespace zel
