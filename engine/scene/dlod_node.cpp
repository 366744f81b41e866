/*
 * Implements a switch node that picks its active child from the camera's distance to a model-space
 * centre, each child slot having a [min, max) band. Load reads the centre and the two band arrays
 * after the SwitchNode fields and sizes the world caches to the child count. A world update
 * records only the time and the bound. At draw time the node brings its own world state up to
 * date, SelectLevel scales the bands by the world scale and compares squared distances, and
 * DrawActiveChild draws the chosen child.
 */
#include "engine/scene/dlod_node.h"

#include "engine/foundation/factory_map.h"
#include "engine/foundation/matrix3f.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/camera.h"
#include "engine/scene/renderer.h"

namespace zel {

const TypeRecord DlodNode::TYPE("DlodNode", &SwitchNode::TYPE);

bool DlodNode::RegisterStreamFactory() {
  FactoryMap::Register("ZelDlodNode", FactoryEntry{&CreateFromStreamOf<DlodNode>, &CreateNothing});
  return false;
}

DlodNode::DlodNode() = default;

DlodNode::~DlodNode() = default;

const TypeRecord& DlodNode::GetTypeRecord() const { return TYPE; }

template <class Fields>
void DlodNode::StreamFields(Fields& f) {
  f.Value(m_model_center);
  f.Array(m_model_min);
  f.Array(m_model_max);
}

void DlodNode::Load(SceneStream& stream, LinkRecord& record) {
  SwitchNode::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
  // One zeroed cache entry per child slot; SelectLevel refills the caches on every draw.
  m_world_min_squared.assign(static_cast<size_t>(GetQuantity()), 0.0f);
  m_world_max_squared.assign(static_cast<size_t>(GetQuantity()), 0.0f);
}

void DlodNode::Save(SceneStream& stream) {
  SwitchNode::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

int32_t DlodNode::GetDiskSize() const { return SwitchNode::GetDiskSize() + FieldSizer::Of(*this); }

int32_t DlodNode::GetMemorySize() const {
  return SpatialMemorySizePlus(120 + 16 * static_cast<int32_t>(m_model_min.size()));
}

std::unique_ptr<TextTree> DlodNode::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<DlodNode>, TYPE);
  auto tree = std::make_unique<TextTree>(1, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetChild(0,
                 TextTree::InitCollapsed(this, &BuildExpandedTreeOf<SwitchNode>, SwitchNode::TYPE));
  return tree;
}

void DlodNode::SetModelDistances(const std::vector<float>& minimum,
                                 const std::vector<float>& maximum) {
  // The arrays are copied as given; their length need not match the child count.
  m_model_min = minimum;
  m_model_max = maximum;
}

void DlodNode::UpdateWorldState(float time) {
  // Only the time is kept here; the node's own update waits until Draw, where the camera is known.
  m_dlod_time = time;
  UpdateWorldBound();
}

void DlodNode::Draw(Renderer& renderer) {
  Pointer<Camera> camera = renderer.GetCamera();
  if (!camera) return;
  // Brings the world transform up to date with the stored time before the centre is computed from
  // it.
  UpdateNodeWorldState(m_dlod_time);
  SelectLevel(camera->GetLocation());
  DrawActiveChild(renderer);
}

void DlodNode::SelectLevel(const Vector3f& camera_location) {
  const float scale = GetWorldScale();
  // World centre = translate + scale × (rotate × model centre).
  m_world_center = Vector3f::Add(
      GetWorldTranslate(),
      Vector3f::Scale(Matrix3f::Transform(GetWorldRotate(), m_model_center), scale));
  const size_t slots = static_cast<size_t>(GetQuantity());
  m_world_min_squared.assign(slots, 0.0f);
  m_world_max_squared.assign(slots, 0.0f);
  // A slot without a stored band keeps 0 for both ends and never qualifies.
  for (size_t i = 0; i < slots && i < m_model_min.size() && i < m_model_max.size(); ++i) {
    const float low = scale * m_model_min[i];
    const float high = scale * m_model_max[i];
    // Squared ends let the test use the squared distance without a square root. Example: model
    // band 10..20 at scale 2 gives 400..1600.
    m_world_min_squared[i] = low * low;
    m_world_max_squared[i] = high * high;
  }
  // No active child is set unless a band matches.
  SetActiveChild(SN_INVALID_CHILD);
  if (slots == 0) return;
  const float d2 =
      Vector3f::SquaredLength(Vector3f::Subtract(m_world_center, camera_location));
  for (size_t i = 0; i < slots; ++i) {
    // Ends at the shorter of the two arrays.
    if (i >= m_model_min.size() || i >= m_model_max.size()) break;
    // Bands are half-open and the first match wins. With [0,10) and [10,50), a camera exactly 10
    // away (d2=100) picks slot 1.
    if (m_world_min_squared[i] <= d2 && d2 < m_world_max_squared[i]) {
      SetActiveChild(static_cast<int32_t>(i));
      return;
    }
  }
}

}  // namespace zel
