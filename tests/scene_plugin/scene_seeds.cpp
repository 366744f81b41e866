// scene_seeds DOCUMENT FOLDER [--files]: writes seeds of the scene fuzzers, each a scene-stream
// body as a document stores it in a scene file entry (with --files: a whole scene file, the
// header before the body):
// - every 3D scene of the document (the show), whole, as "<scene>", and split: where a node
//   (from the root down, three levels deep) has more than one child that is not a camera,
//   "<scene>_<slot>_<slot>..." keeps the nodes along those slots with their states and
//   cameras and only the one child each, so that the fuzzer also starts from small streams
//   that still draw;
// - the scenes the scene player's drawing tests build: the square before a camera, plain, lit
//   with a model effect and seen orthographically, and the three cameras;
// - the scenes whose effects, each within its own cap, would add up past a frame's or a
//   document's effect budget ("budget_<kind>").
// The document is loaded with the classes the executable registers (the tool is linked as it
// is). Fails when the document does not load, holds no scene, or a file cannot be written.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/foundation/object.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/scene/camera_node.h"
#include "engine/scene/node.h"
#include "player/builtin_classes.h"
#include "plugins/scene/ulk_scene_importer.h"
#include "runtime/chunk_reader.h"
#include "runtime/file_handle.h"
#include "runtime/file_list.h"
#include "runtime/player.h"
#include "tests/scene_plugin/budget_scene_fixture.h"
#include "tests/scene_plugin/ulk_player_fixture.h"
#include "tests/scene_plugin/ulk_scene_fixture.h"
#include "tests/whole_file.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Whole scene files instead of bodies (--files).
bool g_files = false;

Bytes stream_of(zel::Object* top_level) {
  return g_files ? ulk_fixture::scene_file(top_level) : ulk_fixture::scene_body(top_level);
}

bool write_whole(const std::string& path, const Bytes& bytes) {
  return test_files::write_whole_file(path, bytes.data(), bytes.size());
}

bool is_camera(zel::Spatial* spatial) {
  return zel::Object::CastTo(spatial, zel::CameraNode::TYPE) != nullptr;
}

// How deep the split goes: parts are named by at most this many slots.
constexpr size_t kDeepestPart = 3;

// The slots of the node's children that are neither empty nor cameras.
std::vector<int32_t> parts_of(const zel::Node& node) {
  std::vector<int32_t> slots;
  for (int32_t slot = 0; slot < node.GetQuantity(); ++slot) {
    zel::Pointer<zel::Spatial> child = node.GetChild(slot);
    if (child && !is_camera(child.Get())) slots.push_back(slot);
  }
  return slots;
}

zel::Node* as_node(zel::Object* object) {
  return static_cast<zel::Node*>(zel::Object::CastTo(object, zel::Node::TYPE));
}

// The part of the scene (whole: its body) along the path of slots: from the root down, each
// node keeps its states, its cameras and only the child of the path's slot; the last one keeps
// its subtree.
bool write_part(const Bytes& whole, const std::vector<int32_t>& path, const std::string& name) {
  zel::SceneStream copy;
  if (!copy.LoadFromMemory(0, static_cast<int32_t>(whole.size()), whole.data())) return false;
  zel::Node* node = as_node(copy.GetTopLevel(0));
  for (int32_t keep : path) {
    if (node == nullptr) return false;
    for (int32_t slot : parts_of(*node)) {
      if (slot != keep) node->DetachChildAt(slot);
    }
    node = as_node(node->GetChild(keep).Get());
  }
  return write_whole(name, stream_of(copy.GetTopLevel(0)));
}

// Splits below the node at the path: where a node has more than one part, each becomes a seed
// of its own (and is split further); a node of one part only is passed through.
bool write_parts(const Bytes& whole, zel::Node& node, const std::vector<int32_t>& path,
                 const std::string& stem) {
  const std::vector<int32_t> slots = parts_of(node);
  for (int32_t slot : slots) {
    std::vector<int32_t> deeper = path;
    deeper.push_back(slot);
    std::string name = stem;
    for (int32_t step : deeper) name += "_" + std::to_string(step);
    if (slots.size() > 1 && !write_part(whole, deeper, name)) return false;
    zel::Node* child = as_node(node.GetChild(slot).Get());
    if (child != nullptr && deeper.size() < kDeepestPart &&
        !write_parts(whole, *child, deeper, stem)) {
      return false;
    }
  }
  return true;
}

// The square scenes and the camera scene of the scene player's tests.
bool write_test_scenes(const std::string& folder) {
  using ulk_player_fixture::SceneSetup;
  SceneSetup lit;
  lit.lit = true;
  lit.model_effect = true;
  SceneSetup ortho;
  ortho.orthographic = true;
  const struct {
    const char* name;
    SceneSetup setup;
  } squares[] = {{"square", SceneSetup{}}, {"square_lit_model", lit}, {"square_ortho", ortho}};
  for (const auto& square : squares) {
    const zel::Pointer<zel::Node> root = ulk_player_fixture::square_scene(square.setup);
    if (!write_whole(folder + "/" + square.name, stream_of(root.Get()))) return false;
  }
  const zel::Pointer<zel::Node> cameras = ulk_fixture::three_camera_scene();
  if (!write_whole(folder + "/three_cameras", stream_of(cameras.Get()))) return false;
  for (const budget_scenes::Kind& kind : budget_scenes::kinds()) {
    const zel::Pointer<zel::Node> root = kind.build();
    if (!write_whole(folder + "/" + kind.name, stream_of(root.Get()))) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  g_files = argc == 4 && std::string(argv[3]) == "--files";
  if (argc != 3 && !g_files) {
    std::fprintf(stderr, "usage: %s DOCUMENT FOLDER [--files]\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[2];
  Bytes document;
  if (!test_files::read_whole_file(argv[1], document)) {
    std::perror(argv[1]);
    return 1;
  }
  ::setenv("SORVANTE_UNATTENDED", "window", 1);
  PlayerC player;
  player.init(nullptr, false);
  register_builtin_classes(player);
  if (player.load_document_from_memory(document.data(), document.size()) != IO_OK) {
    std::fprintf(stderr, "%s: %s does not load\n", argv[0], argv[1]);
    return 1;
  }
  test_files::remove_files_starting_with(folder, "");
  int scenes = 0;
  FileListC* files = player.get_file_list();
  for (int i = 0; i < files->get_file_count(); ++i) {
    auto* importer = dynamic_cast<UlkSceneImporter*>(files->get_file(i)->get_importable());
    if (importer == nullptr || !importer->GetRoot()) continue;
    std::string stem = importer->get_file_name();
    const std::string extension = ".ulk";
    if (stem.size() > extension.size() &&
        stem.compare(stem.size() - extension.size(), extension.size(), extension) == 0) {
      stem.resize(stem.size() - extension.size());
    }
    stem = folder + "/" + stem;
    const Bytes body = ulk_fixture::scene_body(importer->GetRoot().Get());
    if (!write_whole(stem, stream_of(importer->GetRoot().Get())) ||
        !write_parts(body, *importer->GetRoot(), {}, stem)) {
      std::fprintf(stderr, "%s: the seeds of %s are not written\n", argv[0], stem.c_str());
      return 1;
    }
    ++scenes;
  }
  if (scenes == 0) {
    std::fprintf(stderr, "%s: %s holds no 3D scene\n", argv[0], argv[1]);
    return 1;
  }
  if (!write_test_scenes(folder)) {
    std::fprintf(stderr, "%s: the test scenes are not written\n", argv[0]);
    return 1;
  }
  return 0;
}
