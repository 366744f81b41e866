/*
 * Tests for the host chunk path of SceneStream. SaveHostChunks writes one chunk per registered
 * object into an in-memory chunk writer, and LoadHostChunks reads the chunks back into a graph of
 * the same shape. Both helpers register the top-level graph through the stream and check that the
 * registration is cleared again afterwards. A chunk's id is its object's registration index, so
 * MakeGraph's root, a and b are chunks 0, 1 and 2.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "runtime/mem_chunk_reader.h"
#include "runtime/mem_chunk_writer.h"
#include "tests/foundation/test_node.h"

using namespace zel;
using zel_test::TestNode;

namespace {

// The four-byte magic is written at the start of the memory file and checked again when it is
// read.
const char kMagic[] = "HOST";

// root -> (a, b); host values 11, 22, 33 in registration order.
Pointer<TestNode> MakeGraph() {
  Pointer<TestNode> root(new TestNode());
  root->host_value = 11;
  Pointer<TestNode> a(new TestNode());
  a->host_value = 22;
  Pointer<TestNode> b(new TestNode());
  b->host_value = 33;
  root->children.emplace_back(a.Get());
  root->children.emplace_back(b.Get());
  return root;
}

TestNode* Child(TestNode* node, int i) { return static_cast<TestNode*>(node->children[i].Get()); }

std::vector<uint8_t> SaveChunks(TestNode* root) {
  SceneStream stream;
  stream.AddTopLevel(root);
  MemChunkWriterC writer;
  EXPECT_EQ(writer.open_memory(kMagic, 4), IO_OK);
  EXPECT_EQ(stream.SaveHostChunks(writer), IO_OK);
  // Saving registers the graph only for its own duration.
  EXPECT_EQ(stream.GetRegisteredCount(), 0);
  writer.close();
  return writer.get_bytes();
}

int32_t LoadChunks(TestNode* root, const std::vector<uint8_t>& bytes) {
  SceneStream stream;
  stream.AddTopLevel(root);
  MemChunkReaderC reader(nullptr);
  EXPECT_EQ(reader.open_memory(bytes.data(), bytes.size(), kMagic, 4), IO_OK);
  int32_t status = stream.LoadHostChunks(reader);
  // The registration is cleared after a failed load as well as after a successful one.
  EXPECT_EQ(stream.GetRegisteredCount(), 0);
  return status;
}

}  // namespace

TEST(SceneStreamHost, ChunksSaveAndLoadInRegistrationOrder) {
  Pointer<TestNode> root = MakeGraph();
  std::vector<uint8_t> bytes = SaveChunks(root.Get());
  // Chunk 0: id 0, version 100, then the class key as a chunk string.
  ASSERT_GE(bytes.size(), 4u + 12u + 2u + 11u);
  EXPECT_EQ(bytes[4], 0);
  EXPECT_EQ(bytes[8], 100);
  EXPECT_EQ(bytes[16], 11);  // length of "ZelTestNode"

  Pointer<TestNode> other = MakeGraph();
  // The values are zeroed first, so 11, 22 and 33 can only have come from the load.
  other->host_value = 0;
  Child(other.Get(), 0)->host_value = 0;
  Child(other.Get(), 1)->host_value = 0;
  int32_t status = LoadChunks(other.Get(), bytes);
  // The load ends when the reader runs out of chunks, and either end status counts as success.
  EXPECT_TRUE(status == IO_END || status == IO_EOF) << status;
  EXPECT_EQ(other->host_value, 11);
  EXPECT_EQ(Child(other.Get(), 0)->host_value, 22);
  EXPECT_EQ(Child(other.Get(), 1)->host_value, 33);
}

TEST(SceneStreamHost, ChunksOfOtherClassesOrIndicesAreSkipped) {
  MemChunkWriterC writer;
  ASSERT_EQ(writer.open_memory(kMagic, 4), IO_OK);
  writer.begin_chunk(0, 100);
  writer.write_string("ZelSomethingElse");
  writer.write_i32(99);
  writer.end_chunk();
  writer.begin_chunk(7, 100);  // no seventh registered object
  writer.write_string("ZelTestNode");
  writer.write_i32(99);
  writer.end_chunk();
  writer.begin_chunk(1, 100);
  writer.write_string("KtoTestNode");  // old prefix, renamed before the comparison
  writer.write_i32(5);
  writer.end_chunk();
  writer.close();

  Pointer<TestNode> root = MakeGraph();
  // Only chunk 1 is applied. Chunk 0 names another class and chunk 7 has no object, so root keeps
  // 11 and b keeps 33. Child a gets 5 once its old key is renamed.
  LoadChunks(root.Get(), writer.get_bytes());
  EXPECT_EQ(root->host_value, 11);
  EXPECT_EQ(Child(root.Get(), 0)->host_value, 5);
  EXPECT_EQ(Child(root.Get(), 1)->host_value, 33);
}

TEST(SceneStreamHost, AFailingChunkStopsTheLoadAndClearsTheRegistration) {
  MemChunkWriterC writer;
  ASSERT_EQ(writer.open_memory(kMagic, 4), IO_OK);
  writer.begin_chunk(0, 100);
  writer.write_string("ZelTestNode");  // the value that LoadFromHost reads is missing
  writer.end_chunk();
  writer.close();
  Pointer<TestNode> root = MakeGraph();
  // A read error inside LoadFromHost stops the load and is returned as its status.
  EXPECT_EQ(LoadChunks(root.Get(), writer.get_bytes()), IO_READ_ERROR);
}
