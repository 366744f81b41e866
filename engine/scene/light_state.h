#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/scene/render_state.h"

namespace zel {

class Light;

// Up to eight lights. Unlike the other states, the light states on a path do not replace each
// other: a drawable sees one new state that merges the distinct lights met from the root down,
// the first eight.
class LightState : public RenderState {
 public:
  static const TypeRecord TYPE;
  static constexpr int32_t LIGHT_COUNT = 8;

  LightState();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Link(SceneStream& stream, LinkRecord& record) override;
  bool Register(SceneStream& stream) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~LightState() override;

 public:
  // This state first, then its lights in slot order.
  Object* FindByName(const char* name) override;
  void FindAllByName(const char* name, std::vector<Object*>& found) override;

  int32_t GetStateType() const override;
  // A new state (count 0: the caller's reference owns it) holding the distinct lights of
  // row[0] to row[depth], in the order met, at most eight.
  RenderState* ResolveFromStack(int32_t depth, RenderState* const* row) override;
  // The state's own controllers, then those of every light in slot order.
  void UpdateControllers(float time) override;

  // Puts the light in the first empty slot and returns the slot; LIGHT_COUNT (nothing changed)
  // for null, a light whose object ID is already held, or a full state.
  int32_t AttachLight(Light* light);

  // The stored fields, in stream order.
  template <class Fields>
  void StreamFields(Fields& fields);

  // Makes the class's default object (no lights), holds it and enters it in
  // DefaultRenderStates; returns its state type.
  static int32_t CreateDefault();
  // Enters "ZelLightState" in the factory map; always false.
  static bool RegisterStreamFactory();

  Pointer<Light> Lights[LIGHT_COUNT];

 private:
  static Pointer<LightState> s_default;
};

namespace {
// Every unit that includes this header registers the class; the factory map keeps one entry.
[[maybe_unused]] const bool g_light_state_registered = LightState::RegisterStreamFactory();
}  // namespace

}  // namespace zel
