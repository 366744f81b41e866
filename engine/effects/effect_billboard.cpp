/*
 * Registers the billboard effect for streaming and passes its three floats through one field list
 * for loading, saving, sizing and key numbering. The first Fill with a mesh target calls Build,
 * which groups the vertices by distinct position and takes effect memory for one first-vertex
 * index and four quad vertices per group. Every Fill then rewrites the quad corners from the
 * current modelview and vertex positions. Draw fills and hands the quads to DrawFittingQuads.
 */
#include "engine/effects/effect_billboard.h"

#include <GL/gl.h>

#include <algorithm>
#include <utility>

#include "engine/effects/effect_family.h"
#include "engine/effects/held_vertices.h"
#include "engine/effects/parameter_keys.h"
#include "engine/effects/unique_positions.h"
#include "engine/effects/view_axes.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/scene/effect_type.h"
#include "engine/scene/smart_vector3f_data_container.h"

namespace zel {

const TypeRecord EffectBillboard::TYPE("EffectBillboard", &EffectState::TYPE);

bool EffectBillboard::RegisterStreamFactory() {
  EffectFamily::Register<EffectBillboard>("ZelEffectBillboard");
  // The result only initialises the registration flag declared in the header.
  return false;
}

EffectBillboard::EffectBillboard() {
  ParameterKeys keys(*this);
  StreamFields(keys);
}

EffectBillboard::~EffectBillboard() = default;

const TypeRecord& EffectBillboard::GetTypeRecord() const { return TYPE; }

template <class Fields>
void EffectBillboard::StreamFields(Fields& fields) {
  fields.Value(SizeX);
  fields.Value(SizeY);
  fields.Value(Angle);
}

void EffectBillboard::Load(SceneStream& stream, LinkRecord& record) {
  EffectState::Load(stream, record);
  FieldReader fields(stream, record);
  StreamFields(fields);
}

void EffectBillboard::Save(SceneStream& stream) {
  EffectState::Save(stream);
  FieldWriter fields(stream);
  StreamFields(fields);
}

int32_t EffectBillboard::GetDiskSize() const {
  return EffectState::GetDiskSize() + FieldSizer::Of(*this);
}

int32_t EffectBillboard::GetMemorySize() const {
  // A fixed 120 plus the name, so a billboard named glow reports 125.
  return EffectFamily::MemorySize(120, GetName());
}

std::unique_ptr<TextTree> EffectBillboard::BuildTextTree(bool expanded) {
  if (!expanded) {
    return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<EffectBillboard>, TYPE);
  }
  std::vector<OwnedText> lines;
  lines.push_back(FormatFloat("size x =", SizeX));
  lines.push_back(FormatFloat("size y =", SizeY));
  lines.push_back(FormatFloat("angle =", Angle));
  return EffectFamily::BuildTree(this, TYPE, std::move(lines));
}

int32_t EffectBillboard::GetEffectType() { return EFFECT_BILLBOARD; }

void EffectBillboard::Build(const TriMesh& mesh) {
  // Set before anything can fail, so a grouping that does not fit, or a refused memory take, is
  // not retried on later fills: the effect stays empty.
  m_built = true;
  UniquePositions unique = UniquePositions::Of(ReadVertices(mesh), HeldVertexCount(mesh));
  // Without room for the list and its quads the effect has no entries: it draws nothing.
  const auto entries = static_cast<int64_t>(unique.First.size());
  if (!unique.Fits ||
      !m_memory.Take(entries * static_cast<int64_t>(sizeof(int32_t) +
                                                    4 * sizeof(InterleavedVertex)))) {
    return;
  }
  m_first_vertices = std::move(unique.First);
  m_quads.assign(4 * m_first_vertices.size(), InterleavedVertex{});
}

bool EffectBillboard::Fill(const float modelview[16]) {
  TriMesh* mesh = EffectFamily::TargetAs<TriMesh>(*this);
  if (!mesh) return false;
  if (!m_built) Build(*mesh);
  ViewAxes axes = ViewAxes::FromModelview(modelview);
  Vector3f normal = axes.Facing;
  Vector3f::NormalizeWithTolerance(normal, 0.0f);
  if (Angle != 0.0f) {
    // Both axes roll about the view normal by Angle degrees, turning the quad about the facing
    // direction.
    axes.Right = ViewAxes::Roll(axes.Right, normal, Angle);
    axes.Up = ViewAxes::Roll(axes.Up, normal, Angle);
  }
  // These are half extents: with the default size of 100, each corner lies 50 units along Right
  // and 50 along Up from the vertex.
  const Vector3f a = Vector3f::Scale(axes.Right, SizeX * 0.5f);
  const Vector3f b = Vector3f::Scale(axes.Up, SizeY * 0.5f);
  const int32_t held = HeldVertexCount(*mesh);
  const Vector3f* positions = ReadVertices(*mesh);
  for (size_t e = 0; e < m_first_vertices.size(); ++e) {
    // A vertex the mesh no longer holds keeps its quad as last filled.
    if (m_first_vertices[e] >= held) continue;
    const Vector3f& p = positions[m_first_vertices[e]];
    // Corners run p-a-b, p+a-b, p+a+b, p-a+b, matching the uv pairs (0,0), (1,0), (1,1), (0,1)
    // below.
    const Vector3f corners[4] = {
        Vector3f::Subtract(Vector3f::Subtract(p, a), b), Vector3f::Subtract(Vector3f::Add(p, a), b),
        Vector3f::Add(Vector3f::Add(p, a), b), Vector3f::Add(Vector3f::Subtract(p, a), b)};
    const float uv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    for (int c = 0; c < 4; ++c) {
      m_quads[4 * e + c] = {uv[c][0],     uv[c][1],     normal.X,     normal.Y,
                            normal.Z,     corners[c].X, corners[c].Y, corners[c].Z};
    }
  }
  return true;
}

bool EffectBillboard::Draw() {
  float modelview[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  // Fill's result is ignored: with a target that is no mesh, the quads from the last fill are
  // drawn again.
  Fill(modelview);
  if (m_built) DrawFittingQuads(m_quads);
  return true;
}

}  // namespace zel
