#pragma once

#include <cstdint>
#include <memory>

#include "engine/foundation/pointer.h"
#include "engine/scene/geometry.h"

namespace zel {

class SmartIntDataContainer;

// A strip of line segments through the first active-quantity vertices, open or closed (then a
// segment also joins the last vertex to the first). Made by the scene stream only.
class Polyline : public Geometry {
 public:
  static const TypeRecord TYPE;

  // Open, no indices, active quantity 0.
  Polyline();

  const TypeRecord& GetTypeRecord() const override;
  // Reads the record, then makes the identity indices 0 .. vertex quantity - 1.
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~Polyline() override;

 public:
  // Shaders and resolved states when present, then the renderer's DrawPolyline.
  void Draw(Renderer& renderer) override;
  // One unit normal per vertex bisecting the bend away from it; nothing is written when the
  // normal container holds fewer elements than there are vertices.
  void ComputeNormals() override;

  bool IsClosed() const { return m_closed != 0; }
  void SetClosed(bool closed) { m_closed = closed ? 1 : 0; }
  int32_t GetActiveQuantity() const { return m_active_quantity; }
  // Kept within 0 .. vertex quantity.
  void SetActiveQuantity(int32_t quantity);
  SmartIntDataContainer* GetIndices() const { return m_indices.Get(); }

  template <class Fields>
  void StreamFields(Fields& fields);

  static bool RegisterStreamFactory();

 private:
  uint8_t m_closed = 0;
  Pointer<SmartIntDataContainer> m_indices;
  int32_t m_active_quantity = 0;
};

namespace {
[[maybe_unused]] const bool g_polyline_registered = Polyline::RegisterStreamFactory();
}  // namespace

}  // namespace zel
