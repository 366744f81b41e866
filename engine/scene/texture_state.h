#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/scene/render_state.h"

namespace zel {

class Texture;

// The textures of up to four texture units (index = unit). The innermost texture state on a
// path replaces the outer ones completely, units it leaves empty included.
class TextureState : public RenderState {
 public:
  static const TypeRecord TYPE;
  static constexpr int32_t UNIT_COUNT = 4;

  TextureState();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Link(SceneStream& stream, LinkRecord& record) override;
  bool Register(SceneStream& stream) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~TextureState() override;

 public:
  // This state first, then its textures in unit order.
  Object* FindByName(const char* name) override;
  void FindAllByName(const char* name, std::vector<Object*>& found) override;

  int32_t GetStateType() const override;
  // The state's own controllers, then those of every texture in unit order.
  void UpdateControllers(float time) override;

  // Empties the unit and hands its texture over (null when empty); null and nothing changed
  // for a unit outside 0 to 3.
  Pointer<Texture> DetachTexture(int32_t unit);

  // The stored fields, in stream order.
  template <class Fields>
  void StreamFields(Fields& fields);

  // Makes the class's default object (no textures), holds it and enters it in
  // DefaultRenderStates; returns its state type.
  static int32_t CreateDefault();
  // Enters "ZelTextureState" in the factory map; always false.
  static bool RegisterStreamFactory();

  Pointer<Texture> Textures[UNIT_COUNT];

 private:
  static Pointer<TextureState> s_default;
};

namespace {
// Every unit that includes this header registers the class; the factory map keeps one entry.
[[maybe_unused]] const bool g_texture_state_registered = TextureState::RegisterStreamFactory();
}  // namespace

}  // namespace zel
