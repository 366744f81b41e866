#pragma once

#include <cstdint>
#include <memory>

#include "engine/scene/shader.h"

namespace zel {

// A vertex program pair with the registers its inputs go to.
class VertexShader : public Shader {
 public:
  static const TypeRecord TYPE;

  static constexpr int32_t TEXCOORD_HINTS = 8;

  // No constants; the register hints are left to Load or ReadPrograms (until then no
  // texture-coordinate set is read).
  VertexShader();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetDiskSize() const override;

 protected:
  ~VertexShader() override;

 public:
  int32_t GetShaderType() const override;
  bool SaveToFile(const char* path) override;
  // The register hints come first in the program file.
  void WritePrograms(ShaderFileWriter& writer) const override;
  bool ReadPrograms(ShaderFileReader& reader) override;

  int32_t VertexRegisterHint = 0;
  int32_t NormalRegisterHint = 0;
  int32_t ColorRegisterHint = 0;
  // One per texture-coordinate set; -1 for a set the program does not read.
  int32_t TexCoordRegisterHints[TEXCOORD_HINTS] = {-1, -1, -1, -1, -1, -1, -1, -1};

  template <class Fields>
  void StreamFields(Fields& fields);

  static bool RegisterStreamFactory();
};

namespace {
[[maybe_unused]] const bool g_vertex_shader_registered = VertexShader::RegisterStreamFactory();
}  // namespace

}  // namespace zel
