/*
 * Files every image importable under the image-import super class id.
 */
#include "runtime/image_importable.h"

SuperClassIdC ImageImportableC::get_super_class_id() { return SUPERCLASS_IMAGE_IMPORT; }
