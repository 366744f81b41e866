/*
 * Stores how one image is applied on a texture unit, and moves these settings through the scene
 * stream and into the text tree. One StreamFields list drives Load, Link, Register, Save and
 * GetDiskSize, so the fields and the image link keep a single order in every pass. The text tree
 * names each enumerated field through a label table and skips values a stream left outside it.
 * Name searches and controller updates continue into the image when one is set.
 */
#include "engine/scene/texture.h"

#include <cstring>
#include <vector>

#include "engine/foundation/exposed_param_container.h"
#include "engine/foundation/factory_map.h"
#include "engine/foundation/host_context.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/controller.h"
#include "engine/scene/renderer.h"

namespace zel {

namespace {

// Each table is indexed by its field's enum value, so the entries must follow the header's enum
// order; Apply 5 shows as COMBINE.
const char* const kCorrectionNames[] = {"AFFINE", "PERSPECTIVE"};
const char* const kApplyNames[] = {"REPLACE", "DECAL", "MODULATE", "BLEND", "ADD", "COMBINE"};
const char* const kWrapNames[] = {"CLAMP_S_CLAMP_T", "CLAMP_S_WRAP_T", "WRAP_S_CLAMP_T",
                                  "WRAP_S_WRAP_T", "CLAMP_BORDER_S_CLAMP_BORDER_T"};
const char* const kFilterNames[] = {"NEAREST", "LINEAR"};
const char* const kMipmapNames[] = {"NONE",           "NEAREST",        "LINEAR",
                                    "NEAREST_NEAREST", "NEAREST_LINEAR", "LINEAR_NEAREST",
                                    "LINEAR_LINEAR"};
const char* const kEnvMapNames[] = {"NONE", "IGNORE", "SPHERE"};
const char* const kFunctionNames[] = {"REPLACE",  "MODULATE",    "ADD",      "ADD_SIGNED",
                                      "SUBTRACT", "INTERPOLATE", "DOT3_RGB", "DOT3_RGBA"};
const char* const kSourceNames[] = {"TEXTURE", "PRIMARY_COLOR", "CONSTANT", "PREVIOUS"};
const char* const kOperandNames[] = {"SRC_COLOR", "ONE_MINUS_SRC_COLOR", "SRC_ALPHA",
                                     "ONE_MINUS_SRC_ALPHA"};
const char* const kScaleNames[] = {"ONE", "TWO", "FOUR"};

// N comes from the table's size, so a CombineScaleRGB of 6 against the three scale names adds no
// line.
template <size_t N>
void AddEnumLine(std::vector<OwnedText>& lines, const char* label, int32_t value,
                 const char* const (&names)[N]) {
  // A value outside its set (a stream can hold anything) gets no line.
  if (value < 0 || value >= static_cast<int32_t>(N)) return;
  // Apply 2, for example, gives the line "apply = MODULATE".
  lines.push_back(FormatPrintf("%s = %s", label, names[value]));
}

}  // namespace

const TypeRecord Texture::TYPE("Texture", &Object::TYPE);

bool Texture::RegisterStreamFactory() {
  FactoryMap::Register("ZelTexture", FactoryEntry{&CreateFromStreamOf<Texture>, &CreateNothing});
  return false;
}

Texture::Texture() {
  AddKeyedValue(KEY_CORRECTION, &Correction);
  AddKeyedValue(KEY_APPLY, &Apply);
  AddKeyedValue(KEY_BLEND_COLOR, &BlendColor);
  AddKeyedValue(KEY_UV_MODE, &UVMode);
  AddKeyedValue(KEY_FILTER, &Filter);
  AddKeyedValue(KEY_MIPMAP, &Mipmap);
  AddKeyedValue(KEY_ENVMAP, &EnvMap);
  AddKeyedValue(KEY_BORDER_COLOR, &BorderColor);
  AddKeyedValue(KEY_COMB_FUNC_RGB, &CombFuncRGB);
  AddKeyedValue(KEY_COMBINE_FUNC_ALPHA, &CombineFuncAlpha);
  // The three source and operand keys of each group are consecutive, so KEY_COMBINE_SRC0_RGB + i
  // gives 1684, 1685 and 1686, and the alpha sources start at 1687.
  int32_t* sources_rgb[] = {&CombineSrc0RGB, &CombineSrc1RGB, &CombineSrc2RGB};
  int32_t* sources_alpha[] = {&CombineSrc0Alpha, &CombineSrc1Alpha, &CombineSrc2Alpha};
  int32_t* operands_rgb[] = {&CombineOp0RGB, &CombineOp1RGB, &CombineOp2RGB};
  int32_t* operands_alpha[] = {&CombineOp0Alpha, &CombineOp1Alpha, &CombineOp2Alpha};
  for (int32_t i = 0; i < 3; ++i) {
    AddKeyedValue(KEY_COMBINE_SRC0_RGB + i, sources_rgb[i]);
    AddKeyedValue(KEY_COMBINE_SRC0_ALPHA + i, sources_alpha[i]);
    AddKeyedValue(KEY_COMBINE_OP0_RGB + i, operands_rgb[i]);
    AddKeyedValue(KEY_COMBINE_OP0_ALPHA + i, operands_alpha[i]);
  }
  AddKeyedValue(KEY_COMBINE_SCALE_RGB, &CombineScaleRGB);
  AddKeyedValue(KEY_COMBINE_SCALE_ALPHA, &CombineScaleAlpha);
}

Texture::~Texture() {
  // Renderers release their resources while the texture and its image are still whole; the image
  // reference is dropped only afterwards.
  Renderer::ReleaseTextureEverywhere(this);
  m_image = nullptr;
}

const TypeRecord& Texture::GetTypeRecord() const { return TYPE; }

template <class Fields>
void Texture::StreamFields(Fields& f) {
  // RendererTextureName has no entry here, so a loaded texture keeps its initial 0.
  f.Value(Correction);
  f.Value(Apply);
  f.Value(BlendColor);
  f.Value(UVMode);
  f.Value(Filter);
  f.Value(Mipmap);
  f.Value(Priority);
  f.Value(EnvMap);
  f.Value(BorderColor);
  f.Value(CombFuncRGB);
  f.Value(CombineFuncAlpha);
  f.Value(CombineSrc0RGB);
  f.Value(CombineSrc1RGB);
  f.Value(CombineSrc2RGB);
  f.Value(CombineSrc0Alpha);
  f.Value(CombineSrc1Alpha);
  f.Value(CombineSrc2Alpha);
  f.Value(CombineOp0RGB);
  f.Value(CombineOp1RGB);
  f.Value(CombineOp2RGB);
  f.Value(CombineOp0Alpha);
  f.Value(CombineOp1Alpha);
  f.Value(CombineOp2Alpha);
  f.Value(CombineScaleRGB);
  f.Value(CombineScaleAlpha);
  // The image goes through Link rather than Value, so each pass treats it as a reference to
  // another object, not as inline data.
  f.Link(m_image);
}

void Texture::Load(SceneStream& stream, LinkRecord& record) {
  Object::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
}

void Texture::Link(SceneStream& stream, LinkRecord& record) {
  Object::Link(stream, record);
  FieldLinker f(stream, record);
  StreamFields(f);
}

bool Texture::Register(SceneStream& stream) {
  // A false answer from Object stops the pass before the image is visited.
  if (!Object::Register(stream)) return false;
  FieldRegistrar f(stream);
  StreamFields(f);
  return true;
}

void Texture::Save(SceneStream& stream) {
  Object::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

int32_t Texture::GetDiskSize() const { return Object::GetDiskSize() + FieldSizer::Of(*this); }

int32_t Texture::GetMemorySize() const {
  // The name adds its length plus one for the terminator, so "abc" adds 4; the image is not
  // counted.
  return static_cast<int32_t>(sizeof(Texture)) +
         (GetName() ? static_cast<int32_t>(std::strlen(GetName())) + 1 : 0);
}

std::unique_ptr<TextTree> Texture::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Texture>, TYPE);
  std::vector<OwnedText> lines;
  lines.push_back(FormatHeader(TYPE.GetName(), GetName()));
  AddEnumLine(lines, "correction", Correction, kCorrectionNames);
  AddEnumLine(lines, "apply", Apply, kApplyNames);
  AddEnumLine(lines, "CombFuncRGB", CombFuncRGB, kFunctionNames);
  AddEnumLine(lines, "CombineFuncAlpha", CombineFuncAlpha, kFunctionNames);
  AddEnumLine(lines, "CombineSrc0RGB", CombineSrc0RGB, kSourceNames);
  AddEnumLine(lines, "CombineSrc1RGB", CombineSrc1RGB, kSourceNames);
  AddEnumLine(lines, "CombineSrc2RGB", CombineSrc2RGB, kSourceNames);
  AddEnumLine(lines, "CombineSrc0Alpha", CombineSrc0Alpha, kSourceNames);
  AddEnumLine(lines, "CombineSrc1Alpha", CombineSrc1Alpha, kSourceNames);
  AddEnumLine(lines, "CombineSrc2Alpha", CombineSrc2Alpha, kSourceNames);
  AddEnumLine(lines, "CombineOp0RGB", CombineOp0RGB, kOperandNames);
  AddEnumLine(lines, "CombineOp1RGB", CombineOp1RGB, kOperandNames);
  AddEnumLine(lines, "CombineOp2RGB", CombineOp2RGB, kOperandNames);
  AddEnumLine(lines, "CombineOp0Alpha", CombineOp0Alpha, kOperandNames);
  AddEnumLine(lines, "CombineOp1Alpha", CombineOp1Alpha, kOperandNames);
  AddEnumLine(lines, "CombineOp2Alpha", CombineOp2Alpha, kOperandNames);
  AddEnumLine(lines, "CombineScaleRGB", CombineScaleRGB, kScaleNames);
  AddEnumLine(lines, "CombineScaleAlpha", CombineScaleAlpha, kScaleNames);
  AddEnumLine(lines, "uv mode", UVMode, kWrapNames);
  AddEnumLine(lines, "filter", Filter, kFilterNames);
  AddEnumLine(lines, "mipmap", Mipmap, kMipmapNames);
  AddEnumLine(lines, "envmap", EnvMap, kEnvMapNames);
  lines.push_back(FormatColor(BlendColor, "blend color ="));
  lines.push_back(FormatFloat("priority =", Priority));
  lines.push_back(FormatColor(BorderColor, "border color ="));

  // Child 1 exists only when there is an image; child 0 is always the Object part.
  auto tree = std::make_unique<TextTree>(static_cast<int32_t>(lines.size()), 0,
                                         m_image ? 2 : 1, 0);
  for (size_t i = 0; i < lines.size(); ++i) {
    // Moving the lines empties the vector's entries; the vector is not used again after this loop.
    tree->SetString(static_cast<int32_t>(i), std::move(lines[i]));
  }
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Object>, Object::TYPE));
  if (m_image) tree->SetChild(1, m_image->BuildTextTree(false));
  return tree;
}

int32_t Texture::BindHostParameters(HostContext* context) {
  if (!m_image || !context || !context->ExposedParams) return 0;
  const char* name = GetName() ? GetName() : "?";
  // The group is looked up by the texture's name, so two textures with the same name ask for the
  // same group name.
  const int32_t group = context->ExposedParams->FindOrAddNamedGroup(name);
  m_image->CreateFileParameter(context, group);
  return 0;
}

Object* Texture::FindByName(const char* name) {
  // The texture's own lookup comes first, so a match on the texture wins over one in its image.
  if (Object* found = Object::FindByName(name)) return found;
  return m_image ? m_image->FindByName(name) : nullptr;
}

void Texture::FindAllByName(const char* name, std::vector<Object*>& found) {
  Object::FindAllByName(name, found);
  // The image's matches are appended after those of the base class.
  if (m_image) m_image->FindAllByName(name, found);
}

void Texture::UpdateControllers(float time) {
  Controller::UpdateAll(GetControllers(), time);
  if (m_image) m_image->UpdateControllers(time);
}

}  // namespace zel
