#pragma once

#include <cstdint>
#include <memory>

#include "engine/animation/key_track.h"
#include "engine/animation/morph_raw_key_list.h"
#include "engine/animation/vant_controller.h"

namespace zel {

// Track controller that morphs a geometry: it holds the mesh's morph targets and a morph key
// track, and every frame has the track write the blended positions into the controlled
// geometry's vertices, then lets the geometry recompute its normals. It exposes no runtime
// parameter: a scene-file import (ResolveHostFiles) builds the track from the raw keys and
// keeps both, so a re-saved scene stores both.
class MorphVantController : public VantController {
 public:
  static const TypeRecord TYPE;

  MorphVantController();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Link(SceneStream& stream, LinkRecord& record) override;
  bool Register(SceneStream& stream) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;
  int32_t SaveToHost(ChunkWriterC& writer) override;
  int32_t LoadFromHost(ChunkReaderC& reader) override;
  // Builds the track from the raw keys, which stay; 1 when it could not be built.
  int32_t ResolveHostFiles(HostContext* context) override;
  void CollectHostFiles(std::vector<FileHandleC*>& handles) override;
  int32_t BindHostParameters(HostContext* context) override;

 protected:
  ~MorphVantController() override;

 public:
  // Morphs the controlled geometry at the host tick of `time`; always false.
  bool Update(float time) override;
  void ComputeTimeRange() override;
  // Replaces the track by one built from the raw keys (an empty one from an empty list or for
  // the hold type, whose track has no key class); not built without raw keys or without a time
  // context.
  BuiltTrack BuildTrack() override;
  bool Query() override;

  virtual MorphRawKeyList* GetRawKeys() const;
  // The controller owns the list from now on.
  virtual void SetRawKeys(std::unique_ptr<MorphRawKeyList> keys);
  virtual KeyTrack* GetTrack() const;
  // The controller owns the track from now on.
  virtual void SetTrack(std::unique_ptr<KeyTrack> track);
  virtual MorphTargets* GetTargets();

  // Enters "ZelMorphVantController" in the factory map; always false.
  static bool RegisterStreamFactory();

 private:
  int32_t TargetCount() const { return static_cast<int32_t>(m_targets.size()); }

  std::unique_ptr<MorphRawKeyList> m_raw_keys;
  std::unique_ptr<KeyTrack> m_track;
  MorphTargets m_targets;
};

namespace {
// Every unit that includes this header registers the class; the factory map keeps one entry.
[[maybe_unused]] const bool g_morph_vant_controller_registered =
    MorphVantController::RegisterStreamFactory();
}  // namespace

}  // namespace zel
