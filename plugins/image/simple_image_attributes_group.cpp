/*
 * Builds the image effects' attributes group and reads its files back as typed importables.
 * importable_of_family resolves a file parameter at a time to its importable and returns it only
 * when its super class matches the family asked for, so get_image and get_image_map can cast the
 * result. When "Image Maps" changes, notify_parent rebuilds "Selection" from the map count and
 * names of the new file before passing the notice on.
 */
#include "plugins/image/simple_image_attributes_group.h"

#include "plugins/image/image_map_importable.h"
#include "runtime/color_param.h"
#include "runtime/file_handle.h"
#include "runtime/file_param.h"
#include "runtime/image_importable.h"
#include "runtime/int_param.h"
#include "runtime/key_controller.h"

namespace {

constexpr uint32_t SELECTION_CLEARED_FLAGS = PARAM_ANIMATED | 0x1;

// The importable of a file parameter's handle at time when it belongs to the family; other
// families are never cast to an interface they do not have.
ImportableC* importable_of_family(ParamC* param, int time, const SuperClassIdC& family,
                                  int& local_time) {
  // Reset first, so callers see local time 0 whenever no importable is returned.
  local_time = 0;
  if (param == nullptr || param->get_type() != PARAM_TYPE_FILE) return nullptr;
  FileHandleC* handle = nullptr;
  static_cast<FileParamC*>(param)->get_file(time, handle, local_time);
  if (handle == nullptr) return nullptr;
  ImportableC* importable = handle->get_importable();
  // The family check is what makes the callers' static_cast to the interface valid.
  if (importable == nullptr || importable->get_super_class_id() != family) return nullptr;
  return importable;
}

}  // namespace

CoreObjectC* SimpleImageAttributesGroup::create() { return new SimpleImageAttributesGroup(); }

EditableC* SimpleImageAttributesGroup::create_undo_copy() {
  return new SimpleImageAttributesGroup(this);
}

void SimpleImageAttributesGroup::create_parameters() {
  add_parameter(ColorParamC::create(this, "Fill Color", ColorC(1, 1, 1, 1), PARAM_FILL_COLOR,
                                    0x10, true));
  add_parameter(FileParamC::create(this, "Image Source", SUPERCLASS_IMAGE_IMPORT, CLASS_NONE,
                                   PARAM_IMAGE_SOURCE, 8, true));
  add_parameter(FileParamC::create(this, "Image Maps", SUPERCLASS_IMAGE_MAP_IMPORT, CLASS_NONE,
                                   PARAM_IMAGE_MAPS, 8, true));
  IntParamC* selection =
      IntParamC::create(this, "Selection", -1, PARAM_SELECTION, 2, true, -1, -1, 1);
  selection->add_label(-1, "whole image");
  add_parameter(selection);
  IntParamC* filter =
      IntParamC::create(this, "Filter mode", 1, PARAM_FILTER_MODE, 2, true, -1, -1, 1);
  filter->add_label(0, "Nearest");
  filter->add_label(1, "Bilinear");
  add_parameter(filter);
}

ImageImportableC* SimpleImageAttributesGroup::get_image(int time, int& local_time) {
  return static_cast<ImageImportableC*>(importable_of_family(
      find_parameter(PARAM_IMAGE_SOURCE), time, SUPERCLASS_IMAGE_IMPORT, local_time));
}

ImageMapImportableC* SimpleImageAttributesGroup::get_image_map(int time) {
  int local_time = 0;
  // The file's local time is not passed on to callers of get_image_map.
  return static_cast<ImageMapImportableC*>(importable_of_family(
      find_parameter(PARAM_IMAGE_MAPS), time, SUPERCLASS_IMAGE_MAP_IMPORT, local_time));
}

void SimpleImageAttributesGroup::set_image_source(int time, FileHandleC* file, UndoC* undo) {
  ParamC* param = find_parameter(PARAM_IMAGE_SOURCE);
  if (param == nullptr || param->get_type() != PARAM_TYPE_FILE) return;
  // The change is recorded under the given undo. The parameter's previous undo is put back
  // afterwards, so later edits are unaffected.
  UndoC* previous = param->begin_undo(undo);
  static_cast<FileParamC*>(param)->set_file(time, file);
  param->set_undo(previous);
}

int SimpleImageAttributesGroup::notify_parent(int param_id, int time) {
  ParamC* param = find_parameter(PARAM_SELECTION);
  if (param_id == PARAM_IMAGE_MAPS && param != nullptr && param->get_type() == PARAM_TYPE_INT) {
    auto* selection = static_cast<IntParamC*>(param);
    // Keys are deleted before the value is set, so the reset to -1 at time 0 is not overridden by
    // animation from the old file.
    selection->del_flags(SELECTION_CLEARED_FLAGS);
    if (KeyControllerC* keys = selection->get_controller()) {
      while (keys->get_key_count() > 0) keys->delete_key(0);
    }
    selection->set_val(0, -1);
    selection->clear_labels();
    selection->add_label(-1, "whole image");
    if (ImageMapImportableC* maps = get_image_map(time)) {
      const int count = maps->get_map_count();
      // For example, three maps give a range of -1 to 2. When no map file is in force, only "whole
      // image" is offered and the range is left as it was.
      selection->set_min_max(-1, count - 1);
      for (int i = 0; i < count; ++i) {
        const char* name = maps->get_map_name(i);
        selection->add_label(i, name != nullptr ? name : "");
      }
    }
  }
  // Every change, including "Image Maps", is still passed on to the base group.
  return ParamListGroupC::notify_parent(param_id, time);
}
