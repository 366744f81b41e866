#pragma once

#include <vector>

#include "runtime/box2.h"
#include "runtime/effect.h"
#include "runtime/matrix2x3.h"

class StateParamGroup;

// "VRK Render State": draws nothing; each frame it pushes, pops, sets or resets OpenGL
// attribute state by its "Command", so the effects drawn after it run under that state.
// What "Set State" sets comes from up to fifteen state groups (alpha test, blending,
// culling, fog and so on), chosen by fifteen Inactive/Active toggles of the commands group.
class RenderStateEffect : public EffectC {
 public:
  // "Command" labels.
  enum RenderCommand : int {
    COMMAND_NONE = 0,
    COMMAND_PUSH = 1,
    COMMAND_POP = 2,
    COMMAND_SET = 3,
    COMMAND_PUSH_SET = 4,
    COMMAND_POP_SET = 5,
    COMMAND_RESET = 6,
  };

  struct StateEntry {
    int type;
    bool active;
    StateParamGroup* group;  // owned unless the effect is an undo copy
  };

  // The commands group with "Command" only; no state group.
  RenderStateEffect();
  // An undo copy: no groups until restore() hands them over.
  explicit RenderStateEffect(RenderStateEffect* source);
  // Deletes the commands group and every entry's group unless this is an undo copy.
  ~RenderStateEffect() override;

  // Issues the OpenGL calls of every active state group, read at time.
  virtual void ApplyStates(int time);

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;
  void copy(EditableC* other) override;
  void restore(EditableC* other) override;
  // Chunks 0x1000 base part, 0x2000 commands group, 0x3000 the active state groups.
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;
  int get_param_group_count() override;
  ParamGroupC* get_param_group(int index) override;
  ClassIdC get_class_id() override;
  const char* get_class_name() override;
  void set_default_file(int time, FileHandleC* file) override;
  ParamC* get_default_param(int kind) override;
  // Handles changes of the groups with id 0: the command, and the toggles.
  int update_notify(int group_id, int param_id, int time) override;
  bool hit_test(const Vector2C& point) override;
  int initialize(int reason, DeviceContextC* device_context, TimeContextC* time_context) override;
  void do_frame(int time, DeviceContextC* device_context, TimeContextC* time_context) override;
  Box2C get_bbox() override;
  Matrix2x3C* get_transform_matrix() override;

  // Makes the entry of the type active, creating its group with defaults when missing.
  void ActivateState(int type);
  // Follows the toggles of the commands group (their values at time 0).
  void SyncStateToggles();
  void AddStateToggles();
  void RemoveStateToggles();
  void OnCommandChanged(int command);

  StateParamGroup* get_commands_group() const { return m_commands; }
  const std::vector<StateEntry>& get_entries() const { return m_entries; }

 private:
  void delete_entries();
  void sort_entries();
  int command_at(int time);
  // Issues one state group's calls; false (nothing issued) when the group lacks one of
  // the parameters its type reads or holds a choice without an OpenGL constant.
  bool apply_state(int type, StateParamGroup* group, int time);

  StateParamGroup* m_commands = nullptr;
  std::vector<StateEntry> m_entries;
  Matrix2x3C m_matrix;
  Box2C m_bbox;
  bool m_extensions_initialized = false;
};

// A new default Render State effect, owned by the caller.
CoreObjectC* CreateRenderStateEffect();
