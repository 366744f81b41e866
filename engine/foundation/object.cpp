/*
 * Implements the root object behavior. A process-wide ID counter gives each new object its ID.
 * Release deletes objects through a global pending list instead of recursing. Load, Link, Register
 * and Save carry the fields through a SceneStream. A keyed-value table keeps described addresses.
 * Controller lists are walked through two function pointers that the controller unit hands over.
 * Link must follow Load on the same record, because it takes back the ids Load added, in the same
 * order.
 */
#include "engine/foundation/object.h"

#include <cstring>
#include <limits>
#include <unordered_set>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/link_record.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"

namespace zel {

namespace {

// IDs of objects made in this process. Addresses do not fit in 32 bits here, so a counter gives
// each new object its starting ID; loaded objects keep the ID they were saved with. The counter
// wraps from INT32_MAX to 1 instead of overflowing, so an ID is never 0 or negative.
int32_t g_next_id = 1;

// Hands out the current value and advances the counter. For example, INT32_MAX is returned once
// and the next call returns 1.
int32_t TakeNextId() {
  const int32_t id = g_next_id;
  g_next_id = id == std::numeric_limits<int32_t>::max() ? 1 : id + 1;
  return id;
}

// Objects whose count reached zero while another object was being deleted, deleted in turn by
// the outermost Release: a destructor that releases a long chain then never nests.
Object* g_to_delete = nullptr;
// True while the outermost Release drains g_to_delete. Inner Releases only push onto the list and
// return.
bool g_deleting = false;

// Both stay null until the controller unit installs them. Until then, list walks stop at the head
// and searches find nothing.
Object::VantControllerSearch g_vant_controller_search = nullptr;
Object::NextControllerLink g_next_controller_link = nullptr;

// Copies the text with its terminator. A null name gives an empty pointer, which SetName stores to
// clear the name.
std::unique_ptr<char[]> CopyName(const char* name) {
  if (!name) return nullptr;
  size_t n = strlen(name);
  auto copy = std::make_unique<char[]>(n + 1);
  memcpy(copy.get(), name, n + 1);
  return copy;
}

}  // namespace

// Only this unit registers Object; the factory map is destroyed at exit right after
// everything registered later is torn down.
namespace {
// Its destructor runs at static teardown and destroys the factory map. It is defined after the
// registration below, so it is constructed after it.
struct FactoryMapExitStep {
  ~FactoryMapExitStep() { FactoryMap::Destroy(); }
};
[[maybe_unused]] const bool g_object_registered = Object::RegisterStreamFactory();
FactoryMapExitStep g_factory_map_exit_step;
}  // namespace

const TypeRecord Object::TYPE("Object", nullptr);

void AcquireObject(Object* object) { object->IncrementReferences(); }
void ReleaseObject(Object* object) { object->Release(); }

Object::Object() : m_id(TakeNextId()) {}

int32_t Object::GetNextID() { return g_next_id; }

// Zero or negative input restarts at 1, so the counter never hands out an ID below 1.
void Object::SetNextID(int32_t id) { g_next_id = id < 1 ? 1 : id; }

// Dropping m_controllers may release the head controller. A head whose count reaches zero is
// queued by Release, not deleted here.
Object::~Object() {
  m_controllers = nullptr;
  m_name.reset();
  m_keyed_values.clear();
}

// Pushes onto the global list and returns when a deletion is already running. Otherwise it drains
// the list. Example: A's count goes 1 to 0, so A is deleted; its destructor releases B to 0, so B
// is queued and picked up by this same loop.
void Object::Release() {
  if (--m_references != 0) return;
  m_next_to_delete = g_to_delete;
  g_to_delete = this;
  if (g_deleting) return;
  g_deleting = true;
  while (Object* object = g_to_delete) {
    g_to_delete = object->m_next_to_delete;
    delete object;
  }
  g_deleting = false;
}

bool Object::RegisterStreamFactory() {
  FactoryMap::Register("ZelObject", FactoryEntry{&CreateNothingFromStream, &CreateNothing});
  return false;
}

const TypeRecord& Object::GetTypeRecord() const { return TYPE; }

// Fields come in the order Save writes them, after the class key. The controller head's stored id
// is queued on the record for Link.
void Object::Load(SceneStream& stream, LinkRecord& record) {
  uint32_t stored_id = stream.ReadUInt32();
  stream.EnterLink(stored_id, &record);
  m_name = stream.ReadString();
  m_host_linked = stream.ReadByte();
  m_id = stream.ReadInt32();
  // Link takes this id back with NextId.
  record.AddId(stream.ReadInt32());
}

void Object::Link(SceneStream& stream, LinkRecord& record) {
  Object* head = stream.ResolveId(static_cast<uint32_t>(record.NextId()));
  // A stored id that names something other than a controller would put a foreign object into
  // the controller walks; it links to nothing instead. A head that closes a loop is cut by the
  // stream's loop check once every link of the load is in place.
  if (!DerivesFromKey(head, "ZelController")) head = nullptr;
  m_controllers = head;
}

// AddRegistered fails for an object already in the set. Registration therefore stops at shared
// objects and loops instead of recursing forever.
bool Object::Register(SceneStream& stream) {
  if (!stream.AddRegistered(this)) return false;
  if (Object* head = m_controllers.Get()) head->Register(stream);
  return true;
}

// The type name comes first, so a reader can pick the factory before calling Load.
void Object::Save(SceneStream& stream) {
  stream.WriteString(GetTypeRecord().GetName());
  stream.WriteUInt32(stream.GetStoredId(this));
  stream.WriteString(m_name.get());
  stream.WriteByte(m_host_linked);
  stream.WriteInt32(m_id);
  stream.WriteUInt32(stream.GetStoredId(m_controllers.Get()));
}

// A collapsed tree defers the work to BuildExpandedTreeOf. An expanded one has four header lines
// and, only when a head exists, a single "Controllers" child.
std::unique_ptr<TextTree> Object::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Object>, TYPE);
  Object* head = m_controllers.Get();
  auto tree = std::make_unique<TextTree>(4, 0, head ? 1 : 0, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), m_name.get()));
  tree->SetString(1, FormatPointer(this, "this ="));
  tree->SetString(2, FormatPointer(static_cast<uint32_t>(m_id), "ID   ="));
  tree->SetString(3, FormatUInt(static_cast<uint32_t>(m_references), "refs ="));
  if (head) {
    int32_t count = 0;
    // First pass counts the list to size the group. The second pass fills one collapsed child per
    // controller.
    for (Object* c = head; c; c = NextController(c)) ++count;
    auto group = std::make_unique<TextTree>(1, 0, count, 0);
    group->SetString(0, CopyText("Controllers"));
    int32_t index = 0;
    for (Object* c = head; c; c = NextController(c)) {
      group->SetChild(index++, c->BuildTextTree(false));
    }
    tree->SetChild(0, std::move(group));
  }
  return tree;
}

int32_t Object::GetMemorySize() const {
  return 64 + (m_name ? static_cast<int32_t>(strlen(m_name.get())) + 1 : 0);
}

// The constant covers the fields Save always writes. The type key and name lengths are added, and
// a null name adds nothing.
int32_t Object::GetDiskSize() const {
  return 21 + static_cast<int32_t>(GetTypeRecord().Name.size()) +
         (m_name ? static_cast<int32_t>(strlen(m_name.get())) : 0);
}

bool Object::AddKeyedValue(int32_t key, void* address) {
  return AddDescribedKeyedValue(key, KeyedValue{address, 0, KeyedValueType::RAW});
}

// emplace never overwrites. A duplicate key returns false and the first entry stays.
bool Object::AddDescribedKeyedValue(int32_t key, const KeyedValue& value) {
  return m_keyed_values.emplace(key, value).second;
}

// The fallback goes through the virtual GetKeyedValue, so addresses a subclass hands out are still
// described, with width 0.
KeyedValue Object::DescribeKeyedValue(int32_t key) {
  auto it = m_keyed_values.find(key);
  if (it != m_keyed_values.end()) return it->second;
  return KeyedValue{GetKeyedValue(key), 0, KeyedValueType::RAW};
}

// Returns 1 when the key was present, 0 otherwise.
int32_t Object::RemoveKeyedValue(int32_t key) {
  return static_cast<int32_t>(m_keyed_values.erase(key));
}

void* Object::GetKeyedValue(int32_t key) {
  auto it = m_keyed_values.find(key);
  return it == m_keyed_values.end() ? nullptr : it->second.Address;
}

int32_t Object::SaveToHost(ChunkWriterC&) { return 0; }
int32_t Object::LoadFromHost(ChunkReaderC&) { return 0; }
int32_t Object::ResolveHostFiles(HostContext*) { return 0; }
void Object::CollectHostFiles(std::vector<FileHandleC*>&) {}
int32_t Object::BindHostParameters(HostContext*) { return 0; }

// A null query or an unnamed object never matches.
Object* Object::FindByName(const char* name) {
  if (name && m_name && strcmp(name, m_name.get()) == 0) return this;
  return nullptr;
}

void Object::FindAllByName(const char* name, std::vector<Object*>& found) {
  if (name && m_name && strcmp(name, m_name.get()) == 0) found.push_back(this);
}

Object* Object::Clone() { return nullptr; }

void Object::ListLoopLinks(std::vector<Object*>& links) {
  if (Object* head = m_controllers.Get()) links.push_back(head);
  if (Object* next = NextController(this)) links.push_back(next);
}

// Only the head link is cut here. A next link belongs to the controller's own override.
void Object::CutLoopLinks(const LoopTest& on_loop) {
  if (m_controllers && on_loop(m_controllers.Get())) m_controllers = nullptr;
}

void Object::PostLoad() {}

void Object::SetName(const char* name) { m_name = CopyName(name); }

// Null is accepted and clears the list. The loop test refuses, for example, a controller whose
// list already leads back to this object.
bool Object::SetControllers(Object* controller) {
  if (controller &&
      (!DerivesFromKey(controller, "ZelController") || ReachesThroughControllerLinks(controller, this))) {
    return false;
  }
  m_controllers = controller;
  return true;
}

bool Object::DerivesFrom(const Object* object, const TypeRecord& type) {
  return object && object->GetTypeRecord().IsDerivedFrom(type);
}

Object* Object::CastTo(Object* object, const TypeRecord& type) {
  return DerivesFrom(object, type) ? object : nullptr;
}

// Walks the Base chain from the object's own record, comparing each Name with the key.
bool Object::DerivesFromKey(const Object* object, const char* key) {
  if (!object || !key) return false;
  for (const TypeRecord* r = &object->GetTypeRecord(); r; r = r->Base) {
    if (r->Name == key) return true;
  }
  return false;
}

// Iterative search over heads and next links. The seen set ends walks through loops already
// present. The target is checked before the seen test, so from == target returns true.
bool Object::ReachesThroughControllerLinks(Object* from, const Object* target) {
  if (!from || !target) return false;
  std::vector<Object*> pending{from};
  std::unordered_set<const Object*> seen;
  while (!pending.empty()) {
    Object* object = pending.back();
    pending.pop_back();
    if (object == target) return true;
    if (!seen.insert(object).second) continue;
    if (Object* head = object->GetControllers()) pending.push_back(head);
    if (Object* next = NextController(object)) pending.push_back(next);
  }
  return false;
}

Object* Object::FindVantController(Object* object, int32_t param_id) {
  if (!object || !g_vant_controller_search) return nullptr;
  return g_vant_controller_search(object, param_id);
}

void Object::SetNextControllerLink(NextControllerLink next) { g_next_controller_link = next; }

bool Object::HasNextControllerLink() { return g_next_controller_link != nullptr; }

bool Object::HasVantControllerSearch() { return g_vant_controller_search != nullptr; }

Object* Object::NextController(Object* controller) {
  if (!controller || !g_next_controller_link) return nullptr;
  return g_next_controller_link(controller);
}

void Object::SetVantControllerSearch(VantControllerSearch search) {
  g_vant_controller_search = search;
}

}  // namespace zel
