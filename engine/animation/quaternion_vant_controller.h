#pragma once

#include <cstdint>
#include <memory>

#include "engine/animation/quaternion_key_track.h"
#include "engine/animation/raw_key_list.h"
#include "engine/animation/vant_controller.h"

namespace zel {

// Track controller of a whole rotation track. It exposes no runtime parameter: a scene-file
// import (ResolveHostFiles) turns its raw keys into an engine key track and drops the keys, the
// track is saved with the scene, and every frame the track is sampled at the host tick and the
// rotation written into the controlled field (W first).
class QuaternionVantController : public VantController {
 public:
  static const TypeRecord TYPE;
  // Time, W, X, Y, Z, spins, ease in, ease out, tension, continuity, bias: 44 bytes.
  static constexpr RawKeyLayout LAYOUT{4, false, true};

  QuaternionVantController();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;
  int32_t SaveToHost(ChunkWriterC& writer) override;
  int32_t LoadFromHost(ChunkReaderC& reader) override;
  // Builds the track from the raw keys and then keeps only the track; 1 when it could not be
  // built (the raw keys stay).
  int32_t ResolveHostFiles(HostContext* context) override;
  void CollectHostFiles(std::vector<FileHandleC*>& handles) override;
  int32_t BindHostParameters(HostContext* context) override;

 protected:
  ~QuaternionVantController() override;

 public:
  // Writes the track's rotation at the host tick of `time` into the field; always false.
  bool Update(float time) override;
  void ComputeTimeRange() override;
  // Replaces the track by one built from the raw keys (none from an empty list); not built
  // without raw keys or without a time context.
  BuiltTrack BuildTrack() override;
  bool Query() override;

  virtual RawKeyList* GetRawKeys() const;
  // The controller owns the list from now on.
  virtual void SetRawKeys(std::unique_ptr<RawKeyList> keys);
  virtual QuaternionKeyTrack* GetTrack() const;
  // The controller owns the track from now on.
  virtual void SetTrack(std::unique_ptr<QuaternionKeyTrack> track);

  // Enters "ZelQuaternionVantController" in the factory map; always false.
  static bool RegisterStreamFactory();

 private:
  std::unique_ptr<RawKeyList> m_raw_keys;
  std::unique_ptr<QuaternionKeyTrack> m_track;
};

namespace {
// Every unit that includes this header registers the class; the factory map keeps one entry.
[[maybe_unused]] const bool g_quaternion_vant_controller_registered =
    QuaternionVantController::RegisterStreamFactory();
}  // namespace

}  // namespace zel
