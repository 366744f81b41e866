#pragma once

#include <cstdint>

#include "engine/foundation/object.h"
#include "engine/foundation/pointer.h"

namespace zel {

// Abstract base of everything that animates a scene-graph object over time. A controller sits
// in its object's controller list (the object holds the head, each controller its successor);
// the controlled object is not held. The controlled object may be any object, another
// controller or an effect included (a track controller writes into their fields); only links
// that close a loop are refused.
class Controller : public Object {
 public:
  static const TypeRecord TYPE;

  // How times outside [min time, max time] are mapped (stored as int32).
  enum RepeatType : int32_t { CLAMP = 0, WRAP = 1, CYCLE = 2 };
  // The pass in which Spatial runs the controller (stored as int32).
  enum ControllerMode : int32_t { PREPROCESS = 0, TRANSFORM = 1, POSTPROCESS = 2 };

  Controller();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Link(SceneStream& stream, LinkRecord& record) override;
  bool Register(SceneStream& stream) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~Controller() override;

 public:
  Object* FindByName(const char* name) override;
  void FindAllByName(const char* name, std::vector<Object*>& found) override;

  // Own virtual operations, after Object's.
  virtual void SetObject(Object* object);
  // Evaluates at the application time (seconds) and writes into the controlled object; true
  // when it changed something.
  virtual bool Update(float time) = 0;

  // Application time -> controller time: frequency, phase, then the repeat mapping.
  float ToControllerTime(float time) const;

  Object* GetObject() const { return m_object; }
  Controller* GetNext() const { return m_next.Get(); }
  // Makes `next` this controller's successor; false (nothing changed) when that would close a
  // loop of counted references back to this controller. A load links its chains without this
  // test and cuts the loops afterwards (ChainWalk::CutLoops).
  bool SetNext(Controller* next);

  int32_t GetRepeat() const { return m_repeat; }
  void SetRepeat(int32_t repeat) { m_repeat = repeat; }
  float GetMinTime() const { return m_min_time; }
  void SetMinTime(float time) { m_min_time = time; }
  float GetMaxTime() const { return m_max_time; }
  void SetMaxTime(float time) { m_max_time = time; }
  float GetPhase() const { return m_phase; }
  void SetPhase(float phase) { m_phase = phase; }
  float GetFrequency() const { return m_frequency; }
  void SetFrequency(float frequency) { m_frequency = frequency; }
  int32_t GetMode() const { return m_mode; }
  void SetMode(int32_t mode) { m_mode = mode; }
  bool IsActive() const { return m_active != 0; }
  void SetActive(bool active) { m_active = active ? 1 : 0; }

  // Runs Update on every controller of the list from `head` on, ignoring the results.
  static void UpdateAll(Object* head, float time);

  // Enters "ZelController" (abstract) in the factory map; always false.
  static bool RegisterStreamFactory();

 protected:
  int32_t m_repeat = CLAMP;
  float m_min_time = 0.0f;
  float m_max_time = 0.0f;
  float m_phase = 0.0f;
  float m_frequency = 1.0f;

 private:
  // The loop check of a load cuts these links directly.
  friend class ChainWalk;
  Object* m_object = nullptr;  // not held: the object holds this controller
  Pointer<Controller> m_next;

 protected:
  uint8_t m_active = 1;
  int32_t m_mode = TRANSFORM;
};

namespace {
// Every unit that includes this header registers the class; the factory map keeps one entry.
[[maybe_unused]] const bool g_controller_registered = Controller::RegisterStreamFactory();
}  // namespace

}  // namespace zel
