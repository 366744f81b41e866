#pragma once

#include <cstdint>
#include <memory>

#include "engine/animation/compound_vant_controller.h"

namespace zel {

// Compound rotation controller: the X, Y and Z components animate three angles (exposed in
// degrees, held here in radians), and the compound writes the rotation they make in its axis
// order as a quaternion.
class EulerVantController : public CompoundVantController {
 public:
  static const TypeRecord TYPE;
  // Orderings 0 to 5 index the axis-order table; a stream with any other fails to load.
  static constexpr uint8_t ORDERING_COUNT = 6;

  EulerVantController();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

  // The ordering byte itself; an ordering set outside 0 to 5 makes updates write nothing.
  uint8_t* GetOrdering() { return &m_ordering; }

  // Enters "ZelEulerVantController" in the factory map; always false.
  static bool RegisterStreamFactory();

 protected:
  ~EulerVantController() override;
  void WriteTarget() override;

 private:
  uint8_t m_ordering = 0;
};

namespace {
// Every unit that includes this header registers the class; the factory map keeps one entry.
[[maybe_unused]] const bool g_euler_vant_controller_registered =
    EulerVantController::RegisterStreamFactory();
}  // namespace

}  // namespace zel
