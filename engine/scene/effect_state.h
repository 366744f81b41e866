#pragma once

#include <cstdint>

#include "engine/foundation/object.h"
#include "engine/foundation/pointer.h"

namespace zel {

// Abstract base of the procedural effects attached to scene nodes: an effect draws from its
// target (not held) and chains to the next effect of its node (held). The target may be any
// object; effect classes test its type before drawing.
class EffectState : public Object {
 public:
  static const TypeRecord TYPE;

  EffectState();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Link(SceneStream& stream, LinkRecord& record) override;
  bool Register(SceneStream& stream) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~EffectState() override;

 public:
  Object* FindByName(const char* name) override;
  void FindAllByName(const char* name, std::vector<Object*>& found) override;

  // Own virtual operations, after Object's.
  virtual void SetTarget(Object* target);
  // The class's effect type (0 to 9).
  virtual int32_t GetEffectType() = 0;
  // Runs every controller of the effect's own list, whatever its mode; true.
  virtual bool Update(float time);
  // One-time set-up when the host binds its parameters; true.
  virtual bool Initialize();
  // Draws with the current OpenGL state; the base draws nothing and answers true.
  virtual bool Draw();

  Object* GetTarget() const { return m_target; }
  EffectState* GetNext() const { return m_next.Get(); }
  // Makes `next` the successor; false (nothing changed) when that would close a loop. A load
  // links its chains without this test and cuts the loops afterwards (ChainWalk::CutLoops).
  bool SetNext(EffectState* next);

  // Enters "ZelEffectState" (abstract) in the factory map; always false.
  static bool RegisterStreamFactory();

 private:
  // The loop check of a load cuts these links directly.
  friend class ChainWalk;
  Object* m_target = nullptr;  // not held
  Pointer<EffectState> m_next;
};

namespace {
// Every unit that includes this header registers the class; the factory map keeps one entry.
[[maybe_unused]] const bool g_effect_state_registered = EffectState::RegisterStreamFactory();
}  // namespace

}  // namespace zel
