/*
 * Drives a node's local translation, rotation and uniform scale from keyframes. In shared mode one
 * time array serves all three key arrays. In separate mode each channel has its own times and
 * quantity. Every count is clamped to what its arrays actually hold, so a stored quantity larger
 * than the vectors never indexes past them. Update finds each channel's segment, using a cached
 * index per time array, then interpolates translation and scale linearly and rotation with a
 * slerp. Load and Save write a mode byte followed by either one shared block or three channel
 * blocks, and GetDiskSize mirrors that layout.
 */
#include "engine/animation/keyframe_controller.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/matrix3f.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/spatial.h"

namespace zel {

namespace {

// Bytes of one shared-mode key: time, translation, rotation, scale.
constexpr int32_t kSharedKeySize = 4 + 12 + 16 + 4;

// The elements a quantity may walk: no more than both arrays hold.
int32_t Smallest(int32_t quantity, size_t a, size_t b) {
  // Quantity 5 with arrays of 4 and 6 elements gives 4. A quantity of zero or less gives 0.
  const size_t held = std::min(a, b);
  if (quantity <= 0) return 0;
  return static_cast<size_t>(quantity) < held ? quantity : static_cast<int32_t>(held);
}

template <class T>
void ReadArray(SceneStream& stream, std::vector<T>& values, int32_t count) {
  // Each element is read as sizeof(T) / sizeof(float) consecutive floats, directly into the
  // resized vector.
  values.resize(static_cast<size_t>(count));
  stream.ReadFloats(reinterpret_cast<float*>(values.data()),
                    count * static_cast<int32_t>(sizeof(T) / sizeof(float)));
}

template <class T>
void WriteArray(SceneStream& stream, const std::vector<T>& values, int32_t count) {
  // Callers pass counts already clamped by the Count methods, so the floats read here lie inside
  // the vector.
  const auto* floats = reinterpret_cast<const float*>(values.data());
  const int32_t total = count * static_cast<int32_t>(sizeof(T) / sizeof(float));
  for (int32_t i = 0; i < total; ++i) stream.WriteFloat(floats[i]);
}

// One channel block of separate mode: the quantity, then the times and keys.
template <class T>
int32_t LoadChannel(SceneStream& stream, std::vector<float>& times, std::vector<T>& keys) {
  const int32_t quantity = stream.ReadInt32();
  // A quantity of zero or less always answers 0, and the times and keys are left as they were.
  if (quantity <= 0) return stream.IsGood() ? std::max(0, quantity) : 0;
  // Each entry needs 4 bytes for its time plus the size of one key.
  if (!stream.CheckCount(quantity, static_cast<int32_t>(4 + sizeof(T)))) return 0;
  ReadArray(stream, times, quantity);
  ReadArray(stream, keys, quantity);
  return quantity;
}

template <class T>
void SaveChannel(SceneStream& stream, const std::vector<float>& times, const std::vector<T>& keys,
                 int32_t count) {
  stream.WriteInt32(count);
  WriteArray(stream, times, count);
  WriteArray(stream, keys, count);
}

template <class Format>
std::unique_ptr<TextTree> ListTree(const char* title, int32_t count, Format format) {
  auto tree = std::make_unique<TextTree>(1 + count, 0, 0, 0);
  tree->SetString(0, CopyText(title));
  char label[16];
  for (int32_t i = 0; i < count; ++i) {
    // Each list line is labelled with its position, such as "3:".
    std::snprintf(label, sizeof label, "%d:", i);
    tree->SetString(1 + i, format(i, label));
  }
  return tree;
}

std::unique_ptr<TextTree> FloatList(const char* title, const std::vector<float>& values,
                                    int32_t count) {
  return ListTree(title, count, [&](int32_t i, const char* label) {
    return FormatFloat(label, values[static_cast<size_t>(i)]);
  });
}

Vector3f Lerp(const Vector3f& a, const Vector3f& b, float u) {
  // a + (b - a) * u. For example, u = 0.25 between 0 and 8 gives 2.
  return Vector3f::Add(a, Vector3f::Scale(Vector3f::Subtract(b, a), u));
}

}  // namespace

const TypeRecord KeyframeController::TYPE("KeyframeController", &Controller::TYPE);

bool KeyframeController::RegisterStreamFactory() {
  FactoryMap::Register("ZelKeyframeController",
                       FactoryEntry{&CreateFromStreamOf<KeyframeController>, &CreateNothing});
  return false;
}

KeyframeController::KeyframeController() = default;

KeyframeController::~KeyframeController() = default;

const TypeRecord& KeyframeController::GetTypeRecord() const { return TYPE; }

void KeyframeController::SetSharedTimes(std::vector<float> times) {
  m_shared_times = std::move(times);
}

void KeyframeController::SetSharedQuantity(int32_t quantity) {
  // The channel quantities are set too, because Update in shared mode applies only channels whose
  // quantity is positive.
  m_shared_quantity = quantity;
  m_translate_quantity = quantity;
  m_rotate_quantity = quantity;
  m_scale_quantity = quantity;
}

void KeyframeController::SetTranslation(std::vector<float> times, std::vector<Vector3f> keys) {
  m_translate_times = std::move(times);
  m_translate_keys = std::move(keys);
  // The quantity follows the key count. The Count methods later clamp it to the time count as
  // well.
  m_translate_quantity = static_cast<int32_t>(m_translate_keys.size());
}

void KeyframeController::SetRotation(std::vector<float> times, std::vector<Quaternion> keys) {
  m_rotate_times = std::move(times);
  m_rotate_keys = std::move(keys);
  m_rotate_quantity = static_cast<int32_t>(m_rotate_keys.size());
}

void KeyframeController::SetScale(std::vector<float> times, std::vector<float> keys) {
  m_scale_times = std::move(times);
  m_scale_keys = std::move(keys);
  m_scale_quantity = static_cast<int32_t>(m_scale_keys.size());
}

int32_t KeyframeController::SharedCount() const {
  if (!IsShared()) return 0;
  const size_t keys =
      std::min({m_translate_keys.size(), m_rotate_keys.size(), m_scale_keys.size()});
  // Shared mode is limited by the shared times and by the shortest of the three key arrays.
  return Smallest(m_shared_quantity, m_shared_times.size(), keys);
}

int32_t KeyframeController::TranslateCount() const {
  return Smallest(m_translate_quantity, m_translate_times.size(), m_translate_keys.size());
}

int32_t KeyframeController::RotateCount() const {
  return Smallest(m_rotate_quantity, m_rotate_times.size(), m_rotate_keys.size());
}

int32_t KeyframeController::ScaleCount() const {
  return Smallest(m_scale_quantity, m_scale_times.size(), m_scale_keys.size());
}

KeyframeController::Segment KeyframeController::FindSegment(const float* times, int32_t count,
                                                            int32_t& last, float t) {
  if (count <= 0) return {};
  // At or before the first time, the cache is reset and the default segment is answered.
  if (t <= times[0]) {
    last = 0;
    return {};
  }
  // At or past the last time, the last key is held with U = 0.
  if (t >= times[count - 1]) {
    last = count - 1;
    return {count - 1, count - 1, 0.0f};
  }
  // A cached index from a longer array is brought back inside this one.
  int32_t p = std::clamp(last, 0, count - 1);
  Segment segment{p, p, 0.0f};
  if (t > times[p]) {
    // times[count - 1] > t stops the walk before the end.
    while (t >= times[p + 1]) ++p;
    segment = {p, p + 1, 0.0f};
  } else if (t < times[p]) {
    // times[0] < t stops the walk before the start.
    while (t <= times[p - 1]) --p;
    segment = {p - 1, p, 0.0f};
  }
  last = p;
  // When t equals times[p] exactly, I0 == I1 == p, so key p is used alone with U = 0.
  if (segment.I0 != segment.I1) {
    // The two times enclose t strictly, so they differ.
    segment.U = (t - times[segment.I0]) / (times[segment.I1] - times[segment.I0]);
  }
  return segment;
}

bool KeyframeController::Update(float time) {
  if (!IsActive()) return false;
  // A controlled object that is not a Spatial is left alone.
  auto* spatial = static_cast<Spatial*>(Object::CastTo(GetObject(), Spatial::TYPE));
  if (!spatial) return false;
  const float t = ToControllerTime(time);

  auto translate = [&](const Segment& s) {
    spatial->SetLocalTranslate(Lerp(m_translate_keys[static_cast<size_t>(s.I0)],
                                    m_translate_keys[static_cast<size_t>(s.I1)], s.U));
  };
  auto rotate = [&](const Segment& s) {
    // The slerp does not flip to the shorter arc; the matrix round trip normalises the result.
    const Quaternion q = Quaternion::Slerp(m_rotate_keys[static_cast<size_t>(s.I0)],
                                           m_rotate_keys[static_cast<size_t>(s.I1)], s.U);
    spatial->SetLocalRotate(Quaternion::FromRotationMatrix(Quaternion::ToRotationMatrix(q)));
  };
  auto scale = [&](const Segment& s) {
    const float a = m_scale_keys[static_cast<size_t>(s.I0)];
    const float b = m_scale_keys[static_cast<size_t>(s.I1)];
    const float value = a + s.U * (b - a);
    // The scale key is applied equally to all three axes.
    spatial->SetLocalScale(Vector3f(value, value, value));
  };

  if (IsShared()) {
    const int32_t count = SharedCount();
    if (count == 0) return false;
    // One segment serves all three channels. Its indices are below SharedCount, so they are valid
    // in every key array.
    const Segment s = FindSegment(m_shared_times.data(), count, m_shared_last, t);
    if (m_translate_quantity > 0) translate(s);
    if (m_rotate_quantity > 0) rotate(s);
    if (m_scale_quantity > 0) scale(s);
    return false;
  }
  // Each channel uses its own count and cached index. A channel with no usable keys keeps its
  // current local value.
  if (const int32_t count = TranslateCount(); count > 0) {
    translate(FindSegment(m_translate_times.data(), count, m_translate_last, t));
  }
  if (const int32_t count = RotateCount(); count > 0) {
    rotate(FindSegment(m_rotate_times.data(), count, m_rotate_last, t));
  }
  if (const int32_t count = ScaleCount(); count > 0) {
    scale(FindSegment(m_scale_times.data(), count, m_scale_last, t));
  }
  return false;
}

void KeyframeController::Load(SceneStream& stream, LinkRecord& record) {
  Controller::Load(stream, record);
  // A nonzero mode byte selects the shared block.
  if (stream.ReadByte() != 0) {
    const int32_t n = stream.ReadInt32();
    // A count of zero or less, or one the stream cannot hold, returns with every array and
    // quantity unchanged.
    if (n <= 0 || !stream.CheckCount(n, kSharedKeySize)) return;
    ReadArray(stream, m_shared_times, n);
    ReadArray(stream, m_translate_keys, n);
    ReadArray(stream, m_rotate_keys, n);
    ReadArray(stream, m_scale_keys, n);
    SetSharedQuantity(n);
    return;
  }
  // The blocks come in the order translation, rotation, scale, which is the order Save writes
  // them.
  m_translate_quantity = LoadChannel(stream, m_translate_times, m_translate_keys);
  m_rotate_quantity = LoadChannel(stream, m_rotate_times, m_rotate_keys);
  m_scale_quantity = LoadChannel(stream, m_scale_times, m_scale_keys);
}

void KeyframeController::Save(SceneStream& stream) {
  Controller::Save(stream);
  stream.WriteByte(IsShared() ? 1 : 0);
  if (IsShared()) {
    // The clamped count is written, so Load reads back exactly the arrays that follow.
    const int32_t n = SharedCount();
    stream.WriteInt32(n);
    WriteArray(stream, m_shared_times, n);
    WriteArray(stream, m_translate_keys, n);
    WriteArray(stream, m_rotate_keys, n);
    WriteArray(stream, m_scale_keys, n);
    return;
  }
  SaveChannel(stream, m_translate_times, m_translate_keys, TranslateCount());
  SaveChannel(stream, m_rotate_times, m_rotate_keys, RotateCount());
  SaveChannel(stream, m_scale_times, m_scale_keys, ScaleCount());
}

int32_t KeyframeController::GetDiskSize() const {
  const int32_t size = Controller::GetDiskSize() + 1;
  if (IsShared()) return size + 4 + kSharedKeySize * SharedCount();
  // Each channel has a 4-byte quantity, then 16 bytes per translation entry (time plus three
  // floats), 20 per rotation entry (time plus four floats) and 8 per scale entry. Counts of 2, 3
  // and 1 add 12 + 32 + 60 + 8 = 112 bytes.
  return size + 4 + 16 * TranslateCount() + 4 + 20 * RotateCount() + 4 + 8 * ScaleCount();
}

int32_t KeyframeController::GetMemorySize() const {
  // An estimate: 160 bytes plus the name and its terminator.
  int32_t size = 160 + (GetName() ? static_cast<int32_t>(strlen(GetName())) + 1 : 0);
  if (IsShared()) return size + kSharedKeySize * SharedCount();
  return size + 16 * TranslateCount() + 20 * RotateCount() + 8 * ScaleCount();
}

std::unique_ptr<TextTree> KeyframeController::BuildTextTree(bool expanded) {
  if (!expanded) {
    return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<KeyframeController>, TYPE);
  }
  // The key lists take clamped counts, so formatting never reads past a vector.
  auto translate_keys = [this](int32_t count) {
    return ListTree("translate keys", count, [this](int32_t i, const char* label) {
      return FormatVector3(m_translate_keys[static_cast<size_t>(i)], label);
    });
  };
  auto rotate_keys = [this](int32_t count) {
    return ListTree("rotate keys", count, [this](int32_t i, const char* label) {
      return FormatQuaternion(m_rotate_keys[static_cast<size_t>(i)], label);
    });
  };
  auto controller = TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Controller>,
                                            Controller::TYPE);
  if (IsShared()) {
    const int32_t n = SharedCount();
    // Two strings (header and quantity) and five children: the base controller, the times and the
    // three key lists.
    auto tree = std::make_unique<TextTree>(2, 0, 5, 0);
    tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
    tree->SetString(1, FormatInt(m_shared_quantity, "quantity ="));
    tree->SetChild(0, std::move(controller));
    tree->SetChild(1, FloatList("times", m_shared_times, n));
    tree->SetChild(2, translate_keys(n));
    tree->SetChild(3, rotate_keys(n));
    tree->SetChild(4, FloatList("scale keys", m_scale_keys, n));
    return tree;
  }
  // Four strings (header and three quantities) and seven children: the base controller plus a time
  // list and a key list for each channel.
  auto tree = std::make_unique<TextTree>(4, 0, 7, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetString(1, FormatInt(m_translate_quantity, "translate quantity ="));
  tree->SetString(2, FormatInt(m_rotate_quantity, "rotate quantity ="));
  tree->SetString(3, FormatInt(m_scale_quantity, "scale quantity ="));
  tree->SetChild(0, std::move(controller));
  tree->SetChild(1, FloatList("translate times", m_translate_times, TranslateCount()));
  tree->SetChild(2, translate_keys(TranslateCount()));
  tree->SetChild(3, FloatList("rotate times", m_rotate_times, RotateCount()));
  tree->SetChild(4, rotate_keys(RotateCount()));
  tree->SetChild(5, FloatList("scale times", m_scale_times, ScaleCount()));
  tree->SetChild(6, FloatList("scale keys", m_scale_keys, ScaleCount()));
  return tree;
}

}  // namespace zel
