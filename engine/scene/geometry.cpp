/*
 * Implements the geometry base: data containers for positions, normals, colours, texture sets and
 * bump coordinates, the vertex and pixel programs with their constants, and the render states
 * resolved for it. One StreamFields list drives loading, linking, registering and saving, so its
 * order is the stored layout. Each world update also runs the constants' controllers, and the
 * world bound follows the render transform. Draw here only sets the shaders and the resolved
 * states. A stream pass marks every filled container static, and marks positions and normals
 * dynamic under a morph or skin controller.
 */
#include "engine/scene/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/link_record.h"
#include "engine/foundation/matrix4f.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/controller.h"
#include "engine/scene/pixel_shader.h"
#include "engine/scene/renderer.h"
#include "engine/scene/shader_constants.h"
#include "engine/scene/vertex_shader.h"

namespace zel {

namespace {

// The controllers that rewrite vertices and normals every frame sit above this library; they
// are recognised by their keys.
constexpr const char* kMorphControllerKey = "ZelMorphVantController";
constexpr const char* kSkinControllerKey = "ZelSkinController";

// A null pointer and an empty container both count as having no elements.
template <class T>
bool HasElements(const Pointer<T>& container) {
  return container && !container->IsEmpty();
}

// Updates each controller of the object's list at the given time; a null object or an empty list
// does nothing.
void RunControllersOf(Object* object, float time) {
  if (!object) return;
  for (Controller* c =
           static_cast<Controller*>(Object::CastTo(object->GetControllers(), Controller::TYPE));
       c; c = c->GetNext()) {
    c->Update(time);
  }
}

// The geometry's container-usage step of a stream's buffer pass; this unit is linked wherever
// a geometry can exist.
[[maybe_unused]] const bool g_usage_pass_entered =
    (SceneStream::SetObjectPass(SceneStream::ObjectPass::CHOOSE_BUFFER_USAGE,
                                &Geometry::SelectBufferUsageOf),
     true);

}  // namespace

const TypeRecord Geometry::TYPE("Geometry", &Spatial::TYPE);

bool Geometry::RegisterStreamFactory() {
  FactoryMap::Register("ZelGeometry", FactoryEntry{&CreateNothingFromStream, &CreateNothing});
  return false;
}

// Every slot gets an empty container, so the element getters answer null until data is put in.
Geometry::Geometry()
    : m_vertices(new SmartVector3fDataContainer()),
      m_normals(new SmartVector3fDataContainer()),
      m_colors(new SmartColorRGBDataContainer()),
      m_bump_texture(new SmartVector2fDataContainer()) {
  for (Pointer<SmartVector2fDataContainer>& set : m_textures)
    set = new SmartVector2fDataContainer();
}

// Takes the given containers and programs as they are; any of them may be null.
Geometry::Geometry(int32_t vertex_quantity, SmartVector3fDataContainer* vertices,
                   SmartVector3fDataContainer* normals, SmartColorRGBDataContainer* colors,
                   SmartVector2fDataContainer* texture0, SmartVector2fDataContainer* texture1,
                   SmartVector2fDataContainer* texture2, SmartVector2fDataContainer* texture3,
                   SmartVector2fDataContainer* bump_texture, VertexShader* vertex_shader,
                   PixelShader* pixel_shader, ShaderConstants* vertex_constants,
                   ShaderConstants* pixel_constants)
    : m_vertex_quantity(vertex_quantity),
      m_vertices(vertices),
      m_normals(normals),
      m_colors(colors),
      m_textures{texture0, texture1, texture2, texture3},
      m_bump_texture(bump_texture),
      m_vertex_shader(vertex_shader),
      m_pixel_shader(pixel_shader),
      m_vertex_constants(vertex_constants),
      m_pixel_constants(pixel_constants) {
  // The bump pass writes its light vectors into the colours.
  if (HasElements(m_bump_texture) && !HasElements(m_colors)) {
    // One colour per vertex, sized from vertex_quantity.
    m_colors = new SmartColorRGBDataContainer(vertex_quantity);
  }
  // Not virtual here: a subclass under construction is not there yet.
  Geometry::FitModelBound();
}

// Drops the states, then the programs and constants, then every container.
Geometry::~Geometry() {
  for (Pointer<RenderState>& state : m_states) state = nullptr;
  m_vertex_constants = nullptr;
  m_pixel_constants = nullptr;
  m_vertex_shader = nullptr;
  m_pixel_shader = nullptr;
  m_vertices = nullptr;
  m_normals = nullptr;
  m_colors = nullptr;
  for (Pointer<SmartVector2fDataContainer>& set : m_textures) set = nullptr;
  m_bump_texture = nullptr;
}

const TypeRecord& Geometry::GetTypeRecord() const { return TYPE; }

// Shared by every stream step, so the field order here is the stored order. The model bound is
// stored, so Load itself does not refit it.
template <class Fields>
void Geometry::StreamFields(Fields& f) {
  f.Value(m_vertex_quantity);
  f.Value(m_model_bound);
  f.Link(m_vertices);
  f.Link(m_normals);
  f.Link(m_colors);
  for (Pointer<SmartVector2fDataContainer>& set : m_textures) f.Link(set);
  f.Link(m_bump_texture);
  f.Link(m_vertex_shader);
  f.Link(m_vertex_constants);
  f.Link(m_pixel_shader);
  f.Link(m_pixel_constants);
}

void Geometry::Load(SceneStream& stream, LinkRecord& record) {
  Spatial::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
}

void Geometry::Link(SceneStream& stream, LinkRecord& record) {
  Spatial::Link(stream, record);
  FieldLinker f(stream, record);
  StreamFields(f);
}

// Registers the linked containers and programs after Spatial's own links; a false from Spatial
// stops before them.
bool Geometry::Register(SceneStream& stream) {
  if (!Spatial::Register(stream)) return false;
  NonEmptyRegistrar f(stream);
  StreamFields(f);
  return true;
}

void Geometry::Save(SceneStream& stream) {
  Spatial::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

// Spatial's size plus what FieldSizer::Of counts for this object's fields.
int32_t Geometry::GetDiskSize() const { return Spatial::GetDiskSize() + FieldSizer::Of(*this); }

int32_t Geometry::GetMemorySize() const { return Spatial::GetMemorySize() + OWN_MEMORY_SIZE; }

// Slot map: 0 positions, 1 normals, 2 colours, 3 to 6 texture sets 0 to 3, 7 bump coordinates; any
// other slot gives null. Example: slot 5 gives texture set 2.
SmartDataContainer* Geometry::ContainerAt(int32_t slot) const {
  switch (slot) {
    case 0:
      return m_vertices.Get();
    case 1:
      return m_normals.Get();
    case 2:
      return m_colors.Get();
    case 3:
    case 4:
    case 5:
    case 6:
      return m_textures[slot - 3].Get();
    case 7:
      return m_bump_texture.Get();
    default:
      return nullptr;
  }
}

// Three lines (header, model bound, vertex count). Child 0 is the Spatial part, then comes one
// collapsed child per container holding data and one per program present. Example: positions,
// normals and a vertex shader give four children.
std::unique_ptr<TextTree> Geometry::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Geometry>, TYPE);
  std::vector<Object*> parts;
  for (int32_t slot = 0; slot < CONTAINER_SLOTS; ++slot) {
    SmartDataContainer* container = ContainerAt(slot);
    if (container && container->GetDataSize() > 0) parts.push_back(container);
  }
  for (Object* program :
       {static_cast<Object*>(m_vertex_shader.Get()), static_cast<Object*>(m_vertex_constants.Get()),
        static_cast<Object*>(m_pixel_shader.Get()),
        static_cast<Object*>(m_pixel_constants.Get())}) {
    if (program) parts.push_back(program);
  }
  auto tree = std::make_unique<TextTree>(3, 0, 1 + static_cast<int32_t>(parts.size()), 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetString(1, FormatSphere(m_model_bound, "model bound ="));
  tree->SetString(2, FormatInt(m_vertex_quantity, "vertex quantity ="));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Spatial>, Spatial::TYPE));
  int32_t index = 1;
  for (Object* part : parts) tree->SetChild(index++, part->BuildTextTree(false));
  return tree;
}

// Nothing is set until the states are resolved (HasResolvedStates); shaders are set before the
// states are applied.
void Geometry::ApplyShadersAndStates(Renderer& renderer) {
  if (!HasResolvedStates()) return;
  renderer.SetShaders(this);
  renderer.ApplyRenderStates(m_states);
}

void Geometry::Draw(Renderer& renderer) { ApplyShadersAndStates(renderer); }

// The shader constants' controllers run here with the same time as the spatial update.
void Geometry::UpdateWorldState(float time) {
  Spatial::UpdateWorldState(time);
  RunControllersOf(m_vertex_constants.Get(), time);
  RunControllersOf(m_pixel_constants.Get(), time);
}

void Geometry::UpdateWorldBound() {
  // World-space data is drawn under the identity: its model bound is already where it is.
  if (HasWorldSpaceData()) {
    SetWorldBound(m_model_bound);
    return;
  }
  // The bound goes where the geometry is drawn, so picking and culling from the parents find it.
  // The triple's scale keeps the largest signed component, which a mirrored axis makes too
  // small; the render transform's own stretch holds the geometry whatever the signs.
  const Vector3f centre = Matrix4f::TransformPoint(GetRenderTransform(), m_model_bound.Centre);
  // Example: a model bound of radius 2 under a placement scale of -3 and a transform stretch of 3
  // gives a world radius of 6; the fabs keeps the mirrored scale from shrinking it.
  const float stretch = std::max(std::fabs(GetRenderPlacement().Scale),
                                 Matrix4f::LargestStretch(GetRenderTransform()));
  SetWorldBound(Sphere{centre, stretch * m_model_bound.Radius});
}

// Resolves the stack into m_states, which ApplyShadersAndStates then hands to the renderer.
void Geometry::UpdateRenderState(RenderStateStack& stack) {
  RenderState::ResolveStack(stack, m_states);
}

// Example: a stored quantity of 100 with 60 positions in the container fits the sphere to 60
// points; with no positions the bound is the default Sphere.
void Geometry::FitModelBound() {
  if (!HasElements(m_vertices)) {
    m_model_bound = Sphere();
    return;
  }
  // Never past the positions the container holds, whatever the stored quantity says. Read
  // only: a writable access would count as a change and fill the buffer object again.
  const int32_t count = std::min(m_vertex_quantity, m_vertices->GetQuantity());
  m_model_bound = Sphere::FromPoints(std::as_const(*m_vertices).Elements().data(), count);
}

// The base leaves the normals as they are.
void Geometry::ComputeNormals() {}

// Every container holding data is made static first. Positions and normals then become dynamic
// when any controller derives from the morph or skin key, so the second step overrides the first.
void Geometry::SelectBufferUsage() {
  bool rewritten = false;
  for (Object* c = GetControllers(); c; c = Object::NextController(c)) {
    if (Object::DerivesFromKey(c, kMorphControllerKey) ||
        Object::DerivesFromKey(c, kSkinControllerKey)) {
      rewritten = true;
    }
  }
  for (int32_t slot = 0; slot < CONTAINER_SLOTS; ++slot) {
    SmartDataContainer* container = ContainerAt(slot);
    if (container && container->GetDataSize() > 0) container->SetUsage(SmartDataContainer::STATIC);
  }
  if (rewritten) {
    if (HasElements(m_vertices)) m_vertices->SetUsage(SmartDataContainer::DYNAMIC);
    if (HasElements(m_normals)) m_normals->SetUsage(SmartDataContainer::DYNAMIC);
  }
}

// Stream pass callback: objects that CastTo does not return as a Geometry are skipped.
void Geometry::SelectBufferUsageOf(Object* object) {
  if (auto* g = static_cast<Geometry*>(Object::CastTo(object, TYPE))) g->SelectBufferUsage();
}

// Drops every container, and with a quantity of zero or less leaves them all null rather than
// empty. Otherwise each gets a fresh container of vertex_quantity elements. Programs, states and
// the model bound are left unchanged.
void Geometry::Reallocate(int32_t vertex_quantity) {
  m_vertex_quantity = vertex_quantity;
  m_vertices = nullptr;
  m_normals = nullptr;
  m_colors = nullptr;
  for (Pointer<SmartVector2fDataContainer>& set : m_textures) set = nullptr;
  m_bump_texture = nullptr;
  if (vertex_quantity <= 0) return;
  m_vertices = new SmartVector3fDataContainer(vertex_quantity);
  m_normals = new SmartVector3fDataContainer(vertex_quantity);
  m_colors = new SmartColorRGBDataContainer(vertex_quantity);
  for (Pointer<SmartVector2fDataContainer>& set : m_textures) {
    set = new SmartVector2fDataContainer(vertex_quantity);
  }
  m_bump_texture = new SmartVector2fDataContainer(vertex_quantity);
}

// Null when the container is missing or empty, not only when it is missing.
Vector3f* Geometry::GetVertices() const {
  return HasElements(m_vertices) ? m_vertices->Elements().data() : nullptr;
}

Vector3f* Geometry::GetNormals() const {
  return HasElements(m_normals) ? m_normals->Elements().data() : nullptr;
}

ColorRGB* Geometry::GetColors() const {
  return HasElements(m_colors) ? m_colors->Elements().data() : nullptr;
}

// Units outside 0 to TEXTURE_SETS - 1 give null; SetTextureContainer ignores them.
SmartVector2fDataContainer* Geometry::GetTextureContainer(int32_t unit) const {
  return unit >= 0 && unit < TEXTURE_SETS ? m_textures[unit].Get() : nullptr;
}

// These setters change neither m_vertex_quantity nor the model bound, and they do not call
// FitModelBound.
void Geometry::SetVertexContainer(SmartVector3fDataContainer* vertices) { m_vertices = vertices; }
void Geometry::SetNormalContainer(SmartVector3fDataContainer* normals) { m_normals = normals; }
void Geometry::SetColorContainer(SmartColorRGBDataContainer* colors) { m_colors = colors; }

void Geometry::SetTextureContainer(int32_t unit, SmartVector2fDataContainer* coordinates) {
  if (unit >= 0 && unit < TEXTURE_SETS) m_textures[unit] = coordinates;
}

void Geometry::SetBumpTextureContainer(SmartVector2fDataContainer* coordinates) {
  m_bump_texture = coordinates;
}

// Set by pointer only; nothing is applied until the next ApplyShadersAndStates.
void Geometry::SetVertexShader(VertexShader* shader) { m_vertex_shader = shader; }
void Geometry::SetPixelShader(PixelShader* shader) { m_pixel_shader = shader; }
void Geometry::SetVertexShaderConstants(ShaderConstants* constants) {
  m_vertex_constants = constants;
}
void Geometry::SetPixelShaderConstants(ShaderConstants* constants) {
  m_pixel_constants = constants;
}

}  // namespace zel
