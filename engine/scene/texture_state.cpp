/*
 * Holds one texture pointer per unit in Textures and streams the pointers as links, in unit order.
 * A static default instance is made at start-up and entered in DefaultRenderStates under its state
 * type, and an exit step clears both. Name searches and controller updates visit the RenderState
 * part first, then each non-null texture from the lowest unit up. DetachTexture hands a unit's
 * texture to the caller and leaves the slot empty.
 */
#include "engine/scene/texture_state.h"

#include <cstdlib>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/default_render_states.h"
#include "engine/scene/texture.h"

namespace zel {

const TypeRecord TextureState::TYPE("TextureState", &RenderState::TYPE);

Pointer<TextureState> TextureState::s_default;

namespace {
// The default object is made here and dropped by an exit step that runs before the holder
// itself is destroyed.
[[maybe_unused]] const int32_t g_default_type = TextureState::CreateDefault();
}  // namespace

bool TextureState::RegisterStreamFactory() {
  FactoryMap::Register("ZelTextureState",
                       FactoryEntry{&CreateFromStreamOf<TextureState>, &CreateNothing});
  return false;
}

int32_t TextureState::CreateDefault() {
  s_default = new TextureState();
  const int32_t type = s_default->GetStateType();
  // The table is indexed by GetStateType, which here answers TEXTURE.
  DefaultRenderStates[type] = s_default.Get();
  // The exit step empties the table slot before it drops the pointer, so the slot is cleared
  // before the object can be released.
  std::atexit([] {
    DefaultRenderStates[TEXTURE] = nullptr;
    s_default = nullptr;
  });
  return type;
}

TextureState::TextureState() = default;

TextureState::~TextureState() {
  // Nulling each slot gives up this state's references one by one.
  for (Pointer<Texture>& texture : Textures) texture = nullptr;
}

const TypeRecord& TextureState::GetTypeRecord() const { return TYPE; }

int32_t TextureState::GetStateType() const { return TEXTURE; }

template <class Fields>
void TextureState::StreamFields(Fields& fields) {
  // Every slot is streamed, including empty ones, in unit order.
  for (Pointer<Texture>& texture : Textures) fields.Link(texture);
}

void TextureState::Load(SceneStream& stream, LinkRecord& record) {
  RenderState::Load(stream, record);
  FieldReader fields(stream, record);
  StreamFields(fields);
}

void TextureState::Link(SceneStream& stream, LinkRecord& record) {
  RenderState::Link(stream, record);
  FieldLinker fields(stream, record);
  StreamFields(fields);
}

bool TextureState::Register(SceneStream& stream) {
  if (!RenderState::Register(stream)) return false;
  FieldRegistrar fields(stream);
  StreamFields(fields);
  return true;
}

void TextureState::Save(SceneStream& stream) {
  RenderState::Save(stream);
  FieldWriter fields(stream);
  StreamFields(fields);
}

int32_t TextureState::GetDiskSize() const {
  return RenderState::GetDiskSize() + FieldSizer::Of(*this);
}

int32_t TextureState::GetMemorySize() const {
  return static_cast<int32_t>(sizeof(TextureState)) + NameMemorySize();
}

std::unique_ptr<TextTree> TextureState::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<TextureState>, TYPE);
  std::unique_ptr<TextTree> tree = BuildStateTree(TYPE, {}, 0);
  // Children are numbered from 1, and empty units are skipped, so textures on units 0 and 2 become
  // children 1 and 2.
  int32_t child = 1;
  for (const Pointer<Texture>& texture : Textures) {
    if (texture) tree->SetChild(child++, texture->BuildTextTree(false));
  }
  return tree;
}

Object* TextureState::FindByName(const char* name) {
  if (Object* found = RenderState::FindByName(name)) return found;
  for (const Pointer<Texture>& texture : Textures) {
    if (!texture) continue;
    // The first match wins, searching from the lowest unit up.
    if (Object* found = texture->FindByName(name)) return found;
  }
  return nullptr;
}

void TextureState::FindAllByName(const char* name, std::vector<Object*>& found) {
  RenderState::FindAllByName(name, found);
  for (const Pointer<Texture>& texture : Textures) {
    if (texture) texture->FindAllByName(name, found);
  }
}

void TextureState::UpdateControllers(float time) {
  RenderState::UpdateControllers(time);
  for (const Pointer<Texture>& texture : Textures) {
    if (texture) texture->UpdateControllers(time);
  }
}

Pointer<Texture> TextureState::DetachTexture(int32_t unit) {
  // An index outside 0 to UNIT_COUNT - 1, such as -1, answers null and changes nothing.
  if (unit < 0 || unit >= UNIT_COUNT) return nullptr;
  Pointer<Texture> texture = std::move(Textures[unit]);
  // The slot is set to null explicitly after the move, so it is empty whatever the moved-from
  // pointer holds.
  Textures[unit] = nullptr;
  return texture;
}

}  // namespace zel
