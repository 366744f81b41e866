#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/keyed_value.h"
#include "engine/scene/controller.h"

class KeyControllerC;
class TimeContextC;
class ParamC;

namespace zel {

class HostContext;
class RawKeyList;

// What BuildTrack made. A value controller answers its new runtime parameter (the caller owns
// it); a rotation or compound controller keeps what it built, or builds nothing, and answers
// only that it succeeded, so no caller can mistake a success mark for a parameter.
struct BuiltTrack {
  ParamC* Parameter = nullptr;
  bool Built = false;
  explicit operator bool() const { return Built; }
};

// Abstract base of the track controllers: controllers that tie a field of a scene object to a
// host animation track. The value controllers turn their raw keys into a runtime parameter at
// bind time and hand it to the host's exposed-parameter container; every frame they find it
// again by (their object id, their parameter id), read it at the host tick and write the value
// into the controlled object's keyed value. The base's time range holds the key range; its
// frequency, phase and repeat type are not used. Everything works only while the object's flag
// byte (its host-linked flag) is set.
class VantController : public Controller {
 public:
  static const TypeRecord TYPE;

  enum VantInterpolation : int32_t { HOLD = 0, LINEAR = 1, TCB = 2, BEZIER = 3 };

  VantController();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Link(SceneStream& stream, LinkRecord& record) override;
  bool Register(SceneStream& stream) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~VantController() override;

 public:
  // Own virtual operations, after Controller's.
  virtual void SetType(int32_t type);
  virtual int32_t GetType() const;
  // Index 0 before the first key, 1 after the last; other indices are ignored (answer 0).
  virtual void SetOutOfRangeType(int16_t index, int32_t type);
  virtual int32_t GetOutOfRangeType(int16_t index) const;
  // Host ticks of a time in seconds; 0 without a time context on the host-context stack.
  virtual int32_t SecondsToTicks(float seconds) const;
  // Wraps a tick time into the key range when the out-of-range type on its side repeats.
  virtual int32_t WrapTicks(int32_t ticks) const;
  virtual void SetParamId(int32_t id);
  virtual int32_t GetParamId() const;
  virtual void SetExposed(bool exposed);
  virtual bool IsExposed() const;
  // Sets the time range from the raw key times.
  virtual void ComputeTimeRange() = 0;
  // The runtime parameter or engine track built from the raw keys; not built when nothing can
  // be built.
  virtual BuiltTrack BuildTrack() = 0;
  virtual bool Query() = 0;
  // True when every raw key lies on its own point of the host's time grid; otherwise shows the
  // timing warning (once until the flag is cleared) and answers false.
  virtual bool CheckTiming(const RawKeyList* keys);
  virtual void ApplyOutOfRangeTypes(KeyControllerC* controller) const;
  // Runtime key flag of the interpolation type.
  virtual int32_t GetKeyKind() const;
  // Name of the object at the end of the chain of controlled track controllers, or null.
  virtual const char* GetTrackName() const;

  // The parameter the host context on top of the stack exposes under the pair, or null.
  static ParamC* FindHostParameter(int32_t object_id, int32_t param_id);
  // Bezier key evaluation of `channels` channels at tick t: the values come from the runtime
  // keys, the curve shape from the raw tangents. False when the keys do not pair up.
  static bool EvaluateBezierKeys(KeyControllerC* controller, const RawKeyList* keys,
                                 int32_t tick, int32_t channels, float* out);

  // The first track controller in the object's list whose parameter id is param_id, or null.
  static Object* FindInControllerList(Object* object, int32_t param_id);
  // Enters "ZelVantController" (abstract) in the factory map and hands the controller-list
  // search to the object base; always false.
  static bool RegisterStreamFactory();

  const std::vector<Object*>& GetReferences() const { return m_references; }
  // Objects referred to without a count (the components of a compound controller).
  void SetReferences(std::vector<Object*> references) { m_references = std::move(references); }

 protected:
  // The binding every value controller shares: builds the parameter and hands it to the
  // context's container under the track name's group.
  int32_t BindValueParameter(HostContext* context, const RawKeyList* keys);
  // The parameter of this controller when it is of the given runtime parameter type; a record
  // from the document may name a parameter of another kind, which is then not used.
  ParamC* FindOwnParameter(int32_t param_type) const;
  // The controlled field under the parameter id, or an empty description.
  KeyedValue DescribeTarget() const;
  // Smallest and largest raw key time into the time range: from FLT_MAX and from the smallest
  // positive normal float, so that times all at or below 0 give a tiny positive maximum; both
  // 0 without records.
  void SetTimeRangeFrom(const RawKeyList* keys);
  bool IsSwitchedOn() const { return GetHostLinked(); }
  // The time context of the host context on top of the stack, or null.
  static TimeContextC* CurrentTimeContext();
  // Host ticks of a raw key time, on a finer grain than SecondsToTicks; both give time x ticks
  // per second.
  static int32_t RawTimeToTick(const TimeContextC& time, float seconds);
  // The expanded tree of a controller that keeps raw keys and builds runtime keys from them:
  // the counts of both, over the base part.
  std::unique_ptr<TextTree> BuildKeyCountTree(int32_t raw_keys, int32_t vant_keys);
  // The out-of-range types onto an engine key track, where the track has that mode.
  template <class Track>
  void ApplyTrackModes(Track& track) const {
    if (IsTrackMode(m_out_of_range[0])) track.SetBeforeMode(m_out_of_range[0]);
    if (IsTrackMode(m_out_of_range[1])) track.SetAfterMode(m_out_of_range[1]);
  }
  static bool IsTrackMode(int32_t type) { return type >= 0 && type <= 3; }

  int32_t m_type = LINEAR;
  int32_t m_out_of_range[2] = {0, 0};
  uint8_t m_exposed = 0;
  int32_t m_param_id = 0;
  std::vector<Object*> m_references;
};

namespace {
// Every unit that includes this header registers the class; the factory map keeps one entry.
[[maybe_unused]] const bool g_vant_controller_registered = VantController::RegisterStreamFactory();
}  // namespace

}  // namespace zel
