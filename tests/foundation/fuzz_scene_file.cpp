// Feeds arbitrary bytes to the scene-file reader from memory: the 21-byte header check, then the
// body, then what the scene importer runs on an imported graph.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/foundation/loaded_objects.h"
#include "engine/foundation/object.h"
#include "engine/foundation/scene_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<uint8_t> file(data, data + size);  // exact size, so overreads are caught
  zel::SceneStream stream;
  const bool loaded = stream.LoadFileFromMemory(file.data(), static_cast<int32_t>(file.size()));
  if (!loaded) {
    if (stream.GetTopLevelCount() != 0 || stream.GetLoadedObjects()) abort();
    return 0;
  }
  if (size < static_cast<size_t>(zel::SceneStream::HEADER_SIZE) || !stream.GetVersion().IsValid()) abort();

  // The importer keeps the root and the load's objects and drops the first stream; a second
  // stream holding only the root runs the import passes.
  zel::ObjectRef root = stream.GetTopLevel(0);
  std::shared_ptr<zel::LoadedObjects> objects = stream.GetLoadedObjects();
  if (!objects) abort();
  stream.LoadFromMemory(0, 0, file.data());  // the first stream lets go of its load
  if (root) {
    zel::SceneStream second;
    second.AddTopLevel(root.Get());
    second.ResolveHostFiles(nullptr);
    second.RegisterTopLevel();
    second.FinishImport();
    second.ClearRegistered();
    root->FindByName("fuzz");
    std::vector<zel::Object*> found;
    root->FindAllByName("fuzz", found);
  }
  for (int32_t i = 0; i < objects->GetCount(); ++i) objects->Get(i)->FindByName("fuzz");
  return 0;
}
