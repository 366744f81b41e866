#pragma once

// A test-only scene class keyed "ZelTestNode": an int32 value, counted children and an
// uncounted owner link, enough to exercise every path of the stream without the scene library.

#include <cstdint>
#include <vector>

#include "engine/foundation/object.h"
#include "engine/foundation/pointer.h"

namespace zel_test {

class TestNode : public zel::Object {
 public:
  static const zel::TypeRecord TYPE;
  static int live_count;

  TestNode();

  const zel::TypeRecord& GetTypeRecord() const override { return TYPE; }
  void Load(zel::SceneStream& stream, zel::LinkRecord& record) override;
  void Link(zel::SceneStream& stream, zel::LinkRecord& record) override;
  bool Register(zel::SceneStream& stream) override;
  void Save(zel::SceneStream& stream) override;
  std::unique_ptr<zel::TextTree> BuildTextTree(bool expanded) override;
  int32_t GetDiskSize() const override;
  void PostLoad() override { ++post_loads; }
  int32_t ResolveHostFiles(zel::HostContext*) override { return resolve_result; }
  int32_t SaveToHost(ChunkWriterC& writer) override;
  int32_t LoadFromHost(ChunkReaderC& reader) override;

 protected:
  ~TestNode() override;

 public:
  int32_t value = 0;
  std::vector<zel::Pointer<zel::Object>> children;
  zel::Object* owner = nullptr;
  int post_loads = 0;
  int32_t resolve_result = 0;
  int32_t host_value = 0;  // what the host chunks carry

  static bool RegisterStreamFactory();
};

// A second test key whose class is abstract (its stream factory gives nothing).
bool RegisterAbstractTestKey();

}  // namespace zel_test
