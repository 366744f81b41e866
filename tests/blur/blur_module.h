#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "runtime/class_id.h"

class EffectC;
class IntParamC;
class ParamC;
class PluginDllC;
class Vector2ParamC;

namespace blur_test {

// The blur effect's class id, as the module and the documents know it.
const ClassIdC BLUR_CLASS_ID(0xC7826FD6, 0x4AB048D8);

// The module under test, loaded once by its path and kept for the whole test program, so
// that objects made from it never outlive its code.
PluginDllC& module();

// A new blur effect from the module's descriptor, owned by the caller (release()).
EffectC* create_effect();

// Parameters of an effect by group index and parameter id; null when missing or of
// another kind.
Vector2ParamC* vector2_param(EffectC* effect, int group, int id);
IntParamC* int_param(EffectC* effect, int group, int id);

// The effect's chunks as save() writes them, after a document magic.
std::vector<uint8_t> save_effect(EffectC* effect);

// Loads a document (magic and chunks) into the effect; the load's status.
int load_effect(EffectC* effect, const std::vector<uint8_t>& document);

// Names of the symbols the shared object's dynamic symbol table defines.
std::set<std::string> exported_names(const char* path);

}  // namespace blur_test
