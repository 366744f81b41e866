#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/animation/raw_key_list.h"
#include "engine/animation/vant_controller.h"

namespace zel {

// What the float, integer, vector and colour track controllers share: one raw key record per key
// holding every channel, one runtime parameter of the matching type built at bind time, and
// every frame that parameter read (or its Bezier keys evaluated) and written as consecutive
// floats into the controlled field, only when the field is wide enough for them.
class ChannelVantController : public VantController {
 public:
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetDiskSize() const override;
  int32_t SaveToHost(ChunkWriterC& writer) override;
  int32_t LoadFromHost(ChunkReaderC& reader) override;
  int32_t ResolveHostFiles(HostContext* context) override;
  void CollectHostFiles(std::vector<FileHandleC*>& handles) override;
  int32_t BindHostParameters(HostContext* context) override;

 protected:
  // How one class stores, builds and writes its value.
  struct Channels {
    RawKeyLayout Layout;
    // Floats of the controlled field (and of the Bezier evaluation).
    int32_t Written;
    int32_t KeyControllerType;
    int32_t ParamType;
  };

  explicit ChannelVantController(const Channels& channels);
  ~ChannelVantController() override;

 public:
  // Writes the parameter's value at the host tick of `time` into the field; always false.
  bool Update(float time) override;
  void ComputeTimeRange() override;
  BuiltTrack BuildTrack() override;
  bool Query() override;

  virtual RawKeyList* GetRawKeys() const;
  // The controller owns the list from now on.
  virtual void SetRawKeys(std::unique_ptr<RawKeyList> keys);

 protected:
  // The object's own size plus the raw key bytes and the name.
  int32_t MemorySizeWith(size_t object_size) const;
  // The raw key block of the stored record: a presence byte, then the count and the records.
  void LoadRawKeys(SceneStream& stream);
  void SaveRawKeys(SceneStream& stream) const;
  // The runtime keys made from the raw keys (the caller owns them); null without raw keys or
  // without a time context.
  KeyControllerC* BuildKeys();
  // Gives the keys to the parameter when there are any, else releases them.
  static void AttachKeys(ParamC& param, KeyControllerC* keys);
  // The Bezier keys evaluated at the tick into Written floats; false when not Bezier or when
  // the keys do not pair up.
  bool EvaluateBezierAt(ParamC& param, int32_t ticks, float* out) const;
  // A new parameter of the class's type with its defaults (the caller owns it).
  virtual ParamC* CreateParameter(const char* name) const = 0;
  // The parameter's value at time 0 from the field's Written floats (which a class may convert
  // and write back).
  virtual void SetStartValue(ParamC& param, float* field) const = 0;
  // The parameter's value at the tick into Written floats.
  virtual void ReadParameter(ParamC& param, int32_t ticks, float* out) const = 0;
  // The channel values of the runtime key made for a record.
  virtual void KeyValues(const RawKey& key, float* out) const;
  // The last change to the values before they are written.
  virtual void FinishValues(float* values) const;

 private:
  Channels m_channels;
  std::unique_ptr<RawKeyList> m_raw_keys;
};

}  // namespace zel
