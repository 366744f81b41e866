#pragma once

#include "plugins/image/simple_image_attributes_group.h"

// The "Attributes" group of the Extended Image effect: a class of its own with the same
// five parameters and the same rebuilding of the "Selection" choices.
class ExtendedImageAttributesGroup : public SimpleImageAttributesGroup {
 public:
  ExtendedImageAttributesGroup() = default;
  ExtendedImageAttributesGroup(EffectC* parent, int id) : SimpleImageAttributesGroup(parent, id) {}
  explicit ExtendedImageAttributesGroup(ExtendedImageAttributesGroup* source)
      : SimpleImageAttributesGroup(source) {}
  ~ExtendedImageAttributesGroup() override = default;

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;
};
