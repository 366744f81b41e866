#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/scene/cgfx_param_binder.h"
#include "engine/scene/render_state.h"

namespace zel {

class CgFXEffect;

// Attaches a shading effect to the geometry below it. The effect is not stored in the scene:
// the state's object name names a file of the host document, whose importable hands out the
// effect. When the host resolves the scene's files, the state finds the file and makes one
// value holder per usable effect parameter; the renderer then has the state fill the
// parameters that carry a transformation semantic and send the changed values before it draws
// through the effect. Without an effect the state does nothing and the renderer ignores it.
class CgFXState : public RenderState {
 public:
  static const TypeRecord TYPE;

  // Semantics whose parameters UpdateSemanticParameters fills (the parameter's semantic text
  // must equal the name exactly).
  enum Semantic : int32_t {
    WORLD = 0,
    WORLD_T = 1,
    WORLD_I = 2,
    WORLD_IT = 3,
    VIEW = 4,
    VIEW_T = 5,
    VIEW_I = 6,
    VIEW_IT = 7,
    PROJECTION = 8,
    PROJECTION_T = 9,
    PROJECTION_I = 10,
    PROJECTION_IT = 11,
    WORLD_VIEW = 12,
    WORLD_VIEW_T = 13,
    WORLD_VIEW_I = 14,
    WORLD_VIEW_IT = 15,
    WORLD_VIEW_PROJECTION = 16,
    WORLD_VIEW_PROJECTION_T = 17,
    WORLD_VIEW_PROJECTION_I = 18,
    WORLD_VIEW_PROJECTION_IT = 19,
    EYE_POS = 20,
  };
  static constexpr int32_t SEMANTIC_COUNT = 21;
  // Handles above this get no binder, so a broken effect cannot make the binder array huge.
  static constexpr int32_t MAX_HANDLE = 4095;

  CgFXState();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;
  // The value storage of binder number `key`, or null when there is no such binder.
  void* GetKeyedValue(int32_t key) override;
  // The binder's storage, whose layout the parameter's description gives.
  KeyedValue DescribeKeyedValue(int32_t key) override;
  // The four host operations below do nothing (and answer 0) unless the state is host-linked.
  // Writes the effect file's host value, -1 without a file.
  int32_t SaveToHost(ChunkWriterC& writer) override;
  // Reads the file index and leaves the file to the document loader's patch.
  int32_t LoadFromHost(ChunkReaderC& reader) override;
  // Finds the file named by the object's name and binds the parameters; 1 without a name.
  int32_t ResolveHostFiles(HostContext* context) override;
  // Appends the effect file when there is one (host-linked or not).
  void CollectHostFiles(std::vector<FileHandleC*>& handles) override;
  int32_t BindHostParameters(HostContext* context) override;

 protected:
  ~CgFXState() override;

 public:
  int32_t GetStateType() const override;

  // Own virtual operations, after RenderState's.
  // The effect of the file's importable; null unless host-linked with an effect file.
  virtual CgFXEffect* GetEffect();
  // Rebuilds the binders from the effect's parameters; without an effect nothing changes.
  // Always true.
  virtual bool BindParameters();
  // Sends every changed value to the effect and clears its flag.
  virtual void FlushParameters();
  // Deletes every binder; the array keeps its length.
  virtual void ClearBinders();
  // Stores the binder (owned from now on) at the index, deleting what was there; a binder for
  // an index outside the array is deleted.
  virtual void SetBinder(CgFXParamBinder* binder, int32_t index);
  // Writes the record's matrices and camera position into the semantic parameters.
  virtual void UpdateSemanticParameters(const HostContext* context);

  int32_t GetBinderCount() const { return static_cast<int32_t>(m_binders.size()); }
  // Binder at the index, or null.
  CgFXParamBinder* GetBinder(int32_t index) const;
  // Handle bound to the semantic, -1 when none.
  int32_t GetSemanticParameter(int32_t semantic) const;
  FileHandleC* GetEffectFile() const { return m_effect_file; }

  // Makes the class's default object (no effect), holds it and enters it in
  // DefaultRenderStates; returns its state type.
  static int32_t CreateDefault();
  // Enters "ZelCgFXState" in the factory map; always false.
  static bool RegisterStreamFactory();

 private:
  std::vector<std::unique_ptr<CgFXParamBinder>> m_binders;
  int32_t m_semantic_parameters[SEMANTIC_COUNT];
  FileHandleC* m_effect_file = nullptr;  // owned by the host's file list

  static Pointer<CgFXState> s_default;
};

namespace {
// Every unit that includes this header registers the class; the factory map keeps one entry.
[[maybe_unused]] const bool g_cgfx_state_registered = CgFXState::RegisterStreamFactory();
}  // namespace

}  // namespace zel
