#pragma once

#include <cstdint>
#include <memory>

#include "engine/foundation/pointer.h"
#include "engine/scene/render_state.h"

namespace zel {

// Depth offset of polygons: Scale is the slope factor, Bias the constant offset in depth units.
// Flags are bytes (0 or 1), so the track controllers can write them through the keyed values.
class PolygonOffsetState : public RenderState {
 public:
  static const TypeRecord TYPE;

  PolygonOffsetState();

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
  // Enters "ZelPolygonOffsetState" in the factory map; always false.
  static bool RegisterStreamFactory();

  uint8_t FillEnabled = 0;   // key 1424
  uint8_t LineEnabled = 0;   // key 1425
  uint8_t PointEnabled = 0;  // key 1426
  float Scale = -1.0f;       // key 1427
  float Bias = -2.0f;        // key 1428

 protected:
  ~PolygonOffsetState() override;

 private:
  // Holds the default object from start-up to exit.
  static Pointer<PolygonOffsetState> s_default;
};

namespace {
// Every unit that includes this header registers the class; the factory map keeps one entry.
[[maybe_unused]] const bool g_polygon_offset_state_registered =
    PolygonOffsetState::RegisterStreamFactory();
}  // namespace

}  // namespace zel
