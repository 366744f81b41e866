/*
 * Builds the scene player's attribute parameters, reads their values at a time, and reacts to a
 * "Scene" change. notify_parent resolves the importer through GetSceneImporter. When that importer
 * differs from m_current_importer, or a document load is pending, it relabels "Camera" from the
 * importer's cameras. Outside a document load it also rebuilds the exposed parameters by binding
 * the scene root under an import-mode host context. MarkDocumentLoad must come before that
 * notification for the document's exposed parameters to be kept, and the notification ends the
 * pending state either way.
 */
#include "plugins/scene/player_attributes_group.h"

#include "engine/foundation/exposed_param_container.h"
#include "engine/foundation/host_context.h"
#include "engine/foundation/host_context_scope.h"
#include "engine/foundation/scene_stream.h"
#include "engine/scene/camera_node.h"
#include "engine/scene/node.h"
#include "plugins/scene/ulk_scene_importer.h"
#include "plugins/scene/ulk_shared_time_context.h"
#include "runtime/file_handle.h"
#include "runtime/file_param.h"
#include "runtime/importable.h"
#include "runtime/int_param.h"
#include "runtime/vector2_param.h"
#include "runtime/vrk_class_ids.h"

namespace {

// Saving order and chunk id for each parameter. Load finds a parameter only through these ids, so
// changing an id leaves that parameter's stored chunk unread.
const PlayerParamGroup::ChunkSlot ATTRIBUTES_SLOTS[PlayerParamGroup::PARAMETER_COUNT] = {
    {PlayerAttributesGroup::PARAM_SIZE, 0x2000},
    {PlayerAttributesGroup::PARAM_CAMERA, 0x4000},
    {PlayerAttributesGroup::PARAM_SCENE, 0x7000},
    {PlayerAttributesGroup::PARAM_OVERRIDE_STATE, 0x5000},
};

// The range "Camera" has until a scene sets it.
constexpr int CAMERA_RANGE_BEFORE_A_SCENE = 65536;

}  // namespace

PlayerAttributesGroup::PlayerAttributesGroup(EffectC* parent)
    : PlayerParamGroup(parent, ATTRIBUTES_SLOTS) {
  set_name("Attributes");
  // Equal bounds leave the size unclamped.
  add(Vector2ParamC::create(this, "Size", Vector2C(320, 200), PARAM_SIZE, 1,
                                                  true, Vector2C(0, 0), Vector2C(0, 0), 1.0f));
  // The range 0..65536 holds until RefreshCameraChoices narrows it to 0..camera count.
  add(IntParamC::create(this, "Camera", 0, PARAM_CAMERA, 2, true, 0,
                                                CAMERA_RANGE_BEFORE_A_SCENE, 1));
  add(FileParamC::create(this, "Scene", SUPERCLASS_IMPORT,
                                                CLASS_ULK_SCENE_IMPORT, PARAM_SCENE, 8, false));
  IntParamC* override_state =
      IntParamC::create(this, "Override State", 0, PARAM_OVERRIDE_STATE, 2, true, 0, 1, 1);
  override_state->add_label(0, "No");
  override_state->add_label(1, "Yes");
  add(override_state);
}

PlayerAttributesGroup::PlayerAttributesGroup(PlayerAttributesGroup* source)
    : PlayerParamGroup(source, ATTRIBUTES_SLOTS) {}

CoreObjectC* PlayerAttributesGroup::create() { return new PlayerAttributesGroup(); }

EditableC* PlayerAttributesGroup::create_undo_copy() { return new PlayerAttributesGroup(this); }

// The importer is cleared as well as the flag set, so the next Scene notification records whatever
// importer it finds. With the flag set, that notification relabels the cameras but skips the
// exposed-parameter rebuild.
void PlayerAttributesGroup::MarkDocumentLoad() {
  m_document_load_pending = true;
  m_current_importer = nullptr;
}

// Each step can come up empty (no parameter, wrong type, no file at time, no importable), and each
// of these gives null. get_file fills local_time, but it is not used.
UlkSceneImporter* PlayerAttributesGroup::GetSceneImporter(int time) {
  ParamC* param = get_parameter(PARAM_SCENE);
  if (param == nullptr || param->get_type() != PARAM_TYPE_FILE) return nullptr;
  FileHandleC* handle = nullptr;
  int local_time = 0;
  static_cast<FileParamC*>(param)->get_file(time, handle, local_time);
  ImportableC* importable = handle != nullptr ? handle->get_importable() : nullptr;
  // A stored document may point the parameter at any file: only this class is cast.
  if (importable == nullptr || importable->get_class_id() != CLASS_ULK_SCENE_IMPORT) {
    return nullptr;
  }
  return static_cast<UlkSceneImporter*>(importable);
}

// The fallbacks here and in the two getters below match the constructor's defaults. They are used
// when the parameter is missing or of another type.
Vector2C PlayerAttributesGroup::GetSize(int time) {
  return vector2_at(PARAM_SIZE, time, Vector2C(320, 200));
}

int PlayerAttributesGroup::GetCamera(int time) { return int_at(PARAM_CAMERA, time, 0); }

int PlayerAttributesGroup::GetOverrideState(int time) {
  return int_at(PARAM_OVERRIDE_STATE, time, 0);
}

// Labels follow the camera index. With three cameras named A, B and C, labels 0..2 read A, B and
// C, and the range becomes 0..3.
void PlayerAttributesGroup::RefreshCameraChoices(UlkSceneImporter& importer) {
  ParamC* param = get_parameter(PARAM_CAMERA);
  if (param == nullptr || param->get_type() != PARAM_TYPE_INT) return;
  auto* camera = static_cast<IntParamC*>(param);
  ParamC* scene = get_parameter(PARAM_SCENE);
  // The camera parameter works under the Scene parameter's undo during the relabelling, and its
  // previous undo is put back at the end.
  UndoC* previous = camera->begin_undo(scene != nullptr ? scene->get_undo() : nullptr);
  camera->clear_labels();
  const int32_t count = importer.GetCameraCount();
  for (int32_t i = 0; i < count; ++i) {
    zel::CameraNode* node = importer.GetCamera(i);
    if (node == nullptr) continue;
    camera->add_label(i, node->GetName() != nullptr ? node->GetName() : "");
  }
  // One past the last camera stays selectable: it shows no camera.
  camera->set_min_max(0, count);
  camera->set_undo(previous);
}

// A null container leaves everything untouched. Otherwise the container is cleared first, so a
// scene without a root leaves it empty before the hidden flags are updated.
void PlayerAttributesGroup::RebuildExposedParams(UlkSceneImporter& importer) {
  if (m_exposed == nullptr) return;
  m_exposed->Clear();
  zel::HostContext context(zel::HostContextMode::IMPORT);
  context.TimeContext = &UlkSharedTimeContext();
  context.ExposedParams = m_exposed;
  {
    // The scope and the scratch stream live only inside these braces and end before
    // UpdateHiddenFlags runs.
    zel::HostContextScope scope(context);
    const zel::Pointer<zel::Node>& root = importer.GetRoot();
    if (root) {
      zel::SceneStream scratch;
      scratch.AddTopLevel(root.Get());
      scratch.BindHostParameters(&context);
    }
  }
  m_exposed->UpdateHiddenFlags();
}

int PlayerAttributesGroup::notify_parent(int param_id, int time) {
  if (param_id != PARAM_SCENE) {
    PlayerParamGroup::notify_parent(param_id, time);
    return 0;
  }
  UlkSceneImporter* importer = GetSceneImporter(time);
  // Example: after MarkDocumentLoad, a notification with importer A relabels for A, skips the
  // rebuild and stores A. A second notification with A does nothing here, and one with B relabels
  // and rebuilds.
  if (importer != m_current_importer || m_document_load_pending) {
    if (importer != nullptr) {
      RefreshCameraChoices(*importer);
      if (!m_document_load_pending) RebuildExposedParams(*importer);
    } else if (m_exposed != nullptr) {
      m_exposed->Clear();
    }
    m_current_importer = importer;
    m_document_load_pending = false;
  }
  PlayerParamGroup::notify_parent(param_id, time);
  return 1;
}
