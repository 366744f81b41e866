/*
 * Implements TestNode's stream, text-tree and host-chunk behaviour, and registers the
 * "ZelTestNode" and "ZelTestAbstract" factory keys during static initialisation. Load reads the
 * fields and queues the child and owner ids on the LinkRecord. Link later takes those ids back in
 * the same order and resolves them to objects. Register walks the same links so linked objects get
 * stored ids, and Save and GetDiskSize follow Load's layout byte for byte.
 */
#include "tests/foundation/test_node.h"

#include "engine/foundation/factory_map.h"
#include "engine/foundation/link_record.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "runtime/chunk_reader.h"
#include "runtime/chunk_writer.h"

namespace zel_test {

using namespace zel;

const TypeRecord TestNode::TYPE("TestNode", &Object::TYPE);
int TestNode::live_count = 0;

namespace {
// These flags exist only so the registration calls run before any test; their values are not used.
[[maybe_unused]] const bool g_registered = TestNode::RegisterStreamFactory();
[[maybe_unused]] const bool g_abstract_registered = RegisterAbstractTestKey();
}  // namespace

bool TestNode::RegisterStreamFactory() {
  FactoryMap::Register("ZelTestNode", FactoryEntry{&CreateFromStreamOf<TestNode>, &CreateNothing});
  return false;
}

bool RegisterAbstractTestKey() {
  FactoryMap::Register("ZelTestAbstract", FactoryEntry{&CreateNothingFromStream, &CreateNothing});
  return false;
}

TestNode::TestNode() { ++live_count; }
TestNode::~TestNode() { --live_count; }

void TestNode::Load(SceneStream& stream, LinkRecord& record) {
  Object::Load(stream, record);
  value = stream.ReadInt32();
  int32_t count = stream.ReadInt32();
  // CheckCount judges the count against 4-byte entries. When it fails, Load returns before
  // resizing children or queuing ids.
  if (!stream.CheckCount(count, 4)) return;
  // The size of children tells Link how many child ids to take, so it must match the ids queued
  // below.
  children.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) record.AddId(stream.ReadInt32());
  record.AddId(stream.ReadInt32());
}

namespace {
// True when `from` is `target` or holds it through children: such a child would close a loop.
bool ReachesThroughChildren(Object* from, const Object* target, int depth = 0) {
  if (from == target) return true;
  TestNode* node = static_cast<TestNode*>(Object::CastTo(from, TestNode::TYPE));
  // CastTo gives null for a non-TestNode, which ends the walk there. Past depth 10000 the walk
  // stops and reports no loop.
  if (!node || depth > 10000) return false;
  for (auto& child : node->children) {
    if (child && ReachesThroughChildren(child.Get(), target, depth + 1)) return true;
  }
  return false;
}
}  // namespace

void TestNode::Link(SceneStream& stream, LinkRecord& record) {
  Object::Link(stream, record);
  for (auto& child : children) {
    // Ids come back in Load's order: one per child slot, then the owner.
    Object* object = stream.ResolveId(static_cast<uint32_t>(record.NextId()));
    // A child that is this node, or that leads back to it, is left empty. The owner is not
    // checked.
    if (!ReachesThroughChildren(object, this)) child = object;
  }
  owner = stream.ResolveId(static_cast<uint32_t>(record.NextId()));
}

bool TestNode::Register(SceneStream& stream) {
  // When the Object part returns false the links are not walked, which ends the recursion on
  // objects met again.
  if (!Object::Register(stream)) return false;
  // The order of registration sets the stored ids: this node, then its children in order, then the
  // owner.
  for (auto& child : children) {
    if (child) child->Register(stream);
  }
  if (owner) owner->Register(stream);
  return true;
}

void TestNode::Save(SceneStream& stream) {
  Object::Save(stream);
  stream.WriteInt32(value);
  stream.WriteInt32(static_cast<int32_t>(children.size()));
  // This is the same order Load reads. The stream tests store 0 for an absent owner.
  for (auto& child : children) stream.WriteUInt32(stream.GetStoredId(child.Get()));
  stream.WriteUInt32(stream.GetStoredId(owner));
}

std::unique_ptr<TextTree> TestNode::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<TestNode>, TYPE);
  // Two strings (header and value), with child slot 0 for the Object part and one slot per child
  // after it. Null children leave their slot empty.
  auto tree = std::make_unique<TextTree>(2, 0, 1 + static_cast<int32_t>(children.size()), 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetString(1, FormatInt(value, "value ="));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Object>, Object::TYPE));
  for (size_t i = 0; i < children.size(); ++i) {
    if (children[i]) tree->SetChild(static_cast<int32_t>(i + 1), children[i]->BuildTextTree(false));
  }
  return tree;
}

int32_t TestNode::SaveToHost(ChunkWriterC& writer) { return writer.write_i32(host_value); }

int32_t TestNode::LoadFromHost(ChunkReaderC& reader) {
  uint8_t b[4] = {0, 0, 0, 0};
  int status = reader.read(b, 4);
  // The bytes are read little-endian, and b[3] is widened to uint32 before the 24-bit shift. Bytes
  // 01 02 00 00 give 513, and a short read leaves the zeros from the initialiser.
  host_value = static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
  return status;
}

int32_t TestNode::GetDiskSize() const {
  // The 12 bytes are value, child count and owner id, and each child id adds 4, matching Save.
  return Object::GetDiskSize() + 12 + 4 * static_cast<int32_t>(children.size());
}

}  // namespace zel_test
