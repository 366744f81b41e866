/*
 * Finds once which vertices of the target mesh are the first at each distinct position, averages
 * the normals of each position group, and reserves 12 interleaved vertices per entry in the
 * document's memory. Every Draw then calls Fill, which rewrites those quads from the mesh's
 * current positions and normals and the parameters A, B, C, Angle and SmoothNormals, before
 * DrawFittingQuads draws them. Build runs only from Fill and only while m_built is false.
 * StreamFields is the single field order used for parameter keys, Load, Save and the disk size.
 */
#include "engine/effects/effect_spikes.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/effects/effect_family.h"
#include "engine/effects/held_vertices.h"
#include "engine/effects/parameter_keys.h"
#include "engine/effects/unique_positions.h"
#include "engine/effects/view_axes.h"
#include "engine/foundation/math_constants.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/scene/effect_type.h"
#include "engine/scene/render_state.h"
#include "engine/scene/smart_vector3f_data_container.h"

namespace zel {

namespace {

// Vertices whose normals the mesh's arrays hold.
int32_t HeldNormalCount(const TriMesh& mesh) {
  const SmartVector3fDataContainer* normals = mesh.GetNormalContainer();
  // No container, or no readable normal array, gives 0; the outer max keeps a negative quantity
  // from producing a negative count.
  if (!normals || !ReadNormals(mesh)) return 0;
  return std::max(0, std::min(mesh.GetVertexQuantity(), normals->GetQuantity()));
}

// Normalised when longer than the tolerance, else zero.
Vector3f UnitOrZero(Vector3f v) {
  if (Vector3f::NormalizeWithTolerance(v, EPSILON) == 0.0f) return Vector3f::ZERO;
  return v;
}

Vector3f Corner(const Vector3f& p, const Vector3f& x, float sx, const Vector3f& y, float sy) {
  return Vector3f::Add(p, Vector3f::Add(Vector3f::Scale(x, sx), Vector3f::Scale(y, sy)));
}

// Four corners in the order (-, -), (+, -), (+, +), (-, +), half the sizes along x and y.
void WriteQuad(InterleavedVertex* out, const EffectSpikes::QuadShape& shape, const Vector3f& p,
               const Vector3f& normal, const Vector3f& x, const Vector3f& y) {
  const float hx = shape.SizeX / 2.0f;
  const float hy = shape.SizeY / 2.0f;
  // Corner c takes sign pair c and texture coordinate c. For example, with the default 5 x 5 size,
  // corner 0 is p - 2.5x - 2.5y with uv (0, 0).
  const float signs[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
  const float uv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
  for (int c = 0; c < 4; ++c) {
    const Vector3f corner = Corner(p, x, signs[c][0] * hx, y, signs[c][1] * hy);
    // A flip mirrors the coordinate, so with FlipX set corner 0 gets u = 1 instead of 0.
    const float u = shape.FlipX ? 1.0f - uv[c][0] : uv[c][0];
    const float v = shape.FlipY ? 1.0f - uv[c][1] : uv[c][1];
    out[c] = {u, v, normal.X, normal.Y, normal.Z, corner.X, corner.Y, corner.Z};
  }
}

template <class Fields>
void StreamShape(Fields& fields, EffectSpikes::QuadShape& shape) {
  // Four fields per shape, sizes before flags; A, B and C therefore take consecutive runs of four
  // keys.
  fields.Value(shape.SizeX);
  fields.Value(shape.SizeY);
  StreamFlag(fields, shape.FlipX);
  StreamFlag(fields, shape.FlipY);
}

void AddShapeLines(std::vector<OwnedText>& lines, const EffectSpikes::QuadShape& shape,
                   const char* name) {
  const std::string prefix(name);
  lines.push_back(FormatFloat((prefix + " size x =").c_str(), shape.SizeX));
  lines.push_back(FormatFloat((prefix + " size y =").c_str(), shape.SizeY));
  lines.push_back(FormatBool(shape.FlipX != 0, (prefix + " flip x =").c_str()));
  lines.push_back(FormatBool(shape.FlipY != 0, (prefix + " flip y =").c_str()));
}

}  // namespace

const TypeRecord EffectSpikes::TYPE("EffectSpikes", &EffectState::TYPE);

bool EffectSpikes::RegisterStreamFactory() {
  EffectFamily::Register<EffectSpikes>("ZelEffectSpikes");
  return false;
}

EffectSpikes::EffectSpikes() {
  // Walking the fields once with ParameterKeys is what ties each parameter's key to its stream
  // position.
  ParameterKeys keys(*this);
  StreamFields(keys);
}

EffectSpikes::~EffectSpikes() = default;

const TypeRecord& EffectSpikes::GetTypeRecord() const { return TYPE; }

template <class Fields>
void EffectSpikes::StreamFields(Fields& fields) {
  StreamShape(fields, A);
  StreamShape(fields, B);
  StreamShape(fields, C);
  fields.Value(Angle);
  StreamFlag(fields, SmoothNormals);
}

void EffectSpikes::Load(SceneStream& stream, LinkRecord& record) {
  // The base part comes first, then the fields in StreamFields order; Save writes in the same
  // order, so both must change together.
  EffectState::Load(stream, record);
  FieldReader fields(stream, record);
  StreamFields(fields);
}

void EffectSpikes::Save(SceneStream& stream) {
  EffectState::Save(stream);
  FieldWriter fields(stream);
  StreamFields(fields);
}

int32_t EffectSpikes::GetDiskSize() const {
  // The same field walk used by Load and Save measures the fields.
  return EffectState::GetDiskSize() + FieldSizer::Of(*this);
}

int32_t EffectSpikes::GetMemorySize() const { return EffectFamily::MemorySize(152, GetName()); }

std::unique_ptr<TextTree> EffectSpikes::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<EffectSpikes>, TYPE);
  std::vector<OwnedText> lines;
  // The count is 0 until the first build, and stays 0 when that build found no room.
  lines.push_back(FormatInt(GetSpikeCount(), "spikes count ="));
  AddShapeLines(lines, A, "A");
  AddShapeLines(lines, B, "B");
  AddShapeLines(lines, C, "C");
  lines.push_back(FormatFloat("angle =", Angle));
  lines.push_back(FormatBool(SmoothNormals != 0, "smooth normals ="));
  return EffectFamily::BuildTree(this, TYPE, std::move(lines));
}

int32_t EffectSpikes::GetEffectType() { return EFFECT_SPIKES; }

void EffectSpikes::Build(const TriMesh& mesh) {
  // Set before any early return, so a build that found no room is not tried again: the effect
  // stays empty.
  m_built = true;
  const int32_t held = HeldVertexCount(mesh);
  UniquePositions unique = UniquePositions::Of(ReadVertices(mesh), held);
  // Without room for the list, its averaged normals and its quads the effect has no entries:
  // it draws nothing.
  const auto entries = static_cast<int64_t>(unique.First.size());
  // Each entry needs one int32 vertex index, one Vector3f averaged normal and 12 interleaved
  // vertices; 100 entries ask for 100 times that sum.
  if (!unique.Fits ||
      !m_memory.Take(entries * static_cast<int64_t>(sizeof(int32_t) + sizeof(Vector3f) +
                                                    12 * sizeof(InterleavedVertex)))) {
    return;
  }
  m_first_vertices = std::move(unique.First);
  // EntryOf maps each held vertex to its position entry, so vertices that share a position add
  // their normals into one sum.
  m_averaged_normals.assign(m_first_vertices.size(), Vector3f::ZERO);
  const Vector3f* normals = ReadNormals(mesh);
  const int32_t held_normals = HeldNormalCount(mesh);
  // Only vertices that have both a held position and a held normal contribute; an entry with none
  // keeps a zero sum.
  for (int32_t i = 0; i < held && i < held_normals; ++i) {
    Vector3f& sum = m_averaged_normals[static_cast<size_t>(unique.EntryOf[i])];
    sum = Vector3f::Add(sum, normals[i]);
  }
  // Each sum is normalised in place; the return value is not used.
  for (Vector3f& sum : m_averaged_normals) Vector3f::NormalizeWithTolerance(sum, 1e-6f);
  m_quads.assign(12 * m_first_vertices.size(), InterleavedVertex{});
}

bool EffectSpikes::Fill() {
  TriMesh* mesh = EffectFamily::TargetAs<TriMesh>(*this);
  if (!mesh) return false;
  // The entry list is made only once, so later changes in the mesh's vertex count do not add or
  // remove spikes.
  if (!m_built) Build(*mesh);
  const int32_t held = HeldVertexCount(*mesh);
  const int32_t held_normals = HeldNormalCount(*mesh);
  const Vector3f* positions = ReadVertices(*mesh);
  const Vector3f* normals = ReadNormals(*mesh);
  for (size_t e = 0; e < m_first_vertices.size(); ++e) {
    const int32_t vertex = m_first_vertices[e];
    // A vertex the mesh no longer holds keeps its spike as last filled.
    if (vertex >= held) continue;
    const Vector3f& p = positions[vertex];
    Vector3f n = Vector3f::ZERO;
    // SmoothNormals uses the averaged normal of the entry; otherwise the vertex's own normal is
    // used when it is held, else zero.
    if (SmoothNormals) {
      n = m_averaged_normals[e];
    } else if (vertex < held_normals) {
      n = normals[vertex];
    }
    // (n.Y, -n.X, 0) is perpendicular to n in the x-y plane: n = (1, 0, 0) gives (0, -1, 0), while
    // n = (0, 0, 1) gives zero and falls back to the x axis.
    Vector3f t = UnitOrZero({n.Y, -n.X, 0.0f});
    if (t == Vector3f::ZERO) t = {1.0f, 0.0f, 0.0f};
    // Rolls the tangent about the normal by Angle, which turns the whole spike about the normal.
    if (Angle != 0.0f) t = ViewAxes::Roll(t, n, Angle);
    // With a zero normal, t is the x axis and s is zero, so the quads spanned by n or s collapse.
    const Vector3f s = UnitOrZero(Vector3f::Cross(t, n));
    InterleavedVertex* out = &m_quads[12 * e];
    // A spans t and s with normal n; B spans n and s with normal t; C spans t and n with normal s,
    // so B's size x and C's size y lie along the normal.
    WriteQuad(out, A, p, n, t, s);
    WriteQuad(out + 4, B, p, t, n, s);
    WriteQuad(out + 8, C, p, s, t, n);
  }
  return true;
}

bool EffectSpikes::Draw() {
  // Fill's result is ignored; when the target is no mesh, the quads from the last fill are drawn
  // again.
  Fill();
  if (m_built) DrawFittingQuads(m_quads);
  return true;
}

}  // namespace zel
