/*
 * Implements the triangle mesh's streaming, text tree, cloning, drawing, reallocation and triangle
 * lookup. Load, Link, Register and Save each run Geometry's part first and then the same
 * StreamFields template, so all of them see the mesh's fields in one order. A mesh with smoothing
 * groups is registered and saved without its normal reference. PostLoad then computes those
 * normals again.
 */
#include "engine/scene/tri_mesh.h"

#include <utility>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/link_record.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/pixel_shader.h"
#include "engine/scene/renderer.h"
#include "engine/scene/vertex_shader.h"

namespace zel {

namespace {

// Indexed by PrimitiveType value, so the order must follow the enum from POINTS (0) to POLYGON
// (9).
const char* const kPrimitiveNames[] = {"POINTS",     "LINES",          "LINE_LOOP",    "LINE_STRIP",
                                       "TRIANGLES",  "TRIANGLE_STRIP", "TRIANGLE_FAN", "QUADS",
                                       "QUAD_STRIP", "POLYGON"};
// The bound used by PrimitiveTypeName and the text tree; it must equal the length of
// kPrimitiveNames.
constexpr int32_t kPrimitiveNameCount = 10;

// Memory of the mesh's own fields.
constexpr int32_t kOwnMemorySize = 40;

}  // namespace

const TypeRecord TriMesh::TYPE("TriMesh", &Geometry::TYPE);

bool TriMesh::RegisterStreamFactory() {
  // The return value only initialises the header's registration variable; the factory map keeps
  // one entry however many units include the header.
  FactoryMap::Register("ZelTriMesh", FactoryEntry{&CreateFromStreamOf<TriMesh>, &CreateNothing});
  return false;
}

// The containers are empty rather than null, so a default mesh has no smoothing groups and builds
// no tables.
TriMesh::TriMesh()
    : m_indices(new SmartIntDataContainer()), m_smoothing_groups(new SmartIntDataContainer()) {}

TriMesh::TriMesh(int32_t vertex_quantity, SmartVector3fDataContainer* vertices,
                 SmartVector3fDataContainer* normals, SmartColorRGBDataContainer* colors,
                 SmartVector2fDataContainer* texture0, int32_t triangle_quantity,
                 SmartIntDataContainer* indices, SmartVector2fDataContainer* texture1,
                 SmartVector2fDataContainer* texture2, SmartVector2fDataContainer* texture3,
                 SmartVector2fDataContainer* bump_texture, VertexShader* vertex_shader,
                 PixelShader* pixel_shader, SmartIntDataContainer* smoothing_groups)
    : Geometry(vertex_quantity, vertices, normals, colors, texture0, texture1, texture2, texture3,
               bump_texture, vertex_shader, pixel_shader, nullptr, nullptr),
      m_triangle_quantity(triangle_quantity),
      m_indices(indices),
      m_smoothing_groups(smoothing_groups) {}

// The tables are freed before the list is cleared, so their memory is given back through
// m_table_memory.
TriMesh::~TriMesh() {
  FreePrimitiveTables();
  m_tables.clear();
  m_smoothing_groups = nullptr;
  m_indices = nullptr;
}

const TypeRecord& TriMesh::GetTypeRecord() const { return TYPE; }

// One order serves reading, linking, registering, writing and sizing: triangle quantity, primitive
// type, then the index and group links. Reordering these changes the stream format for all of
// them.
template <class Fields>
void TriMesh::StreamFields(Fields& f) {
  f.Value(m_triangle_quantity);
  f.Value(m_primitive_type);
  f.Link(m_indices);
  f.Link(m_smoothing_groups);
}

void TriMesh::Load(SceneStream& stream, LinkRecord& record) {
  Geometry::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
}

void TriMesh::Link(SceneStream& stream, LinkRecord& record) {
  Geometry::Link(stream, record);
  FieldLinker f(stream, record);
  StreamFields(f);
}

bool TriMesh::Register(SceneStream& stream) {
  // A mesh with smoothing groups writes no normal reference (see Save), so its normals are
  // not registered either: a record that nothing refers to would come back unreferenced and
  // be left out of the next save, and saving a reloaded graph would not give the same bytes.
  bool registered;
  if (HasSmoothingGroups()) {
    // The local copy holds the container so it can be put back once the base has registered
    // without it.
    Pointer<SmartVector3fDataContainer> normals = GetNormalContainer();
    SetNormalContainer(nullptr);
    registered = Geometry::Register(stream);
    SetNormalContainer(normals.Get());
  } else {
    registered = Geometry::Register(stream);
  }
  // When the base part reports false, the mesh's own links are not registered either.
  if (!registered) return false;
  NonEmptyRegistrar f(stream);
  StreamFields(f);
  return true;
}

void TriMesh::Save(SceneStream& stream) {
  if (HasSmoothingGroups()) {
    // Only this reference is dropped; the mesh keeps its normals.
    Pointer<SmartVector3fDataContainer> normals = GetNormalContainer();
    SetNormalContainer(nullptr);
    Geometry::Save(stream);
    SetNormalContainer(normals.Get());
  } else {
    Geometry::Save(stream);
  }
  FieldWriter f(stream);
  StreamFields(f);
}

// Geometry's bytes plus whatever FieldSizer counts for the four streamed fields.
int32_t TriMesh::GetDiskSize() const { return Geometry::GetDiskSize() + FieldSizer::Of(*this); }

int32_t TriMesh::GetMemorySize() const { return Geometry::GetMemorySize() + kOwnMemorySize; }

const char* TriMesh::PrimitiveTypeName(int32_t type) {
  // For example, 4 gives "TRIANGLES", while 10 or -1 gives null.
  return type >= 0 && type < kPrimitiveNameCount ? kPrimitiveNames[type] : nullptr;
}

std::unique_ptr<TextTree> TriMesh::BuildTextTree(bool expanded) {
  // A collapsed node builds the expanded tree later through BuildExpandedTreeOf<TriMesh>.
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<TriMesh>, TYPE);
  const bool has_indices = m_indices && !m_indices->IsEmpty();
  const bool has_groups = HasSmoothingGroups();
  // Three strings; the first child is Geometry's part, followed by up to two optional children.
  // Without indices, the groups take child 1.
  auto tree = std::make_unique<TextTree>(3, 0, 1 + (has_indices ? 1 : 0) + (has_groups ? 1 : 0), 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetString(1, FormatInt(m_triangle_quantity, "triangle quantity ="));
  tree->SetString(2, FormatIndexedString(m_primitive_type, kPrimitiveNames, kPrimitiveNameCount,
                                         "primitive type ="));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Geometry>, Geometry::TYPE));
  int32_t index = 1;
  if (has_indices) tree->SetChild(index++, m_indices->BuildTextTree(false));
  if (has_groups) tree->SetChild(index++, m_smoothing_groups->BuildTextTree(false));
  return tree;
}

Object* TriMesh::Clone() {
  // The clone receives the same container pointers, so a change to shared vertices or indices
  // shows in both meshes.
  auto* clone = new TriMesh(GetVertexQuantity(), GetVertexContainer(), GetNormalContainer(),
                            GetColorContainer(), GetTextureContainer(0), m_triangle_quantity,
                            m_indices.Get(), GetTextureContainer(1), GetTextureContainer(2),
                            GetTextureContainer(3), GetBumpTextureContainer(), GetVertexShader(),
                            GetPixelShader(), m_smoothing_groups.Get());
  // The constructor sets TRIANGLES, so a strip type has to be copied over afterwards.
  clone->m_primitive_type = m_primitive_type;
  return clone;
}

void TriMesh::PostLoad() {
  SmartVector3fDataContainer* normals = GetNormalContainer();
  // Computing the normals builds the tables first.
  if (HasSmoothingGroups() && (!normals || normals->IsEmpty())) ComputeNormals();
}

void TriMesh::Draw(Renderer& renderer) {
  // Shaders and states are applied before the renderer draws the mesh.
  ApplyShadersAndStates(renderer);
  renderer.DrawTriMesh(*this);
}

void TriMesh::SelectBufferUsage() {
  Geometry::SelectBufferUsage();
  if (m_indices && !m_indices->IsEmpty()) m_indices->SetUsage(SmartDataContainer::STATIC);
}

void TriMesh::FreePrimitiveTables() {
  // Each entry is emptied, but the list keeps its length.
  for (std::unique_ptr<int32_t[]>& table : m_tables) table.reset();
  // Swapping with a new vector releases the capacity, which clear would keep.
  std::vector<int32_t>().swap(m_vertex_keys);
  std::vector<Vector3f>().swap(m_key_sums);
  // What stays is the list of empty places.
  m_table_memory.Take(static_cast<int64_t>(m_tables.capacity() * sizeof(m_tables[0])));
}

void TriMesh::Reallocate(int32_t vertex_quantity, int32_t triangle_quantity) {
  Geometry::Reallocate(vertex_quantity);
  m_triangle_quantity = triangle_quantity;
  // The old indices are dropped before the quantity check, so a quantity of 0 or less leaves none.
  m_indices = nullptr;
  if (triangle_quantity <= 0) return;
  if (m_primitive_type == TRIANGLES) {
    // For example, 5 triangles give 15 indices, while a strip of 5 gives 7.
    m_indices = new SmartIntDataContainer(3 * triangle_quantity);
  } else if (m_primitive_type == TRIANGLE_STRIP) {
    m_indices = new SmartIntDataContainer(triangle_quantity + 2);
  }
  // Other primitive types get new groups here but no indices.
  m_smoothing_groups = new SmartIntDataContainer(triangle_quantity);
}

bool TriMesh::GetTriangleIndices(int32_t i, int32_t& i0, int32_t& i1, int32_t& i2) const {
  if (!m_indices || i < 0) return false;
  int64_t first = 0;
  if (m_primitive_type == TRIANGLES) {
    // Widened to 64 bits so that 3 × i cannot overflow; for example, i = 2 reads indices 6, 7 and
    // 8.
    first = 3 * static_cast<int64_t>(i);
  } else if (m_primitive_type == TRIANGLE_STRIP) {
    // Strip triangle i uses indices i, i+1 and i+2; ComputeNormals flips the odd ones.
    first = i;
  } else {
    return false;
  }
  // For example, with 9 indices, triangle 2 reaches index 8 and passes, while triangle 3 would
  // reach 11 and returns false.
  if (first + 2 >= m_indices->GetQuantity()) return false;
  // std::as_const selects the const overload of At.
  const int32_t* corners = std::as_const(*m_indices).At(static_cast<int32_t>(first));
  i0 = corners[0];
  i1 = corners[1];
  i2 = corners[2];
  return true;
}

void TriMesh::SetIndexContainer(SmartIntDataContainer* indices) { m_indices = indices; }

void TriMesh::SetSmoothingGroups(SmartIntDataContainer* groups) { m_smoothing_groups = groups; }

bool TriMesh::HasSmoothingGroups() const {
  // An empty container counts as having no groups, just like a null one.
  return m_smoothing_groups && !m_smoothing_groups->IsEmpty();
}

}  // namespace zel
