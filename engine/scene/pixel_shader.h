#pragma once

#include <cstdint>
#include <memory>

#include "engine/scene/shader.h"

namespace zel {

// A fragment program pair; adds nothing to the shader's stored form.
class PixelShader : public Shader {
 public:
  static const TypeRecord TYPE;

  // No constants.
  PixelShader();

  const TypeRecord& GetTypeRecord() const override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;

 protected:
  ~PixelShader() override;

 public:
  int32_t GetShaderType() const override;
  bool SaveToFile(const char* path) override;

  static bool RegisterStreamFactory();
};

namespace {
[[maybe_unused]] const bool g_pixel_shader_registered = PixelShader::RegisterStreamFactory();
}  // namespace

}  // namespace zel
