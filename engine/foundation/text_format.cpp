/*
 * Produces heap-owned, null-terminated text for labelled values, mostly in the form "label value".
 * Every result is built by FormatPrintf, which sizes the buffer exactly. A null label or value
 * becomes empty text. Vector and sphere components go through FormatFloatValue, which prints words
 * for values at or past the largest finite magnitude.
 */
#include "engine/foundation/text_format.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/foundation/bounding_sphere.h"
#include "engine/foundation/color_rgb.h"
#include "engine/foundation/quaternion.h"
#include "engine/foundation/vector2f.h"
#include "engine/foundation/vector3f.h"

namespace zel {

namespace {

// Largest finite float, the limit for printing a magnitude as a number.
constexpr float kMaxFloat = 3.4028235e38f;

OwnedText Labelled(const char* label, const char* value) {
  return FormatPrintf("%s %s", label ? label : "", value ? value : "");
}

// Writes hex digits from the right, one nibble each, keeping only the low digits: value 0x1A with
// 4 digits gives "001A".
OwnedText HexText(uint64_t value, int digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  auto text = std::make_unique<char[]>(static_cast<size_t>(digits) + 1);
  for (int i = digits - 1; i >= 0; --i) {
    text[static_cast<size_t>(i)] = kDigits[value & 0xF];
    value >>= 4;
  }
  text[static_cast<size_t>(digits)] = 0;
  return text;
}

}  // namespace

OwnedText FormatPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // The copy is measured first because vsnprintf consumes the va_list it is given. The length
  // excludes the terminator.
  int length = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // A negative length from a formatting error yields an empty string rather than a failed
  // allocation.
  if (length < 0) length = 0;
  auto text = std::make_unique<char[]>(static_cast<size_t>(length) + 1);
  if (length > 0) {
    vsnprintf(text.get(), static_cast<size_t>(length) + 1, format, args);
  } else {
    text[0] = 0;
  }
  va_end(args);
  return text;
}

OwnedText FormatHeader(const char* type_name, const char* object_name) {
  // "Node" and "root" give "Node <root>"; without an object name only the type is printed.
  if (object_name) return FormatPrintf("%s <%s>", type_name ? type_name : "", object_name);
  return FormatPrintf("%s", type_name ? type_name : "");
}

OwnedText CopyText(const char* text) { return FormatPrintf("%s", text ? text : ""); }

OwnedText FormatInt(int32_t value, const char* label) {
  return FormatPrintf("%s %d", label ? label : "", value);
}

OwnedText FormatUInt(uint32_t value, const char* label) {
  return FormatPrintf("%s %u", label ? label : "", value);
}

OwnedText FormatByte(uint8_t value, const char* label) {
  return FormatPrintf("%s %u", label ? label : "", static_cast<unsigned>(value));
}

OwnedText FormatBool(bool value, const char* label) {
  return FormatPrintf(value ? "%s true" : "%s false", label ? label : "");
}

OwnedText FormatPointer(const void* address, const char* label) {
  // Two hex digits per byte of a pointer, so 16 on a platform with 8-byte pointers.
  OwnedText hex = HexText(reinterpret_cast<uintptr_t>(address), 2 * sizeof(void*));
  return Labelled(label, hex.get());
}

OwnedText FormatPointer(uint32_t value, const char* label) {
  OwnedText hex = HexText(value, 8);
  return Labelled(label, hex.get());
}

OwnedText FormatFloatValue(float value) {
  // Values at or below -kMaxFloat print as "-INFINITY", and the next check prints those at or
  // above kMaxFloat as "INFINITY".
  if (!(value > -kMaxFloat)) return CopyText("-INFINITY");
  if (value >= kMaxFloat) return CopyText("INFINITY");
  return FormatPrintf("%f", static_cast<double>(value));
}

OwnedText FormatFloat(const char* label, float value) {
  OwnedText v = FormatFloatValue(value);
  return Labelled(label, v.get());
}

OwnedText FormatVector2(const Vector2f& value, const char* label) {
  OwnedText x = FormatFloatValue(value.X);
  OwnedText y = FormatFloatValue(value.Y);
  return FormatPrintf("%s (x: %s, y: %s)", label ? label : "", x.get(), y.get());
}

OwnedText FormatVector3(const Vector3f& value, const char* label) {
  OwnedText x = FormatFloatValue(value.X);
  OwnedText y = FormatFloatValue(value.Y);
  OwnedText z = FormatFloatValue(value.Z);
  return FormatPrintf("%s (x: %s, y: %s, z: %s)", label ? label : "", x.get(), y.get(), z.get());
}

OwnedText FormatSphere(const Sphere& value, const char* label) {
  OwnedText x = FormatFloatValue(value.Centre.X);
  OwnedText y = FormatFloatValue(value.Centre.Y);
  OwnedText z = FormatFloatValue(value.Centre.Z);
  OwnedText r = FormatFloatValue(value.Radius);
  return FormatPrintf("%s (x: %s, y: %s, z: %s, r: %s)", label ? label : "", x.get(), y.get(),
                      z.get(), r.get());
}

// Colour components go straight to %f, with no word substitution.
OwnedText FormatColor(const ColorRGB& value, const char* label) {
  return FormatPrintf("%s (r: %f, g: %f, b: %f)", label ? label : "",
                      static_cast<double>(value.R), static_cast<double>(value.G),
                      static_cast<double>(value.B));
}

// Quaternion components use three decimals instead of %f's six.
OwnedText FormatQuaternion(const Quaternion& value, const char* label) {
  return FormatPrintf("%s (w: %.3f, x: %.3f, y: %.3f, z: %.3f)", label ? label : "",
                      static_cast<double>(value.W), static_cast<double>(value.X),
                      static_cast<double>(value.Y), static_cast<double>(value.Z));
}

OwnedText FormatIndexedString(int32_t index, const char* const* table, int32_t table_size,
                              const char* label) {
  // With no table, or an index outside 0 to table_size - 1, the raw number is printed instead of a
  // name.
  if (!table || index < 0 || index >= table_size) return FormatInt(index, label);
  return Labelled(label, table[index]);
}

}  // namespace zel
