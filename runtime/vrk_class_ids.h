#pragma once

#include "runtime/class_id.h"

// The group's class ids: first word 0x666000nn, second word 0x10. The first words that no
// class of this program uses stay reserved so that the table keeps its numbering.
inline constexpr uint32_t VRK_CLASS_ID_B = 0x10;

inline constexpr uint32_t VRK_ID_SIMPLE_IMAGE_EFFECT = 0x66600000;
inline constexpr uint32_t VRK_ID_RENDER_STATE_EFFECT = 0x66600001;
inline constexpr uint32_t VRK_ID_RESERVED_02 = 0x66600002;
inline constexpr uint32_t VRK_ID_PNG_IMAGE_IMPORT = 0x66600003;
inline constexpr uint32_t VRK_ID_JPG_IMAGE_IMPORT = 0x66600004;
inline constexpr uint32_t VRK_ID_RESERVED_05 = 0x66600005;
inline constexpr uint32_t VRK_ID_RESERVED_06 = 0x66600006;
inline constexpr uint32_t VRK_ID_RESERVED_07 = 0x66600007;
inline constexpr uint32_t VRK_ID_RESERVED_08 = 0x66600008;
inline constexpr uint32_t VRK_ID_ULK_SCENE_IMPORT = 0x66600009;
inline constexpr uint32_t VRK_ID_ULK_PLAYER_EFFECT = 0x6660000A;
inline constexpr uint32_t VRK_ID_RESERVED_0B = 0x6660000B;
inline constexpr uint32_t VRK_ID_RESERVED_0C = 0x6660000C;
inline constexpr uint32_t VRK_ID_RESERVED_0D = 0x6660000D;
inline constexpr uint32_t VRK_ID_RESERVED_0E = 0x6660000E;
inline constexpr uint32_t VRK_ID_RESERVED_0F = 0x6660000F;
inline constexpr uint32_t VRK_ID_RESERVED_10 = 0x66600010;
inline constexpr uint32_t VRK_ID_EXTENDED_IMAGE_EFFECT = 0x66600011;
inline constexpr uint32_t VRK_ID_RESERVED_13 = 0x66600013;

// The range of first words through which the scene graph recognises the group's image
// importers.
inline constexpr uint32_t VRK_ID_IMAGE_RANGE_FIRST = 0x66600001;
inline constexpr uint32_t VRK_ID_IMAGE_RANGE_LAST = 0x6660007F;

// Namespace-scope const objects have internal linkage: every unit holds its own copies,
// built before anything in that unit that uses them, and copies compare word by word.
const ClassIdC CLASS_SIMPLE_IMAGE_EFFECT(VRK_ID_SIMPLE_IMAGE_EFFECT, VRK_CLASS_ID_B);
const ClassIdC CLASS_RENDER_STATE_EFFECT(VRK_ID_RENDER_STATE_EFFECT, VRK_CLASS_ID_B);
const ClassIdC CLASS_PNG_IMAGE_IMPORT(VRK_ID_PNG_IMAGE_IMPORT, VRK_CLASS_ID_B);
const ClassIdC CLASS_JPG_IMAGE_IMPORT(VRK_ID_JPG_IMAGE_IMPORT, VRK_CLASS_ID_B);
const ClassIdC CLASS_ULK_SCENE_IMPORT(VRK_ID_ULK_SCENE_IMPORT, VRK_CLASS_ID_B);
const ClassIdC CLASS_ULK_PLAYER_EFFECT(VRK_ID_ULK_PLAYER_EFFECT, VRK_CLASS_ID_B);
const ClassIdC CLASS_EXTENDED_IMAGE_EFFECT(VRK_ID_EXTENDED_IMAGE_EFFECT, VRK_CLASS_ID_B);

// The category of the CgFX effect files that the CgFX render state looks up.
const SuperClassIdC SUPERCLASS_CGFX_EFFECT(0x10ABC000);
