#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/animation/vant_controller.h"

namespace zel {

class FloatVantController;
class RawKeyList;

// What the two compound track controllers share: three float track controllers (the base's
// three references) animate one float each, writing it into this controller's own fields
// through keys 992 to 994; after running them the compound writes the combined value into its
// controlled field. It binds no parameter and holds no keys of its own. Only float controllers
// other than the compound itself are run as components, so a stream that names anything else
// cannot make an update write the wrong thing or run in a circle.
class CompoundVantController : public VantController {
 public:
  static constexpr int32_t KEY_X = 992;
  static constexpr int32_t KEY_Y = 993;
  static constexpr int32_t KEY_Z = 994;
  enum Axis : int32_t { X = 0, Y = 1, Z = 2 };

  void* GetKeyedValue(int32_t key) override;
  KeyedValue DescribeKeyedValue(int32_t key) override;
  int32_t SaveToHost(ChunkWriterC& writer) override;
  int32_t LoadFromHost(ChunkReaderC& reader) override;
  int32_t ResolveHostFiles(HostContext* context) override;
  void CollectHostFiles(std::vector<FileHandleC*>& handles) override;
  int32_t BindHostParameters(HostContext* context) override;

 protected:
  CompoundVantController();
  ~CompoundVantController() override;

 public:
  // Runs the components, then writes the combined value; always false.
  bool Update(float time) override;
  // The union of the components' ranges.
  void ComputeTimeRange() override;
  // Builds nothing (the components bind themselves) and answers that it succeeded.
  BuiltTrack BuildTrack() override;
  bool Query() override;

  // The component of the axis when it is a float controller, otherwise null.
  FloatVantController* GetComponent(int32_t axis) const;
  // Forwarded to the component; null / 0 (and nothing stored) when it is missing.
  RawKeyList* GetComponentRawKeys(int32_t axis) const;
  void SetComponentRawKeys(int32_t axis, std::unique_ptr<RawKeyList> keys);
  void SetComponentType(int32_t axis, int32_t type);
  int32_t GetComponentType(int32_t axis) const;

  float GetX() const { return m_values[X]; }
  void SetX(float value) { m_values[X] = value; }
  float GetY() const { return m_values[Y]; }
  void SetY(float value) { m_values[Y] = value; }
  float GetZ() const { return m_values[Z]; }
  void SetZ(float value) { m_values[Z] = value; }

  // The object's name followed by " X", " Y" or " Z"; "? X" for every axis without a name;
  // empty for another index.
  std::string GetComponentName(int32_t axis) const;

 protected:
  // Writes the combined value into the controlled object's field when it fits.
  virtual void WriteTarget() = 0;
  int32_t MemorySizeWith(size_t object_size) const;

  float m_values[3] = {0.0f, 0.0f, 0.0f};
};

}  // namespace zel
