#pragma once

#include "plugins/scene/player_param_group.h"
#include "runtime/vector2.h"

class UlkSceneImporter;

namespace zel {
class ExposedParamContainer;
}  // namespace zel

// The scene player's "Attributes" group: the layer's "Size", the "Camera" chosen from the
// scene's camera list, the "Scene" importer and "Override State". A change of "Scene" refreshes
// the camera choices and rebuilds the player's exposed parameters from the new scene.
//
// The group keeps the player's scene binding: the importer the exposed parameters were last
// built from, or the document-load state, in which the exposed parameters came from the
// document and must survive the first scene-change notification.
class PlayerAttributesGroup : public PlayerParamGroup {
 public:
  static constexpr int PARAM_SIZE = 0;
  static constexpr int PARAM_CAMERA = 1;
  static constexpr int PARAM_SCENE = 2;
  static constexpr int PARAM_OVERRIDE_STATE = 3;

  // A normal group with its four parameters.
  explicit PlayerAttributesGroup(EffectC* parent = nullptr);
  // An undo copy: no parameters of its own.
  explicit PlayerAttributesGroup(PlayerAttributesGroup* source);
  ~PlayerAttributesGroup() override = default;

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;
  // For "Scene" (id 2): the scene-change handling, then the parent's notification; answers 1.
  // Any other id: the parent's notification only; answers 0.
  int notify_parent(int param_id, int time) override;

  // The container the scene's track controllers fill; the player owns it. Null leaves the
  // exposed parameters alone.
  void SetExposedParams(zel::ExposedParamContainer* container) { m_exposed = container; }
  // The player read its exposed parameters from a document: the next scene change takes the
  // cameras but keeps them.
  void MarkDocumentLoad();
  bool IsDocumentLoadPending() const { return m_document_load_pending; }
  // The importer of the last scene change or frame (null for none or before the first).
  UlkSceneImporter* GetCurrentImporter() const { return m_current_importer; }
  // A frame found this importer: a later scene change to it changes nothing, and the
  // document-load state is over (the frame replaced it).
  void SetCurrentImporter(UlkSceneImporter* importer) {
    m_current_importer = importer;
    m_document_load_pending = false;
  }

  // The scene importer of "Scene" at time; null without a file or for another class.
  UlkSceneImporter* GetSceneImporter(int time);
  Vector2C GetSize(int time);
  int GetCamera(int time);
  int GetOverrideState(int time);

 private:
  void RefreshCameraChoices(UlkSceneImporter& importer);
  void RebuildExposedParams(UlkSceneImporter& importer);

  zel::ExposedParamContainer* m_exposed = nullptr;
  UlkSceneImporter* m_current_importer = nullptr;
  bool m_document_load_pending = false;
};
