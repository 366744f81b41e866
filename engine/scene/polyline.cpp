#include "engine/scene/polyline.h"

#include <algorithm>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/link_record.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/foundation/vector3f.h"
#include "engine/scene/renderer.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "engine/scene/stored_vertex_quantity.h"

namespace zel {

namespace {

// Closed flag, index reference and active quantity.
constexpr int32_t kOwnMemorySize = 12;
constexpr float kUnitTolerance = 1.1920929e-7f;

Vector3f Unit(const Vector3f& v) {
  const float length = Vector3f::Length(v);
  if (length > kUnitTolerance) return Vector3f(v.X / length, v.Y / length, v.Z / length);
  return Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f Minus(const Vector3f& a, const Vector3f& b) {
  return Vector3f(a.X - b.X, a.Y - b.Y, a.Z - b.Z);
}

// The unit bisector at `at` pointing away from the bend towards its two neighbours.
Vector3f Bisector(const Vector3f& previous, const Vector3f& at, const Vector3f& next) {
  const Vector3f a = Unit(Minus(previous, at));
  const Vector3f b = Unit(Minus(next, at));
  return Unit(Vector3f(-(a.X + b.X), -(a.Y + b.Y), -(a.Z + b.Z)));
}

}  // namespace

const TypeRecord Polyline::TYPE("Polyline", &Geometry::TYPE);

bool Polyline::RegisterStreamFactory() {
  FactoryMap::Register("ZelPolyline", FactoryEntry{&CreateFromStreamOf<Polyline>, &CreateNothing});
  return false;
}

Polyline::Polyline() = default;

Polyline::~Polyline() { m_indices = nullptr; }

const TypeRecord& Polyline::GetTypeRecord() const { return TYPE; }

template <class Fields>
void Polyline::StreamFields(Fields& f) {
  f.Value(m_closed);
  f.Value(m_active_quantity);
}

void Polyline::Load(SceneStream& stream, LinkRecord& record) {
  Geometry::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
  // Any non-zero byte means closed; it is kept as stored so the record saves unchanged.
  const int32_t quantity = CheckStoredVertexQuantity(stream, GetVertexQuantity());
  m_indices = new SmartIntDataContainer(quantity);
  std::vector<int32_t>& indices = m_indices->Elements();
  for (int32_t i = 0; i < quantity; ++i) indices[static_cast<size_t>(i)] = i;
  // Drawing takes the active quantity as a count of vertices: never more than there are.
  SetActiveQuantity(m_active_quantity);
}

void Polyline::Save(SceneStream& stream) {
  Geometry::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

int32_t Polyline::GetDiskSize() const { return Geometry::GetDiskSize() + FieldSizer::Of(*this); }

int32_t Polyline::GetMemorySize() const {
  return Spatial::GetMemorySize() + kOwnMemorySize + 4 * std::max(GetVertexQuantity(), 0);
}

std::unique_ptr<TextTree> Polyline::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Polyline>, TYPE);
  auto tree = std::make_unique<TextTree>(2, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetString(1, FormatBool(IsClosed(), "closed ="));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Geometry>, Geometry::TYPE));
  return tree;
}

void Polyline::Draw(Renderer& renderer) {
  ApplyShadersAndStates(renderer);
  renderer.DrawPolyline(*this);
}

void Polyline::ComputeNormals() {
  SmartVector3fDataContainer* positions = GetVertexContainer();
  SmartVector3fDataContainer* normals = GetNormalContainer();
  const int32_t n = GetVertexQuantity();
  // The end vertices copy or wrap to their neighbours, so fewer than two vertices have no
  // normal; containers shorter than the vertices would be read or written past their end.
  if (n < 2 || !positions || !normals || positions->GetQuantity() < n ||
      normals->GetQuantity() < n) {
    return;
  }
  const std::vector<Vector3f>& p = positions->Elements();
  std::vector<Vector3f>& out = normals->Elements();
  for (int32_t i = 1; i + 1 < n; ++i) {
    out[static_cast<size_t>(i)] = Bisector(p[static_cast<size_t>(i - 1)],
                                           p[static_cast<size_t>(i)], p[static_cast<size_t>(i + 1)]);
  }
  const size_t last = static_cast<size_t>(n - 1);
  // Two vertices enclose nothing: a closed pair is bent like an open one.
  if (IsClosed() && n >= 3) {
    out[0] = Bisector(p[last], p[0], p[1]);
    out[last] = Bisector(p[last - 1], p[last], p[0]);
  } else if (n >= 3) {
    out[0] = out[1];
    out[last] = out[last - 1];
  } else {
    // One segment: no bend, so the straight-run zero normal.
    out[0] = Vector3f(0.0f, 0.0f, 0.0f);
    out[1] = Vector3f(0.0f, 0.0f, 0.0f);
  }
}

void Polyline::SetActiveQuantity(int32_t quantity) {
  m_active_quantity = std::clamp(quantity, 0, std::max(GetVertexQuantity(), 0));
}

}  // namespace zel
