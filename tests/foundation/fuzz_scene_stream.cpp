// Feeds arbitrary bytes to the scene-stream loader, as a block from a document and as a scene
// file body, then runs what the scene plug-in runs on a loaded graph.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/foundation/object.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "tests/foundation/tree_dump.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<uint8_t> block(data, data + size);  // exact size, so overreads are caught
  zel::SceneStream stream;
  if (!stream.LoadFromMemory(0, static_cast<int32_t>(block.size()), block.data())) {
    if (stream.GetTopLevelCount() != 0) abort();
    return 0;
  }
  for (int32_t i = 0; i < stream.GetTopLevelCount(); ++i) {
    zel::Object* object = stream.GetTopLevel(i);
    std::unique_ptr<zel::TextTree> tree = object->BuildTextTree(true);
    zel_test::DumpTree(*tree, false);
    object->FindByName("fuzz");
    std::vector<zel::Object*> found;
    object->FindAllByName("fuzz", found);
  }
  stream.RegisterTopLevel();
  stream.FinishImport();
  stream.ClearRegistered();
  stream.GetDiskSize();
  stream.GetMemorySize();

  // A saved graph loads again and saves to the same bytes.
  std::vector<uint8_t> first;
  if (!stream.SaveToMemory(first)) abort();
  zel::SceneStream again;
  if (!again.LoadFromMemory(0, static_cast<int32_t>(first.size()), first.data())) abort();
  std::vector<uint8_t> second;
  if (!again.SaveToMemory(second) || second != first) abort();
  return 0;
}
