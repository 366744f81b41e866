#include "engine/scene/pixel_shader.h"

#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"

namespace zel {

// The record names Object as base, as stored scenes and tools expect: a test against Shader's
// record is false for a pixel shader.
const TypeRecord PixelShader::TYPE("PixelShader", &Object::TYPE);

bool PixelShader::RegisterStreamFactory() {
  FactoryMap::Register("ZelPixelShader",
                       FactoryEntry{&CreateFromStreamOf<PixelShader>, &CreateNothing});
  return false;
}

PixelShader::PixelShader() : Shader(nullptr) {}

PixelShader::~PixelShader() = default;

const TypeRecord& PixelShader::GetTypeRecord() const { return TYPE; }

std::unique_ptr<TextTree> PixelShader::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<PixelShader>, TYPE);
  auto tree = std::make_unique<TextTree>(1, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Shader>, Shader::TYPE));
  return tree;
}

int32_t PixelShader::GetShaderType() const { return 2; }

bool PixelShader::SaveToFile(const char* path) { return WriteProgramFile(path); }

}  // namespace zel
