/*
 * Factory and undo-copy hooks: one returns a new default group, the other a group copy-constructed
 * from this one.
 */
#include "plugins/image/extended_image_attributes_group.h"

CoreObjectC* ExtendedImageAttributesGroup::create() { return new ExtendedImageAttributesGroup(); }

EditableC* ExtendedImageAttributesGroup::create_undo_copy() {
  return new ExtendedImageAttributesGroup(this);
}
