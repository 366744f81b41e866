/*
 * Persists and inspects a ScreenPolygon, an object whose only own field is a counted reference to
 * a triangle mesh. StreamFields names that one link and is run by a reader, a linker, a registrar
 * and a writer. So Load, Link, Register and Save each run Object's step first and then handle the
 * mesh the same way. Name searches and the debug tree look at the polygon first and then at the
 * mesh, when one is set.
 */
#include "engine/scene/screen_polygon.h"

#include "engine/foundation/factory_map.h"
#include "engine/foundation/link_record.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/tri_mesh.h"

namespace zel {

namespace {

// The mesh reference.
constexpr int32_t kOwnMemorySize = 8;

}  // namespace

const TypeRecord ScreenPolygon::TYPE("ScreenPolygon", &Object::TYPE);

// The result only gives the header's static flag a value.
bool ScreenPolygon::RegisterStreamFactory() {
  FactoryMap::Register("ZelScreenPolygon",
                       FactoryEntry{&CreateFromStreamOf<ScreenPolygon>, &CreateNothing});
  return false;
}

ScreenPolygon::ScreenPolygon() = default;

// Dropping the reference here gives up this polygon's count on the mesh before Object's destructor
// runs.
ScreenPolygon::~ScreenPolygon() { m_mesh = nullptr; }

const TypeRecord& ScreenPolygon::GetTypeRecord() const { return TYPE; }

template <class Fields>
void ScreenPolygon::StreamFields(Fields& f) {
  f.Link(m_mesh);
}

void ScreenPolygon::Load(SceneStream& stream, LinkRecord& record) {
  Object::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
}

void ScreenPolygon::Link(SceneStream& stream, LinkRecord& record) {
  Object::Link(stream, record);
  FieldLinker f(stream, record);
  StreamFields(f);
}

bool ScreenPolygon::Register(SceneStream& stream) {
  // When Object's step answers false, the mesh is not registered either and false goes back to the
  // caller.
  if (!Object::Register(stream)) return false;
  FieldRegistrar f(stream);
  StreamFields(f);
  return true;
}

void ScreenPolygon::Save(SceneStream& stream) {
  Object::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

int32_t ScreenPolygon::GetDiskSize() const { return Object::GetDiskSize() + FieldSizer::Of(*this); }

int32_t ScreenPolygon::GetMemorySize() const { return Object::GetMemorySize() + kOwnMemorySize; }

std::unique_ptr<TextTree> ScreenPolygon::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<ScreenPolygon>, TYPE);
  // The tree has one text line (the header) and one child for the Object part, plus a second child
  // only when a mesh is set: no mesh gives 1 child, a mesh gives 2.
  auto tree = std::make_unique<TextTree>(1, 0, m_mesh ? 2 : 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Object>, Object::TYPE));
  if (m_mesh) tree->SetChild(1, m_mesh->BuildTextTree(false));
  return tree;
}

Object* ScreenPolygon::FindByName(const char* name) {
  // The polygon's own match wins; the mesh is searched only when Object finds nothing.
  if (Object* found = Object::FindByName(name)) return found;
  return m_mesh ? m_mesh->FindByName(name) : nullptr;
}

void ScreenPolygon::FindAllByName(const char* name, std::vector<Object*>& found) {
  Object::FindAllByName(name, found);
  if (m_mesh) m_mesh->FindAllByName(name, found);
}

void ScreenPolygon::SetMesh(TriMesh* mesh) { m_mesh = mesh; }

}  // namespace zel
