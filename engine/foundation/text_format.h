#pragma once

#include <cstdint>

#include "engine/foundation/text_tree.h"

// The formatters every class uses for its text-tree lines, so that all classes print alike.
// Each returns a new owned text; a labelled one gives the label, one blank and the value.
namespace zel {

class Sphere;
class ColorRGB;
class Quaternion;
class Vector2f;
class Vector3f;

// printf-style into a new text of whatever length it needs.
OwnedText FormatPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "%s <%s>" of both, or the type name alone without an object name.
OwnedText FormatHeader(const char* type_name, const char* object_name);
OwnedText CopyText(const char* text);
OwnedText FormatInt(int32_t value, const char* label);
OwnedText FormatUInt(uint32_t value, const char* label);
OwnedText FormatByte(uint8_t value, const char* label);
OwnedText FormatBool(bool value, const char* label);
// Addresses print the same with every C library: upper-case hexadecimal, zero-padded to the
// width of a pointer (an address) or of 32 bits (a 32-bit value shown as an address, as IDs are).
OwnedText FormatPointer(const void* address, const char* label);
OwnedText FormatPointer(uint32_t value, const char* label);
OwnedText FormatFloat(const char* label, float value);
// "-INFINITY" at or below -MAX and for NaN, "INFINITY" at or above MAX, else "%f".
OwnedText FormatFloatValue(float value);
OwnedText FormatVector2(const Vector2f& value, const char* label);
OwnedText FormatVector3(const Vector3f& value, const char* label);
OwnedText FormatSphere(const Sphere& value, const char* label);
OwnedText FormatColor(const ColorRGB& value, const char* label);
OwnedText FormatQuaternion(const Quaternion& value, const char* label);
// The table's text at the index; an index outside the table (values read from a stream can be
// anything) prints the number itself.
OwnedText FormatIndexedString(int32_t index, const char* const* table, int32_t table_size,
                              const char* label);

}  // namespace zel
