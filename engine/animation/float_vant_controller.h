#pragma once

#include <cstdint>
#include <memory>

#include "engine/animation/raw_key_list.h"
#include "engine/animation/vant_controller.h"

namespace zel {

// Track controller of one float field (shader constants, material, light, fog and camera
// values, effect parameters, the components of the compound controllers). At bind time it
// builds a runtime float parameter from its raw keys, starting at the field's value; every frame
// it reads that parameter (or evaluates its Bezier keys) and writes the field.
class FloatVantController : public VantController {
 public:
  static const TypeRecord TYPE;

  // Value kinds.
  static constexpr int32_t PLAIN = 0;
  // The parameter shows degrees while the field holds radians.
  static constexpr int32_t ANGLE = 1;
  // A plain value whose parameter has style 0x41.
  static constexpr int32_t PLAIN_STYLED = 2;

  static const float DEG_TO_RAD;
  static const float RAD_TO_DEG;
  static constexpr RawKeyLayout LAYOUT{1, false};

  FloatVantController();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;
  int32_t SaveToHost(ChunkWriterC& writer) override;
  int32_t LoadFromHost(ChunkReaderC& reader) override;
  int32_t ResolveHostFiles(HostContext* context) override;
  void CollectHostFiles(std::vector<FileHandleC*>& handles) override;
  int32_t BindHostParameters(HostContext* context) override;

 protected:
  ~FloatVantController() override;

 public:
  // Writes the parameter's value at the host tick of `time` into the field; always false.
  bool Update(float time) override;
  void ComputeTimeRange() override;
  BuiltTrack BuildTrack() override;
  bool Query() override;

  virtual RawKeyList* GetRawKeys() const;
  // The controller owns the list from now on.
  virtual void SetRawKeys(std::unique_ptr<RawKeyList> keys);
  // For angles: the key values and Bezier tangent values from radians to degrees; true.
  virtual bool ConvertToDegrees();
  virtual void SetValueKind(int32_t kind);
  virtual int32_t GetValueKind() const;

  // Enters "ZelFloatVantController" in the factory map; always false.
  static bool RegisterStreamFactory();

 private:
  std::unique_ptr<RawKeyList> m_raw_keys;
  int32_t m_value_kind = PLAIN;
};

namespace {
// Every unit that includes this header registers the class; the factory map keeps one entry.
[[maybe_unused]] const bool g_float_vant_controller_registered =
    FloatVantController::RegisterStreamFactory();
}  // namespace

}  // namespace zel
