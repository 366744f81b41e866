#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/geometry.h"

namespace zel {

// A set of points: the first active-quantity vertices. Made by the scene stream only.
class Polypoint : public Geometry {
 public:
  static const TypeRecord TYPE;

  // Active quantity 0, no indices.
  Polypoint();

  const TypeRecord& GetTypeRecord() const override;
  // Reads the record, then makes the identity indices 0 .. vertex quantity - 1.
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~Polypoint() override;

 public:
  // Shaders and resolved states when present, then the renderer's DrawPolypoint.
  void Draw(Renderer& renderer) override;
  // Points have no normals to compute.
  void ComputeNormals() override;

  int32_t GetActiveQuantity() const { return m_active_quantity; }
  // Kept within 0 .. vertex quantity.
  void SetActiveQuantity(int32_t quantity);
  // The identity indices (empty before a load).
  const std::vector<int32_t>& GetIndices() const { return m_indices; }

  template <class Fields>
  void StreamFields(Fields& fields);

  static bool RegisterStreamFactory();

 private:
  int32_t m_active_quantity = 0;
  std::vector<int32_t> m_indices;
};

namespace {
[[maybe_unused]] const bool g_polypoint_registered = Polypoint::RegisterStreamFactory();
}  // namespace

}  // namespace zel
