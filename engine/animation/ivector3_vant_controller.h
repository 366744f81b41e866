#pragma once

#include <cstdint>
#include <memory>

#include "engine/animation/compound_vant_controller.h"

namespace zel {

// Compound track controller of three floats (node positions): the x, y and z components each
// follow their own float track, and the three values are written together.
class IVector3VantController : public CompoundVantController {
 public:
  static const TypeRecord TYPE;

  IVector3VantController();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

  // Enters "ZelIVector3VantController" in the factory map; always false.
  static bool RegisterStreamFactory();

 protected:
  ~IVector3VantController() override;
  void WriteTarget() override;
};

namespace {
// Every unit that includes this header registers the class; the factory map keeps one entry.
[[maybe_unused]] const bool g_ivector3_vant_controller_registered =
    IVector3VantController::RegisterStreamFactory();
}  // namespace

}  // namespace zel
