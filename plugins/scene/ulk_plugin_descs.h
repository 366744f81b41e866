#pragma once

#include "runtime/class_desc.h"

// The scene plug-in's descriptors, for the player to register. Each is one static object,
// built on first use and never deleted; the pointer stays valid until exit.
PluginClass::ClassDescC* UlkSceneDesc();
PluginClass::ClassDescC* UlkPlayerDesc();
