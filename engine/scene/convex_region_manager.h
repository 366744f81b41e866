#pragma once

#include <cstdint>

#include "engine/scene/bsp_node.h"

namespace zel {

class ConvexRegion;

// The root of a BSP tree whose leaves are convex regions. Drawing it draws only the region that
// holds the camera (the others appear through its portals), or the outside scene in slot 1 when
// the camera lies in no region.
class ConvexRegionManager : public BspNode {
 public:
  static const TypeRecord TYPE;

  ConvexRegionManager();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~ConvexRegionManager() override;

 public:
  void Draw(Renderer& renderer) override;

  // The scene outside all regions (slot 1), or null.
  Pointer<Spatial> GetOutside() const { return GetChild(THIRD_CHILD); }
  // The region of the tree that holds the world point; null when the lookup ends elsewhere.
  // No reference is added to the result.
  ConvexRegion* GetContainingRegion(const Vector3f& point);

  // When set, the camera's region is looked up at the centre of the near window, not the eye.
  bool GetUseNearPoint() const { return m_use_near_point != 0; }
  void SetUseNearPoint(bool use) { m_use_near_point = use ? 1 : 0; }

  template <class Fields>
  void StreamFields(Fields& fields);

  static bool RegisterStreamFactory();

 private:
  uint8_t m_use_near_point = 0;
};

namespace {
[[maybe_unused]] const bool g_convex_region_manager_registered =
    ConvexRegionManager::RegisterStreamFactory();
}  // namespace

}  // namespace zel
