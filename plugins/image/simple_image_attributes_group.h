#pragma once

#include "runtime/param_list_group.h"

class EffectC;
class FileHandleC;
class FileParamC;
class ImageImportableC;
class ImageMapImportableC;
class IntParamC;
class UndoC;

// The "Attributes" group of the image effects: "Fill Color", "Image Source", "Image Maps",
// "Selection" and "Filter mode". When "Image Maps" changes it rebuilds the choices of
// "Selection" from the maps of the new file.
class SimpleImageAttributesGroup : public ParamListGroupC {
 public:
  static constexpr int PARAM_FILL_COLOR = 0;
  static constexpr int PARAM_IMAGE_SOURCE = 1;
  static constexpr int PARAM_IMAGE_MAPS = 2;
  static constexpr int PARAM_SELECTION = 3;
  static constexpr int PARAM_FILTER_MODE = 4;

  SimpleImageAttributesGroup() = default;
  SimpleImageAttributesGroup(EffectC* parent, int id) : ParamListGroupC(parent, id) {}
  explicit SimpleImageAttributesGroup(SimpleImageAttributesGroup* source)
      : ParamListGroupC(source) {}
  ~SimpleImageAttributesGroup() override = default;

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;
  int notify_parent(int param_id, int time) override;

  // Adds the five parameters with their defaults.
  void create_parameters();

  // The image file in force at time when it is an image importable (null otherwise), with
  // the file's local time.
  ImageImportableC* get_image(int time, int& local_time);
  // The image-map file in force at time when it is one (null otherwise).
  ImageMapImportableC* get_image_map(int time);
  // Sets "Image Source" to the file at time, as one step of the effect's undo.
  void set_image_source(int time, FileHandleC* file, UndoC* undo);
};
