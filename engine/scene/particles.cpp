/*
 * Builds camera-facing quads for a point set and keeps them current for drawing. Load reads the
 * active quantity, size adjust, one size per vertex and five texture flags, clamps the quantity
 * and builds a TriMesh with four corners and two triangles per vertex. Link rebuilds that mesh
 * once the normal and colour containers are linked. Draw asks the renderer for its camera, and
 * GenerateParticles rewrites the mesh's corner positions from each centre, its size and the
 * camera's up and left axes taken into model space. Everything else in the quad mesh stays as
 * BuildQuadMesh made it until the next build replaces the whole mesh.
 */
#include "engine/scene/particles.h"

#include <algorithm>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/link_record.h"
#include "engine/foundation/matrix3f.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/camera.h"
#include "engine/scene/renderer.h"
#include "engine/scene/smart_color_rgb_data_container.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/smart_vector2f_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "engine/scene/stored_vertex_quantity.h"
#include "engine/scene/tri_mesh.h"

namespace zel {

namespace {

// Active quantity, sizes, size adjust, quad mesh and the five flags.
constexpr int32_t kOwnMemorySize = 28;
// Corners per quad. Every per-corner container is indexed kCorners * particle + corner.
constexpr int32_t kCorners = 4;

// Texture corners of every quad, in corner order.
const Vector2f kCornerCoordinates[kCorners] = {
    Vector2f(0.0f, 0.0f), Vector2f(0.0f, 1.0f), Vector2f(1.0f, 1.0f), Vector2f(1.0f, 0.0f)};

// Four copies of each particle's element; an empty container for a source without elements.
// A source shorter than the particles leaves the later quads zero.
template <class Container>
Pointer<Container> SpreadToCorners(const Container* source, int32_t quantity) {
  // A missing or empty source yields an empty container, not 4 * quantity zeroed elements.
  if (!source || source->IsEmpty()) return new Container();
  Pointer<Container> spread(new Container(kCorners * quantity));
  // Example: quantity 10 and a source of 6 colours fill corners 0 to 23; corners 24 to 39 keep
  // their initial values.
  const int32_t copied = std::min(quantity, source->GetQuantity());
  for (int32_t k = 0; k < copied; ++k) {
    // Corner c of particle k sits at 4k + c, so particle 2 fills slots 8 to 11 with four copies of
    // element 2.
    for (int32_t c = 0; c < kCorners; ++c) spread->Set(kCorners * k + c, *source->At(k));
  }
  return spread;
}

// One texture set: the four unit-square corners repeated per particle, or an empty container when
// the set's flag is off.
Pointer<SmartVector2fDataContainer> CornerCoordinates(bool used, int32_t quantity) {
  if (!used) return new SmartVector2fDataContainer();
  Pointer<SmartVector2fDataContainer> corners(new SmartVector2fDataContainer(kCorners * quantity));
  for (int32_t k = 0; k < quantity; ++k) {
    for (int32_t c = 0; c < kCorners; ++c) corners->Set(kCorners * k + c, kCornerCoordinates[c]);
  }
  return corners;
}

// p + s * v, component by component. A negative s goes the other way along v.
Vector3f Along(const Vector3f& p, float s, const Vector3f& v) {
  return Vector3f(p.X + s * v.X, p.Y + s * v.Y, p.Z + s * v.Z);
}

}  // namespace

const TypeRecord Particles::TYPE("Particles", &Geometry::TYPE);

// Registers the stream name with the factory. It returns false whatever happens; the call exists
// so that it runs when g_particles_registered is initialised.
bool Particles::RegisterStreamFactory() {
  FactoryMap::Register("ZelParticles",
                       FactoryEntry{&CreateFromStreamOf<Particles>, &CreateNothing});
  return false;
}

Particles::Particles() = default;

Particles::~Particles() {
  m_sizes.clear();
  m_quad_mesh = nullptr;
}

const TypeRecord& Particles::GetTypeRecord() const { return TYPE; }

// One field order serves reading, writing and sizing, so changing it changes the stored form for
// all three. Flag 0 comes before the sizes and flags 1 to 4 after them. The sizes are streamed
// against the vertex quantity, which Geometry's fields have already set by the time Load gets
// here.
template <class Fields>
void Particles::StreamFields(Fields& f) {
  f.Value(m_active_quantity);
  f.Value(m_size_adjust);
  f.Value(m_use_texture[0]);
  f.Sized(m_sizes, GetVertexQuantity());
  f.Values(&m_use_texture[1], USE_TEXTURE_FLAGS - 1);
}

void Particles::Load(SceneStream& stream, LinkRecord& record) {
  Geometry::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
  // The quads cost far more memory than the stored sizes: the quantity must also be one whose
  // centres the block could hold.
  CheckStoredVertexQuantity(stream, GetVertexQuantity());
  // After a failed read or a failed quantity check, neither the clamp nor the mesh build runs.
  if (!stream.IsGood()) return;
  // Quads are generated for the first active-quantity particles: never more than there are.
  SetActiveQuantity(m_active_quantity);
  // This build uses whatever normals and colours exist before linking. Link builds the mesh again.
  BuildQuadMesh();
}

void Particles::Link(SceneStream& stream, LinkRecord& record) {
  Geometry::Link(stream, record);
  // The normals and colours the quads copy are known only now that the containers are linked.
  if (stream.IsGood()) BuildQuadMesh();
}

void Particles::Save(SceneStream& stream) {
  Geometry::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

// Geometry's figure plus the same StreamFields order, measured by FieldSizer.
int32_t Particles::GetDiskSize() const { return Geometry::GetDiskSize() + FieldSizer::Of(*this); }

// Spatial's figure plus 28 for the own fields, 4 bytes per size, and the quad mesh's own figure.
// Example: 10 sizes and no mesh add 28 + 40 = 68.
int32_t Particles::GetMemorySize() const {
  return Spatial::GetMemorySize() + kOwnMemorySize + 4 * static_cast<int32_t>(m_sizes.size()) +
         (m_quad_mesh ? m_quad_mesh->GetMemorySize() : 0);
}

std::unique_ptr<TextTree> Particles::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Particles>, TYPE);
  // Eight lines (header, active quantity, size adjust, five flags) and two children: the collapsed
  // Geometry part and the sizes list.
  auto tree = std::make_unique<TextTree>(8, 0, 2, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetString(1, FormatInt(m_active_quantity, "active quantity ="));
  tree->SetString(2, FormatFloat("size adjust =", m_size_adjust));
  tree->SetString(3, FormatBool(m_use_texture[0] != 0, "use texture0 ="));
  tree->SetString(4, FormatBool(m_use_texture[1] != 0, "use texture1 ="));
  tree->SetString(5, FormatBool(m_use_texture[2] != 0, "use texture2 ="));
  tree->SetString(6, FormatBool(m_use_texture[3] != 0, "use texture3 ="));
  tree->SetString(7, FormatBool(m_use_texture[BUMP_FLAG] != 0, "use textureB ="));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Geometry>, Geometry::TYPE));
  const int32_t count = static_cast<int32_t>(m_sizes.size());
  // One title line plus one line per size.
  auto sizes = std::make_unique<TextTree>(1 + count, 0, 0, 0);
  sizes->SetString(0, CopyText("sizes"));
  for (int32_t i = 0; i < count; ++i) {
    sizes->SetString(1 + i, FormatPrintf("%f", static_cast<double>(m_sizes[static_cast<size_t>(i)])));
  }
  tree->SetChild(1, std::move(sizes));
  return tree;
}

void Particles::Draw(Renderer& renderer) {
  // The quads face the camera; without one there is nothing they could face.
  Pointer<Camera> camera = renderer.GetCamera();
  if (!camera) return;
  GenerateParticles(*camera);
  camera = nullptr;
  ApplyShadersAndStates(renderer);
  renderer.DrawParticles(*this);
}

void Particles::GenerateParticles(const Camera& camera) {
  // No mesh exists before a load has built one, so there are no corners to write.
  if (!m_quad_mesh) return;
  SmartVector3fDataContainer* centres = GetVertexContainer();
  SmartVector3fDataContainer* corners = m_quad_mesh->GetVertexContainer();
  if (!centres || !corners) return;
  const Vector3f& up = camera.GetUp();
  const Vector3f& left = camera.GetLeft();
  // ±(up + left) and ±(up − left) reach the four corners of a square about the centre. With unit,
  // perpendicular axes, the square extends s along up and along left.
  const Vector3f sum(up.X + left.X, up.Y + left.Y, up.Z + left.Z);
  const Vector3f difference(up.X - left.X, up.Y - left.Y, up.Z - left.Z);
  // The corners are model-space positions, so the camera's axes are taken into model space,
  // through the placement the quads are drawn under.
  const Matrix3f rotate = GetRenderPlacement().Rotate;
  const Vector3f a = Matrix3f::TransposeTransform(rotate, sum);
  const Vector3f b = Matrix3f::TransposeTransform(rotate, difference);
  // The controller may change the centres and the active quantity between frames: only the
  // particles whose centre, size and four corners all exist are written.
  const int32_t count = std::min({m_active_quantity, centres->GetQuantity(),
                                  static_cast<int32_t>(m_sizes.size()),
                                  corners->GetQuantity() / kCorners});
  // Example: active 10, 8 centres, 10 sizes and 40 corners give min = 8, so only 8 quads are
  // written.
  for (int32_t i = 0; i < count; ++i) {
    // The quad's half-extent. A size adjust of 0 (the default) collapses every quad onto its
    // centre.
    const float s = m_sizes[static_cast<size_t>(i)] * m_size_adjust;
    const Vector3f& p = *centres->At(i);
    // The corners go round the square (up and left negated, up, up and left, left), matching
    // kCornerCoordinates and the index pattern 0-1-2, 0-2-3.
    corners->Set(kCorners * i + 0, Along(p, -s, a));
    corners->Set(kCorners * i + 1, Along(p, s, b));
    corners->Set(kCorners * i + 2, Along(p, s, a));
    corners->Set(kCorners * i + 3, Along(p, -s, b));
  }
}

void Particles::BuildQuadMesh() {
  // A negative vertex quantity counts as 0, which gives an empty mesh instead of a negative
  // container size.
  const int32_t q = std::max(GetVertexQuantity(), 0);
  // Positions are only allocated here. GenerateParticles fills them before each draw.
  Pointer<SmartVector3fDataContainer> positions(new SmartVector3fDataContainer(kCorners * q));
  Pointer<SmartVector3fDataContainer> normals = SpreadToCorners(GetNormalContainer(), q);
  Pointer<SmartColorRGBDataContainer> colors = SpreadToCorners(GetColorContainer(), q);
  Pointer<SmartVector2fDataContainer> sets[USE_TEXTURE_FLAGS];
  for (int32_t set = 0; set < USE_TEXTURE_FLAGS; ++set) {
    sets[set] = CornerCoordinates(m_use_texture[set] != 0, q);
  }
  // Six indices per quad split it on the corner 0 to corner 2 diagonal. For particle 3 the
  // triangles are 12, 13, 14 and 12, 14, 15.
  Pointer<SmartIntDataContainer> indices(new SmartIntDataContainer(6 * q));
  std::vector<int32_t>& index = indices->Elements();
  for (int32_t k = 0; k < q; ++k) {
    int32_t* t = &index[static_cast<size_t>(6 * k)];
    const int32_t first = kCorners * k;
    t[0] = first;
    t[1] = first + 1;
    t[2] = first + 2;
    t[3] = first;
    t[4] = first + 2;
    t[5] = first + 3;
  }
  // Replaces any earlier quad mesh: 4q vertices and 2q triangles, so 10 particles give 40 and 20.
  m_quad_mesh = new TriMesh(kCorners * q, positions.Get(), normals.Get(), colors.Get(),
                            sets[0].Get(), 2 * q, indices.Get(), sets[1].Get(), sets[2].Get(),
                            sets[3].Get(), sets[BUMP_FLAG].Get(), nullptr, nullptr,
                            new SmartIntDataContainer());
  m_quad_mesh->SetPrimitiveType(TriMesh::TRIANGLES);
}

void Particles::SetActiveQuantity(int32_t quantity) {
  // Clamped against the vertex quantity so no quad is generated past the centres. Example: 50 with
  // 40 vertices becomes 40, and −3 becomes 0.
  m_active_quantity = std::clamp(quantity, 0, std::max(GetVertexQuantity(), 0));
}

bool Particles::GetUseTexture(int32_t set) const {
  // An out-of-range set reads as false instead of indexing past the flags.
  return set >= 0 && set < USE_TEXTURE_FLAGS && m_use_texture[set] != 0;
}

void Particles::SetUseTexture(int32_t set, bool use) {
  // An out-of-range set is ignored. A change reaches the quads only at the next BuildQuadMesh,
  // since only that method reads the flags.
  if (set >= 0 && set < USE_TEXTURE_FLAGS) m_use_texture[set] = use ? 1 : 0;
}

Pointer<TriMesh> Particles::GetQuadMesh() const { return m_quad_mesh; }

}  // namespace zel
