#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/object.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/renderer.h"
#include "engine/scene/shader_const.h"

namespace zel {

class ShaderFileReader;
class ShaderFileWriter;

// The shared list of a program's parameters, in upload order. Entries may be null after a load
// whose stored id named nothing. Animation reaches single floats through keyed values.
class ShaderConstants : public Object {
 public:
  static const TypeRecord TYPE;

  // First key of the floats: 0x5000 + 16 x entry + component.
  static constexpr int32_t KEY_BASE = 0x5000;

  ShaderConstants();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Link(SceneStream& stream, LinkRecord& record) override;
  bool Register(SceneStream& stream) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;
  // Address of float c of entry i's values for key 0x5000 + 16 i + c; null for other keys,
  // a missing entry or c beyond its values.
  void* GetKeyedValue(int32_t key) override;
  // The floats from the key's component to the end of its constant.
  KeyedValue DescribeKeyedValue(int32_t key) override;

 protected:
  ~ShaderConstants() override;

 public:
  int32_t GetQuantity() const { return static_cast<int32_t>(m_constants.size()); }
  // Entry i, or null outside the list.
  Pointer<ShaderConst> GetConstant(int32_t index) const;
  void AddConstant(ShaderConst* constant);

  // ShaderConst::ComputeFromState on every entry, in order.
  void ComputeFromState(Renderer& renderer, const Renderer::StateArray& states);

  // The program-file form: count, then every constant's file form (a null entry is written as
  // a default constant so the count stays true).
  void WriteFile(ShaderFileWriter& writer) const;
  // Replaces the entries by the constants read; false (and an empty list) on bad data.
  bool ReadFile(ShaderFileReader& reader);

  template <class Fields>
  void StreamFields(Fields& fields);

  static bool RegisterStreamFactory();

 private:
  std::vector<Pointer<ShaderConst>> m_constants;
};

namespace {
[[maybe_unused]] const bool g_shader_constants_registered =
    ShaderConstants::RegisterStreamFactory();
}  // namespace

}  // namespace zel
