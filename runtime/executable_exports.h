#pragma once

#include "runtime/class_desc.h"

// The four module functions the executable exports for its own OpenGL device driver, under
// their plain names. An executable exports exactly these through executable_exports.dynlist
// (see executable_exports.cmake), not through -rdynamic.
extern "C" {
int get_classdesc_count();
PluginClass::ClassDescC* get_classdesc(int index);
int get_api_version();
char* get_dll_name();
}
