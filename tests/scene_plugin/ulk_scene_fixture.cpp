/*
 * Turns scene graphs made in code into the bytes the importer reads. A graph passes through a
 * SceneStream into a headerless body, which goes either into the importer's two hand-built chunks
 * or, with the version header in front, into a file on disk. three_camera_scene gives the tests
 * one known graph of nodes and cameras. The stored body size is written apart from the body so
 * tests can make the two disagree.
 */
#include "tests/scene_plugin/ulk_scene_fixture.h"

#include <cstdio>
#include <cstring>
#include <cstdlib>

#include <unistd.h>

#include "engine/foundation/scene_stream.h"
#include "engine/scene/camera.h"
#include "engine/scene/camera_node.h"
#include "engine/scene/node.h"
#include "runtime/chunk_reader.h"
#include "runtime/editable.h"
#include "runtime/mem_chunk_reader.h"
#include "runtime/mem_chunk_writer.h"

namespace ulk_fixture {

Bytes scene_body(zel::Object* top_level) {
  zel::SceneStream stream;
  stream.AddTopLevel(top_level);
  Bytes block;
  // A failed save gives an empty body; tests that need a body check for this.
  if (!stream.SaveToMemory(block)) return {};
  return block;
}

Bytes scene_file(zel::Object* top_level) {
  static const char header[] = "Vexor3D Version 1.06";
  // sizeof counts the terminating zero, so the 20 characters take 21 bytes, and the file keeps
  // that zero in its header.
  static_assert(sizeof header == zel::SceneStream::HEADER_SIZE);
  Bytes out(header, header + sizeof header);
  const Bytes body = scene_body(top_level);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

namespace {

zel::CameraNode* camera_node(const char* name) {
  auto* node = new zel::CameraNode();
  node->SetName(name);
  // Each node gets its own Camera, so a load counts a camera object for every camera node.
  node->SetCamera(new zel::Camera());
  return node;
}

}  // namespace

zel::Node* three_camera_scene() {
  auto* root = new zel::Node();
  root->SetName("root");
  zel::CameraNode* a = camera_node("Cam A");
  a->SetChild(0, camera_node("Cam B"));
  auto* group = new zel::Node();
  group->SetName("group");
  group->SetChild(0, camera_node("Cam C"));
  root->SetChild(0, a);
  // Slot 1 stays empty.
  root->SetChild(2, group);
  return root;
}

void importer_chunks(ChunkBuilder& b, const std::string& name, const int32_t timing[4],
                     int32_t stored_size, const Bytes& body) {
  // Both chunks use version 104; chunks with other versions are passed over on load.
  b.begin(0x1000, 104).text(name);
  for (int i = 0; i < 4; ++i) b.i32(timing[i]);
  b.end();
  // stored_size need not match body.size(), which lets tests give sizes that are negative, too
  // large or too small.
  b.begin(0x2000, 104).i32(stored_size).bytes(body).end();
}

std::string write_temp_file(const std::string& name, const Bytes& bytes) {
  const char* folder = std::getenv("TMPDIR");
  // The process id in the name keeps test runs running side by side from sharing a file.
  std::string path = std::string(folder != nullptr ? folder : "/tmp") + "/ulk_test_" +
                     std::to_string(static_cast<long>(::getpid())) + "_" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  // On a failed open the path is still returned; a later load of it then fails.
  if (file == nullptr) return path;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return path;
}

}  // namespace ulk_fixture
