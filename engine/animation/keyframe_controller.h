#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/quaternion.h"
#include "engine/foundation/vector3f.h"
#include "engine/scene/controller.h"

namespace zel {

// Animates the local transform of the Spatial it controls from three key channels:
// translation, rotation and uniform scale. The channels carry their own time arrays or share
// one. Each channel finds its segment by a search that starts where the last one ended,
// interpolates linearly (translation, scale) or spherically (rotation), and holds the end keys
// outside the key range. Every array is walked only up to the smaller of its length and the
// quantity that claims it.
class KeyframeController : public Controller {
 public:
  static const TypeRecord TYPE;

  // The segment of a time: keys i0 and i1 and the share u of the way from i0 to i1.
  struct Segment {
    int32_t I0 = 0;
    int32_t I1 = 0;
    float U = 0.0f;
  };

  KeyframeController();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~KeyframeController() override;

 public:
  // Writes the keyed parts of the local transform at the time; always false.
  bool Update(float time) override;

  // Shared mode: one time array for the three channels. The quantity (> 0 selects the mode)
  // also becomes each channel's quantity.
  void SetSharedTimes(std::vector<float> times);
  void SetSharedQuantity(int32_t quantity);
  // A channel's own times (unused in shared mode) and keys; its quantity becomes the key count.
  void SetTranslation(std::vector<float> times, std::vector<Vector3f> keys);
  void SetRotation(std::vector<float> times, std::vector<Quaternion> keys);
  void SetScale(std::vector<float> times, std::vector<float> keys);

  int32_t GetTranslateQuantity() const { return m_translate_quantity; }
  int32_t GetRotateQuantity() const { return m_rotate_quantity; }
  int32_t GetScaleQuantity() const { return m_scale_quantity; }
  int32_t GetSharedQuantity() const { return m_shared_quantity; }

  // The segment of time t among the first `count` times, searched from `last` (which the search
  // moves). Cases at or before the first and at or after the last key are taken first.
  static Segment FindSegment(const float* times, int32_t count, int32_t& last, float t);

  // Enters "ZelKeyframeController" in the factory map; always false.
  static bool RegisterStreamFactory();

 private:
  bool IsShared() const { return m_shared_quantity > 0; }
  // Keys every channel can take in shared mode.
  int32_t SharedCount() const;
  int32_t TranslateCount() const;
  int32_t RotateCount() const;
  int32_t ScaleCount() const;

  int32_t m_translate_quantity = 0;
  std::vector<float> m_translate_times;
  std::vector<Vector3f> m_translate_keys;
  int32_t m_translate_last = 0;
  int32_t m_rotate_quantity = 0;
  std::vector<float> m_rotate_times;
  std::vector<Quaternion> m_rotate_keys;
  int32_t m_rotate_last = 0;
  int32_t m_scale_quantity = 0;
  std::vector<float> m_scale_times;
  std::vector<float> m_scale_keys;
  int32_t m_scale_last = 0;
  int32_t m_shared_quantity = 0;
  std::vector<float> m_shared_times;
  int32_t m_shared_last = 0;
};

namespace {
// Every unit that includes this header registers the class; the factory map keeps one entry.
[[maybe_unused]] const bool g_keyframe_controller_registered =
    KeyframeController::RegisterStreamFactory();
}  // namespace

}  // namespace zel
