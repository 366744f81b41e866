#pragma once

#include <cstdint>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/scene/bsp_node.h"
#include "engine/scene/portal.h"

namespace zel {

// A leaf of a BSP tree that holds the objects of one convex cell and the portals leading out of
// it. Its contents are ordinary children in slot 1 or above slot 2 (slots 0 and 2 stay empty so
// the tree's lookup stops here). Drawing it draws the neighbours seen through its portals, then
// its own children.
class ConvexRegion : public BspNode {
 public:
  static const TypeRecord TYPE;

  ConvexRegion();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Link(SceneStream& stream, LinkRecord& record) override;
  bool Register(SceneStream& stream) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~ConvexRegion() override;

 public:
  // The node search, then the portals in order.
  Object* FindByName(const char* name) override;
  void FindAllByName(const char* name, std::vector<Object*>& found) override;

  // Every portal, first to last, then every child in slot order through DrawIfVisible. A region
  // already on the current chain of portals is not entered again.
  void Draw(Renderer& renderer) override;
  // How many regions one draw may pass through, portal after portal: a stored chain of
  // regions longer than any scene needs would otherwise recurse until the stack runs out.
  static constexpr int32_t MAX_PORTAL_DEPTH = 64;
  // How many region entries a frame may make in all, over every region drawn from outside any
  // region (outside a frame, each such draw on its own): every region reached again by another
  // chain is drawn again, so a stored row of regions with two portals into the next would be
  // entered 2^n - 1 times, and each of a hundred sibling regions could make as many. Every
  // portal's draw also takes its culling work from the frame's steps (Portal::GetDrawSteps).
  // Once either is spent no further portal is drawn; the regions entered still draw their own
  // children.
  static constexpr int32_t MAX_REGION_ENTRIES = 4096;
  // Node's world update, then the portals' world vertices from the world triple. The world
  // plane stays as it is: nothing consults a leaf's plane.
  void UpdateWorldState(float time) override;

  int32_t GetPortalCount() const { return static_cast<int32_t>(m_portals.size()); }
  // The portal at the index; null outside the list or for a stored id that did not resolve.
  Pointer<Portal> GetPortal(int32_t index) const;
  // For regions built in code: appends the portal (null is refused).
  bool AddPortal(Portal* portal);
  bool IsDrawing() const { return m_drawing != 0; }

  template <class Fields>
  void StreamFields(Fields& fields);

  static bool RegisterStreamFactory();

 private:
  // Counted: a portal stays alive as long as anything (the region, the stream that loaded it)
  // still holds it.
  std::vector<Pointer<Portal>> m_portals;
  uint8_t m_drawing = 0;
};

namespace {
[[maybe_unused]] const bool g_convex_region_registered = ConvexRegion::RegisterStreamFactory();
}  // namespace

}  // namespace zel
