/*
 * Registers ConvexRegionManager with the stream factory, streams one near-point flag after the BSP
 * node's fields, and draws by finding the leaf that holds the camera. Draw takes the camera
 * location, optionally moved forward along the view direction by the near distance, and asks the
 * BSP lookup for the containing node. GetContainingRegion casts that node to a ConvexRegion. Only
 * that region is drawn, and it reaches the other regions through its portals. When the lookup does
 * not end at a region, the outside child is drawn instead.
 */
#include "engine/scene/convex_region_manager.h"

#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/camera.h"
#include "engine/scene/convex_region.h"
#include "engine/scene/renderer.h"

namespace zel {

const TypeRecord ConvexRegionManager::TYPE("ConvexRegionManager", &BspNode::TYPE);

bool ConvexRegionManager::RegisterStreamFactory() {
  FactoryMap::Register("ZelConvexRegionManager",
                       FactoryEntry{&CreateFromStreamOf<ConvexRegionManager>, &CreateNothing});
  return false;
}

ConvexRegionManager::ConvexRegionManager() = default;

ConvexRegionManager::~ConvexRegionManager() = default;

const TypeRecord& ConvexRegionManager::GetTypeRecord() const { return TYPE; }

template <class Fields>
void ConvexRegionManager::StreamFields(Fields& f) {
  f.Value(m_use_near_point);
}

void ConvexRegionManager::Load(SceneStream& stream, LinkRecord& record) {
  BspNode::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
  // Any stored byte other than 0 is folded to 1, so the flag that is read and saved again is
  // always 0 or 1.
  m_use_near_point = m_use_near_point ? 1 : 0;
}

void ConvexRegionManager::Save(SceneStream& stream) {
  BspNode::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

int32_t ConvexRegionManager::GetDiskSize() const {
  return BspNode::GetDiskSize() + FieldSizer::Of(*this);
}

int32_t ConvexRegionManager::GetMemorySize() const { return SpatialMemorySizePlus(68); }

std::unique_ptr<TextTree> ConvexRegionManager::BuildTextTree(bool expanded) {
  if (!expanded) {
    return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<ConvexRegionManager>, TYPE);
  }
  auto tree = std::make_unique<TextTree>(1, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<BspNode>, BspNode::TYPE));
  return tree;
}

ConvexRegion* ConvexRegionManager::GetContainingRegion(const Vector3f& point) {
  // CastTo gives null when the node the lookup stops at is not a ConvexRegion, and Draw takes that
  // as the camera lying outside every region.
  return static_cast<ConvexRegion*>(Object::CastTo(GetContainingNode(point), ConvexRegion::TYPE));
}

void ConvexRegionManager::Draw(Renderer& renderer) {
  Pointer<Camera> camera = renderer.GetCamera();
  // Without a camera nothing is drawn, not even the outside scene.
  if (!camera) return;
  Vector3f point = camera->GetLocation();
  if (m_use_near_point) {
    // Example: eye (0,0,0), direction (0,0,-1), near 1 gives the lookup point (0,0,-1).
    point = Vector3f::Add(point, Vector3f::Scale(camera->GetDirection(), camera->GetNear()));
  }
  if (ConvexRegion* region = GetContainingRegion(point)) {
    region->Draw(renderer);
  } else if (Pointer<Spatial> outside = GetOutside()) {
    outside->Draw(renderer);
  }
}

}  // namespace zel
