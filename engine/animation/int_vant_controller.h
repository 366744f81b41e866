#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/animation/channel_vant_controller.h"

namespace zel {

// Track controller of one integer field: a plain integer, an enumeration whose parameter offers
// the controller's labels, or a boolean byte. Built and updated like the float controller; the
// value is truncated toward zero where the keys give floats.
class IntVantController : public ChannelVantController {
 public:
  static const TypeRecord TYPE;

  // Value kinds.
  static constexpr int32_t PLAIN = 0;
  static constexpr int32_t ENUMERATION = 1;
  // The field is one byte holding 0 or 1.
  static constexpr int32_t BOOLEAN = 2;

  static constexpr RawKeyLayout LAYOUT{1, false};

  IntVantController();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

  // Writes the parameter's value at the host tick of `time` into the field; always false.
  bool Update(float time) override;
  BuiltTrack BuildTrack() override;

  virtual void SetValueKind(int32_t kind);
  virtual int32_t GetValueKind() const;
  // False (nothing added) when the value already has a label.
  virtual bool AddLabel(int32_t value, const std::string& text);
  // The same for a plain text; null is an empty text.
  virtual bool AddLabel(int32_t value, const char* text);
  virtual uint32_t GetLabelCount() const;
  // Positions follow the map's order. An empty text / 0 / false for a position past the end.
  virtual std::string GetLabelText(uint32_t index) const;
  virtual int32_t GetLabelValue(uint32_t index) const;
  virtual bool RemoveLabel(uint32_t index);

  // Enters "ZelIntVantController" in the factory map; always false.
  static bool RegisterStreamFactory();

 protected:
  ~IntVantController() override;

  ParamC* CreateParameter(const char* name) const override;
  // The integer and boolean fields are not float fields: BuildTrack sets the start value.
  void SetStartValue(ParamC& param, float* field) const override;
  void ReadParameter(ParamC& param, int32_t ticks, float* out) const override;

 private:
  int32_t m_value_kind = PLAIN;
  std::map<int32_t, std::string> m_labels;
};

namespace {
// Every unit that includes this header registers the class; the factory map keeps one entry.
[[maybe_unused]] const bool g_int_vant_controller_registered =
    IntVantController::RegisterStreamFactory();
}  // namespace

}  // namespace zel
