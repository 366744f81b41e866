#pragma once

#include "runtime/class_desc.h"

// The group's five built-in descriptors, for the player to register. Each is one static
// object, built on first use and never deleted; the pointers stay valid until exit.
PluginClass::ClassDescC* SimpleImageDesc();
PluginClass::ClassDescC* ExtendedImageDesc();
PluginClass::ClassDescC* RenderStateDesc();
PluginClass::ClassDescC* PngImageDesc();
PluginClass::ClassDescC* JpgImageDesc();
