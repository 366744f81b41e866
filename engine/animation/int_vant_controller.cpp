/*
 * Streams, sizes and drives an animation track for one integer field. Load and Save share one
 * layout: the base controller, the raw keys, the value kind, then the label count and each label
 * as value, text length and text bytes. Update reads the parameter at the host tick and writes
 * either an int32 or a 0/1 byte into the field that DescribeTarget reports. BuildTrack creates the
 * parameter, seeds its tick-0 value from the field, attaches the keys, and then sets the style and
 * labels according to the value kind. Labels live in a map keyed by value, so label positions
 * follow ascending value order.
 */
#include "engine/animation/int_vant_controller.h"

#include <iterator>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "runtime/float_to_int.h"
#include "runtime/int_param.h"
#include "runtime/key_controller.h"

namespace zel {

namespace {

// Style for PLAIN tracks, and the style CreateParameter starts every parameter with.
constexpr int32_t kPlainStyle = 1;
// Style for ENUMERATION and BOOLEAN tracks, whose parameter offers a list of labels.
constexpr int32_t kListStyle = 2;

}  // namespace

const TypeRecord IntVantController::TYPE("IntVantController", &VantController::TYPE);

bool IntVantController::RegisterStreamFactory() {
  FactoryMap::Register("ZelIntVantController",
                       FactoryEntry{&CreateFromStreamOf<IntVantController>, &CreateNothing});
  return false;
}

IntVantController::IntVantController()
    : ChannelVantController(Channels{LAYOUT, 1, CONTROLLER_TYPE_INT, PARAM_TYPE_INT}) {}

IntVantController::~IntVantController() = default;

const TypeRecord& IntVantController::GetTypeRecord() const { return TYPE; }

void IntVantController::Load(SceneStream& stream, LinkRecord& record) {
  VantController::Load(stream, record);
  LoadRawKeys(stream);
  m_value_kind = stream.ReadInt32();
  m_labels.clear();
  const int32_t labels = stream.ReadInt32();
  // The smallest stored label takes 8 bytes (value and length with an empty text), so the count is
  // checked against that before any label is read.
  if (!stream.CheckCount(labels, 8)) return;
  // The loop stops at the first label that leaves the stream failed.
  for (int32_t i = 0; i < labels && stream.IsGood(); ++i) {
    const int32_t value = stream.ReadInt32();
    const int32_t length = stream.ReadInt32();
    std::string text;
    // A length of zero or less reads no bytes and gives an empty text.
    if (length > 0 && stream.CheckCount(length, 1)) {
      text.resize(static_cast<size_t>(length));
      stream.ReadBytes(text.data(), length);
    }
    // A label is added only while the stream is still good, so a text that failed to read adds
    // nothing. A repeated value keeps the label that was read first.
    if (stream.IsGood()) AddLabel(value, text);
  }
}

void IntVantController::Save(SceneStream& stream) {
  VantController::Save(stream);
  SaveRawKeys(stream);
  stream.WriteInt32(m_value_kind);
  // The labels are written in map order, each as value, length and bytes, which is the order Load
  // reads them in.
  stream.WriteInt32(static_cast<int32_t>(m_labels.size()));
  for (const auto& [value, text] : m_labels) {
    stream.WriteInt32(value);
    stream.WriteInt32(static_cast<int32_t>(text.size()));
    stream.WriteBytes(text.data(), static_cast<int32_t>(text.size()));
  }
}

int32_t IntVantController::GetMemorySize() const { return MemorySizeWith(sizeof(*this)); }

int32_t IntVantController::GetDiskSize() const {
  // The base size plus 4 bytes for the value kind and 4 for the label count. Each label then adds
  // 8 bytes plus its text, so the labels {0:"Off", 1:"On"} add 11 + 10 = 21.
  int32_t size = ChannelVantController::GetDiskSize() + 4 + 4;
  for (const auto& label : m_labels) size += 8 + static_cast<int32_t>(label.second.size());
  return size;
}

bool IntVantController::Update(float time) {
  if (!IsSwitchedOn()) return false;
  auto* param = static_cast<IntParamC*>(FindOwnParameter(PARAM_TYPE_INT));
  if (!param) return false;
  const int32_t ticks = SecondsToTicks(time);
  const bool boolean = m_value_kind == BOOLEAN;
  const KeyedValue target = DescribeTarget();
  // If the field does not fit its kind (one byte for BOOLEAN, an int32 otherwise), nothing is
  // written.
  if (boolean ? !target.Fits(KeyedValueType::BYTE, sizeof(uint8_t))
              : !target.Fits(KeyedValueType::INT32, sizeof(int32_t))) {
    return false;
  }
  int32_t value = 0;
  float evaluated = 0.0f;
  // A Bezier result comes back as a float and is converted by float_to_int. Otherwise the
  // parameter's own integer value at the tick is used.
  if (EvaluateBezierAt(*param, ticks, &evaluated)) {
    value = float_to_int(evaluated);
  } else {
    param->get_val(ticks, value);
  }
  // For a boolean field, any nonzero value is stored as 1, so -3 becomes 1.
  if (boolean) {
    *static_cast<uint8_t*>(target.Address) = value != 0 ? 1 : 0;
  } else {
    *static_cast<int32_t*>(target.Address) = value;
  }
  return false;
}

BuiltTrack IntVantController::BuildTrack() {
  KeyControllerC* keys = BuildKeys();
  if (!keys) return {};
  // A controller without a name gets the parameter name "?".
  auto* param = static_cast<IntParamC*>(CreateParameter(GetName() ? GetName() : "?"));
  const KeyedValue target = DescribeTarget();
  // The boolean byte is normalised to 0 or 1 and written back, so a stored 5 becomes 1 both in the
  // field and in the parameter's tick-0 value.
  if (m_value_kind == BOOLEAN) {
    if (target.Fits(KeyedValueType::BYTE, sizeof(uint8_t))) {
      uint8_t& field = *static_cast<uint8_t*>(target.Address);
      const int32_t value = field != 0 ? 1 : 0;
      param->set_val(0, value);
      field = static_cast<uint8_t>(value);
    }
  } else if (target.Fits(KeyedValueType::INT32, sizeof(int32_t))) {
    // If the target fits neither case, the parameter keeps the start value it was created with.
    param->set_val(0, *static_cast<int32_t*>(target.Address));
  }
  AttachKeys(*param, keys);
  // A value kind other than the three constants sets no style and no labels.
  if (m_value_kind == PLAIN) {
    param->set_style(kPlainStyle);
  } else if (m_value_kind == ENUMERATION) {
    param->set_style(kListStyle);
    param->clear_labels();
    for (const auto& [value, text] : m_labels) param->add_label(value, text);
  } else if (m_value_kind == BOOLEAN) {
    param->set_style(kListStyle);
    param->clear_labels();
    param->add_label(0, "False");
    param->add_label(1, "True");
  }
  return {param, true};
}

ParamC* IntVantController::CreateParameter(const char* name) const {
  return IntParamC::create(nullptr, name, 0, 0, kPlainStyle, true, 0, 0, 1);
}

// Not reached: Update and BuildTrack handle the integer field themselves.
void IntVantController::SetStartValue(ParamC&, float*) const {}
void IntVantController::ReadParameter(ParamC&, int32_t, float*) const {}

void IntVantController::SetValueKind(int32_t kind) { m_value_kind = kind; }
int32_t IntVantController::GetValueKind() const { return m_value_kind; }

bool IntVantController::AddLabel(int32_t value, const std::string& text) {
  // emplace leaves an existing label untouched and answers false for it.
  return m_labels.emplace(value, text).second;
}

bool IntVantController::AddLabel(int32_t value, const char* text) {
  return AddLabel(value, std::string(text ? text : ""));
}

uint32_t IntVantController::GetLabelCount() const {
  return static_cast<uint32_t>(m_labels.size());
}

std::string IntVantController::GetLabelText(uint32_t index) const {
  if (index >= m_labels.size()) return {};
  // std::next walks the map from its start, so index 0 is the label with the smallest value and
  // each lookup costs linear time.
  return std::next(m_labels.begin(), index)->second;
}

int32_t IntVantController::GetLabelValue(uint32_t index) const {
  if (index >= m_labels.size()) return 0;
  return std::next(m_labels.begin(), index)->first;
}

bool IntVantController::RemoveLabel(uint32_t index) {
  if (index >= m_labels.size()) return false;
  // Removing a label moves every later position down by one.
  m_labels.erase(std::next(m_labels.begin(), index));
  return true;
}

}  // namespace zel
