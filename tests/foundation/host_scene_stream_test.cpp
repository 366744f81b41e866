/*
 * Tests how a SceneStream runs host passes over a graph, and which host record is on the stack
 * during each. The passes are resolving files, collecting handles, binding parameters, saving and
 * loading host chunks, and a load from a memory block. HostFileNode is registered with the stream
 * factory, and each override stores what it received together with the mode on top of the stack.
 * MakeGraph builds a TestNode root with one such child per entry in kNames, and FileNode fetches
 * child i. The fixture lists two image files and requires an empty stack before and after each
 * test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/host_context.h"
#include "engine/foundation/host_context_scope.h"
#include "engine/foundation/host_context_stack.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "runtime/chunk_reader.h"
#include "runtime/chunk_writer.h"
#include "runtime/file_handle.h"
#include "runtime/mem_chunk_reader.h"
#include "runtime/mem_chunk_writer.h"
#include "runtime/time_context.h"
#include "tests/foundation/host_file_fixture.h"
#include "tests/foundation/test_node.h"

using namespace zel;
using zel_test::HostTestImportableC;
using zel_test::HostTestImportInterfaceC;
using zel_test::TestNode;

namespace {

// This value differs from the mode numbers 1 to 4 that the tests expect, so it marks an empty
// stack.
constexpr int32_t kNoRecord = -1;

int32_t ModeOnTop() {
  HostContext* top = GetHostContext();
  return top ? static_cast<int32_t>(top->Mode) : kNoRecord;
}

// A scene object that draws on the host the way images do: it finds its file by its name while
// files are resolved, hands the handle out when files are collected, and keeps host-side data
// in the host chunks. It notes which record was on the stack at each step.
class HostFileNode : public Object {
 public:
  static const TypeRecord TYPE;
  const TypeRecord& GetTypeRecord() const override { return TYPE; }

  // Returns 1 without a record, 2 when the lookup misses and 0 when it finds the file.
  int32_t ResolveHostFiles(HostContext* context) override {
    resolve_context = context;
    resolve_mode = ModeOnTop();
    // Without a host there is nothing to find; the object does without its file.
    if (!context) return 1;
    // The unnamed node passes a null name, which finds nothing without asking and so gives 2.
    handle = context->FindFileHandle(GetName(), SUPERCLASS_IMAGE_IMPORT, CLASS_NONE);
    return handle ? 0 : 2;
  }
  // Only nodes that resolved add a handle, so the collected list follows child order and skips
  // misses.
  void CollectHostFiles(std::vector<FileHandleC*>& handles) override {
    if (handle) handles.push_back(handle);
  }
  // Returns 1 without a record, 4 when the record has no time context and 0 otherwise, after
  // copying its ticks and seconds.
  int32_t BindHostParameters(HostContext* context) override {
    if (!context) return 1;
    bound_ticks = context->HostTime;
    bound_seconds = context->Seconds;
    return context->TimeContext ? 0 : 4;
  }
  // Writes the mode on top during the save, then the resolved importable's own stored name, or an
  // empty string when there is no handle; the two write statuses are OR-ed.
  int32_t SaveToHost(ChunkWriterC& writer) override {
    int32_t status = writer.write_i32(ModeOnTop());
    ImportableC* importable = handle ? handle->get_importable() : nullptr;
    return status | writer.write_string(importable ? importable->get_file_name() : "");
  }
  int32_t LoadFromHost(ChunkReaderC& reader) override {
    // The mode is read before anything is read from the chunk, so it reflects the record active
    // while loading.
    load_mode = ModeOnTop();
    int32_t status = reader.read_i32(saved_mode);
    // The buffer is zeroed and its size bounds the read, so saved_file always gets a terminated
    // string.
    char buffer[256] = {0};
    status |= reader.read_string(buffer, sizeof buffer);
    saved_file = buffer;
    return status;
  }
  void PostLoad() override { post_load_mode = ModeOnTop(); }

  // The returned false is only there so that a global initializer can run this registration before
  // the tests.
  static bool RegisterStreamFactory() {
    FactoryMap::Register("ZelHostFileNode",
                         FactoryEntry{&CreateFromStreamOf<HostFileNode>, &CreateNothing});
    return false;
  }

  HostContext* resolve_context = nullptr;
  int32_t resolve_mode = 0;
  FileHandleC* handle = nullptr;
  int32_t bound_ticks = 0;
  float bound_seconds = 0.0f;
  int32_t saved_mode = 0;
  int32_t load_mode = 0;
  int32_t post_load_mode = 0;
  std::string saved_file;

 protected:
  // With a protected destructor, code outside the class hierarchy cannot delete a node directly.
  ~HostFileNode() override = default;
};

const TypeRecord HostFileNode::TYPE("HostFileNode", &Object::TYPE);
[[maybe_unused]] const bool g_registered = HostFileNode::RegisterStreamFactory();

// "wood.png.1" resolves to wood after the cut, "missing.png" is not in the list, and nullptr gives
// a node with no name.
const char* const kNames[] = {"wood.png.1", "rock.jpg", "missing.png", nullptr};

// root -> four file nodes named as in kNames.
Pointer<TestNode> MakeGraph() {
  Pointer<TestNode> root(new TestNode());
  for (const char* name : kNames) {
    HostFileNode* node = new HostFileNode();
    node->SetName(name);
    root->children.emplace_back(node);
  }
  return root;
}

HostFileNode* FileNode(Object* root, int i) {
  return static_cast<HostFileNode*>(
      Object::CastTo(static_cast<TestNode*>(root)->children[i].Get(), HostFileNode::TYPE));
}

class HostSceneStream : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(GetHostContext(), nullptr);
    m_wood_handle = m_files.add_file(
        new HostTestImportableC("C:\\demo\\Wood.png", SUPERCLASS_IMAGE_IMPORT,
                                zel_test::HOST_TEST_IMAGE_CLASS),
        0);
    m_rock_handle = m_files.add_file(
        new HostTestImportableC("ROCK.JPG", SUPERCLASS_IMAGE_IMPORT,
                                zel_test::HOST_TEST_IMAGE_CLASS),
        0);
  }
  void TearDown() override { EXPECT_EQ(GetHostContext(), nullptr); }

  // Resolves the graph's files the way a scene-file import does.
  int32_t Resolve(TestNode* root, HostContext& record) {
    // The scope keeps the record on top for the whole pass and pops it when Resolve returns.
    HostContextScope scope(record);
    SceneStream stream;
    stream.AddTopLevel(root);
    int32_t result = stream.ResolveHostFiles(GetHostContext());
    // Resolving files must not register anything with the stream.
    EXPECT_EQ(stream.GetRegisteredCount(), 0);
    return result;
  }

  FileListC m_files;
  HostTestImportInterfaceC m_import{&m_files};
  TimeContextC m_time{60, 1, 0};  // 256 ticks a second
  FileHandleC* m_wood_handle = nullptr;
  FileHandleC* m_rock_handle = nullptr;
};

}  // namespace

// Every node must see the import record, with mode 1 on top, while files resolve.
TEST_F(HostSceneStream, FilesResolveUnderAnImportRecordAndAreCollected) {
  Pointer<TestNode> root = MakeGraph();
  HostContext record(&m_import, &m_time);
  // The missing and the unnamed file give 2 each; the results are OR-ed.
  EXPECT_EQ(Resolve(root.Get(), record), 2);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(FileNode(root.Get(), i)->resolve_context, &record);
    EXPECT_EQ(FileNode(root.Get(), i)->resolve_mode, 1);
  }
  // "wood.png.1" finds wood, because the name is cut to "wood.png".
  EXPECT_EQ(FileNode(root.Get(), 0)->handle, m_wood_handle);
  EXPECT_EQ(FileNode(root.Get(), 1)->handle, m_rock_handle);
  EXPECT_EQ(FileNode(root.Get(), 2)->handle, nullptr);
  EXPECT_EQ(FileNode(root.Get(), 3)->handle, nullptr);
  // The unnamed node asked for nothing.
  EXPECT_EQ(m_import.requests, (std::vector<std::string>{"wood.png", "rock.jpg", "missing.png"}));

  SceneStream stream;
  stream.AddTopLevel(root.Get());
  std::vector<FileHandleC*> handles;
  // Collection needs no record on the stack; the handles come from what each node stored during
  // resolution.
  stream.CollectHostFiles(handles);
  EXPECT_EQ(handles, (std::vector<FileHandleC*>{m_wood_handle, m_rock_handle}));
  EXPECT_EQ(stream.GetRegisteredCount(), 0);
}

TEST_F(HostSceneStream, PassesWithoutAHostDoWithoutIt) {
  Pointer<TestNode> root = MakeGraph();
  SceneStream stream;
  stream.AddTopLevel(root.Get());
  // No record is pushed, so every node gets null and returns 1, and the OR is 1.
  EXPECT_EQ(stream.ResolveHostFiles(GetHostContext()), 1);
  EXPECT_EQ(stream.BindHostParameters(GetHostContext()), 1);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(FileNode(root.Get(), i)->resolve_mode, kNoRecord);
    EXPECT_EQ(FileNode(root.Get(), i)->handle, nullptr);
  }
  // A load record has no import interface: lookups find nothing and ask nothing.
  HostContext load(HostContextMode::LOAD);
  // A load record has no import interface, so every lookup misses and returns 2, and the OR is 2.
  EXPECT_EQ(Resolve(root.Get(), load), 2);
  EXPECT_TRUE(m_import.requests.empty());
}

TEST_F(HostSceneStream, ParametersBindUnderAFrameRecordWithItsHostTime) {
  Pointer<TestNode> root = MakeGraph();
  HostContext record(nullptr, &m_time, nullptr);
  // 640 ticks at 256 a second gives 2.5 s.
  record.SetHostTime(640);
  {
    HostContextScope scope(record);
    SceneStream stream;
    stream.AddTopLevel(root.Get());
    // The record carries a time context, so every node returns 0.
    EXPECT_EQ(stream.BindHostParameters(GetHostContext()), 0);
  }
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(FileNode(root.Get(), i)->bound_ticks, 640);
    EXPECT_FLOAT_EQ(FileNode(root.Get(), i)->bound_seconds, 2.5f);
  }
}

TEST_F(HostSceneStream, HostChunksSaveUnderASaveRecordAndLoadUnderALoadRecord) {
  Pointer<TestNode> root = MakeGraph();
  HostContext import(&m_import, &m_time);
  // Resolving first gives the nodes handles, whose file names the save then writes.
  Resolve(root.Get(), import);

  MemChunkWriterC writer;
  ASSERT_EQ(writer.open_memory("HOST", 4), IO_OK);
  {
    HostContext save(HostContextMode::SAVE);
    HostContextScope scope(save);
    SceneStream stream;
    stream.AddTopLevel(root.Get());
    // Saving runs under the SAVE record, so each node writes mode 4.
    EXPECT_EQ(stream.SaveHostChunks(writer), IO_OK);
  }
  writer.close();

  // A fresh graph with no resolved handles learns everything it reports from the chunk.
  Pointer<TestNode> other = MakeGraph();
  {
    HostContext load(HostContextMode::LOAD);
    HostContextScope scope(load);
    SceneStream stream;
    stream.AddTopLevel(other.Get());
    MemChunkReaderC reader(nullptr);
    ASSERT_EQ(reader.open_memory(writer.get_bytes().data(), writer.get_bytes().size(), "HOST", 4),
              IO_OK);
    int32_t status = stream.LoadHostChunks(reader);
    // After all the chunks are read, the reader is expected to report either end or end of file.
    EXPECT_TRUE(status == IO_END || status == IO_EOF) << status;
  }
  // The saved names are the importables' stored names, not the lookup names, and the two nodes
  // without a handle save "".
  const char* const files[] = {"C:\\demo\\Wood.png", "ROCK.JPG", "", ""};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(FileNode(other.Get(), i)->saved_mode, 4);
    EXPECT_EQ(FileNode(other.Get(), i)->load_mode, 2);
    EXPECT_EQ(FileNode(other.Get(), i)->saved_file, files[i]);
  }
}

// A graph saved with no record on the stack is loaded under a load record, and its names survive
// the round trip. The files of the loaded graph are then resolved under an import record.
TEST_F(HostSceneStream, DocumentLoadThenFileImportSeeTheirRecords) {
  std::vector<uint8_t> block;
  {
    Pointer<TestNode> root = MakeGraph();
    SceneStream stream;
    stream.AddTopLevel(root.Get());
    ASSERT_TRUE(stream.SaveToMemory(block));
  }

  // From the document: load, register, finish, clear, all under a load record.
  Pointer<Object> loaded;
  {
    HostContext load(HostContextMode::LOAD);
    HostContextScope scope(load);
    SceneStream stream;
    ASSERT_TRUE(stream.LoadFromMemory(0, static_cast<int32_t>(block.size()), block.data()));
    ASSERT_EQ(stream.GetTopLevelCount(), 1);
    // loaded keeps the graph alive after this stream goes out of scope.
    loaded = stream.GetTopLevel(0);
    stream.RegisterTopLevel();
    stream.FinishImport();
    stream.ClearRegistered();
  }
  // Every node's PostLoad saw mode 2, so it ran while the load scope held the record.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(FileNode(loaded.Get(), i)->post_load_mode, 2);
  EXPECT_EQ(FileNode(loaded.Get(), 0)->GetName(), std::string("wood.png.1"));

  // Then the files of the loaded graph, under an import record.
  HostContext import(&m_import, &m_time);
  // The loaded root is a TestNode, so the graph resolves just like one built by MakeGraph.
  EXPECT_EQ(Resolve(static_cast<TestNode*>(loaded.Get()), import), 2);
  EXPECT_EQ(FileNode(loaded.Get(), 0)->handle, m_wood_handle);
  EXPECT_EQ(FileNode(loaded.Get(), 1)->handle, m_rock_handle);
}
