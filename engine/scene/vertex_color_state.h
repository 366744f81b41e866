#pragma once

#include <cstdint>
#include <memory>

#include "engine/foundation/pointer.h"
#include "engine/scene/render_state.h"

namespace zel {

// Whether vertex colours drive a material colour, and which one on which faces. Flags are bytes (0
// or 1) and enumerations int32 (keeping any stored value), so the track controllers can write them
// through the keyed values.
class VertexColorState : public RenderState {
 public:
  static const TypeRecord TYPE;

  enum VertexColorSource : int32_t {
    EMISSION = 0,
    AMBIENT = 1,
    DIFFUSE = 2,
    SPECULAR = 3,
    AMBIENT_AND_DIFFUSE = 4
  };
  enum MaterialFace : int32_t { FRONT = 0, BACK = 1, FRONT_AND_BACK = 2 };

  VertexColorState();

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
  // Enters "ZelVertexColorState" in the factory map; always false.
  static bool RegisterStreamFactory();

  uint8_t Enabled = 0;                   // key 1526
  int32_t Source = AMBIENT_AND_DIFFUSE;  // key 1524
  int32_t Face = FRONT_AND_BACK;         // key 1525

 protected:
  ~VertexColorState() override;

 private:
  // Holds the default object from start-up to exit.
  static Pointer<VertexColorState> s_default;
};

namespace {
// Every unit that includes this header registers the class; the factory map keeps one entry.
[[maybe_unused]] const bool g_vertex_color_state_registered =
    VertexColorState::RegisterStreamFactory();
}  // namespace

}  // namespace zel
