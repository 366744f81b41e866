#pragma once

// A scene-stream class lists its stored fields once, in stream order, in one member template
//
//   template <class Fields> void StreamFields(Fields& fields);
//
// and its Load, Link, Register, Save and GetDiskSize each walk that list with one of the walkers
// below (after the base class has walked its own), so the five can never disagree on a field's
// place, type or size:
//
//   void Node::Load(SceneStream& s, LinkRecord& r) { Spatial::Load(s, r); FieldReader f(s, r); StreamFields(f); }
//   int32_t Node::GetDiskSize() const { return Spatial::GetDiskSize() + FieldSizer::Of(*this); }
//
// The walkers offer the same calls:
//   Value(x)            one fixed-size value (integers, bytes, floats, vectors, quaternions, ...)
//   Values(p, n)        n values at p, n fixed by the class
//   Text(t)             an int32 length and the bytes (null for a length below 1)
//   Link(p)             the stored id of an object (Pointer<T> counted, or T* raw); the link
//                       pass resolves it and keeps it only when the object derives from T
//   LinkList(v)         an int32 count n, then n stored ids (a vector of Pointer<T>)
//   Array(v)            an int32 count n, then n values (a std::vector)
//   Sized(v, n)         n values into a vector whose count the class read or wrote before
// Counts from the stream are checked against the bytes left before anything is allocated; a bad
// count fails the stream (sticky) and leaves the container empty.

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/foundation/bounding_sphere.h"
#include "engine/foundation/color_rgb.h"
#include "engine/foundation/link_record.h"
#include "engine/foundation/matrix3f.h"
#include "engine/foundation/matrix4f.h"
#include "engine/foundation/object.h"
#include "engine/foundation/plane.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/quaternion.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/vector2f.h"
#include "engine/foundation/vector3f.h"

namespace zel {

// Bytes a value takes in the stream.
template <class T>
constexpr int32_t DiskSizeOf() {
  if constexpr (std::is_same_v<T, Vector2f>) return 8;
  else if constexpr (std::is_same_v<T, Vector3f> || std::is_same_v<T, ColorRGB>) return 12;
  else if constexpr (std::is_same_v<T, Quaternion> || std::is_same_v<T, Plane> ||
                     std::is_same_v<T, Sphere>) return 16;
  else if constexpr (std::is_same_v<T, Matrix3f>) return 36;
  else if constexpr (std::is_same_v<T, Matrix4f>) return 64;
  else {
    static_assert(std::is_arithmetic_v<T> && sizeof(T) <= 4, "no stored form for this type");
    return static_cast<int32_t>(sizeof(T));
  }
}

// Load: reads each field; ids go to the link record for the link pass.
class FieldReader {
 public:
  FieldReader(SceneStream& stream, LinkRecord& record) : m_stream(stream), m_record(record) {}

  void Value(int32_t& v) { v = m_stream.ReadInt32(); }
  void Value(uint32_t& v) { v = m_stream.ReadUInt32(); }
  void Value(uint16_t& v) { v = m_stream.ReadUInt16(); }
  void Value(uint8_t& v) { v = m_stream.ReadByte(); }
  void Value(float& v) { v = m_stream.ReadFloat(); }
  void Value(Vector2f& v) { Floats(&v.X, 2); }
  void Value(Vector3f& v) { Floats(&v.X, 3); }
  void Value(ColorRGB& v) { Floats(&v.R, 3); }
  void Value(Quaternion& v) { Floats(&v.W, 4); }
  void Value(Plane& v) { Value(v.Normal); Value(v.Constant); }
  void Value(Sphere& v) { Value(v.Centre); Value(v.Radius); }
  void Value(Matrix3f& v) { Floats(&v.m[0][0], 9); }
  void Value(Matrix4f& v) { Floats(&v.m[0][0], 16); }
  template <class T>
  void Values(T* values, int32_t count) {
    for (int32_t i = 0; i < count; ++i) Value(values[i]);
  }
  void Text(std::unique_ptr<char[]>& text) { text = m_stream.ReadString(); }

  template <class T>
  void Link(Pointer<T>&) { m_record.AddId(m_stream.ReadInt32()); }
  template <class T>
  void Link(T*&) { m_record.AddId(m_stream.ReadInt32()); }
  template <class T>
  void LinkList(std::vector<Pointer<T>>& list) {
    list.clear();
    int32_t count = m_stream.ReadInt32();
    if (!m_stream.CheckCount(count, 4)) return;
    list.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) m_record.AddId(m_stream.ReadInt32());
  }
  template <class T>
  void Array(std::vector<T>& values) {
    int32_t count = m_stream.ReadInt32();
    Sized(values, count);
  }
  template <class T>
  void Sized(std::vector<T>& values, int32_t count) {
    values.clear();
    if (!m_stream.CheckCount(count, DiskSizeOf<T>())) return;
    values.resize(static_cast<size_t>(count));
    Values(values.data(), count);
  }

  SceneStream& Stream() { return m_stream; }

 private:
  void Floats(float* destination, int32_t count) { m_stream.ReadFloats(destination, count); }

  SceneStream& m_stream;
  LinkRecord& m_record;
};

// Save: writes each field; links as the ids of this save.
class FieldWriter {
 public:
  explicit FieldWriter(SceneStream& stream) : m_stream(stream) {}

  void Value(int32_t v) { m_stream.WriteInt32(v); }
  void Value(uint32_t v) { m_stream.WriteUInt32(v); }
  void Value(uint16_t v) { m_stream.WriteUInt16(v); }
  void Value(uint8_t v) { m_stream.WriteByte(v); }
  void Value(float v) { m_stream.WriteFloat(v); }
  void Value(const Vector2f& v) { Floats(&v.X, 2); }
  void Value(const Vector3f& v) { Floats(&v.X, 3); }
  void Value(const ColorRGB& v) { Floats(&v.R, 3); }
  void Value(const Quaternion& v) { Floats(&v.W, 4); }
  void Value(const Plane& v) { Value(v.Normal); Value(v.Constant); }
  void Value(const Sphere& v) { Value(v.Centre); Value(v.Radius); }
  void Value(const Matrix3f& v) { Floats(&v.m[0][0], 9); }
  void Value(const Matrix4f& v) { Floats(&v.m[0][0], 16); }
  template <class T>
  void Values(const T* values, int32_t count) {
    for (int32_t i = 0; i < count; ++i) Value(values[i]);
  }
  void Text(const std::unique_ptr<char[]>& text) { m_stream.WriteString(text.get()); }

  template <class T>
  void Link(const Pointer<T>& object) { m_stream.WriteUInt32(m_stream.GetStoredId(object.Get())); }
  template <class T>
  void Link(T* object) { m_stream.WriteUInt32(m_stream.GetStoredId(object)); }
  template <class T>
  void LinkList(const std::vector<Pointer<T>>& list) {
    m_stream.WriteInt32(static_cast<int32_t>(list.size()));
    for (const Pointer<T>& object : list) Link(object);
  }
  template <class T>
  void Array(const std::vector<T>& values) {
    m_stream.WriteInt32(static_cast<int32_t>(values.size()));
    Values(values.data(), static_cast<int32_t>(values.size()));
  }
  template <class T>
  void Sized(const std::vector<T>& values, int32_t) {
    Values(values.data(), static_cast<int32_t>(values.size()));
  }

  SceneStream& Stream() { return m_stream; }

 private:
  void Floats(const float* values, int32_t count) {
    for (int32_t i = 0; i < count; ++i) m_stream.WriteFloat(values[i]);
  }

  SceneStream& m_stream;
};

// GetDiskSize: adds up what Save writes.
class FieldSizer {
 public:
  // Bytes of the fields that `object`'s own StreamFields lists (not its base classes').
  template <class C>
  static int32_t Of(const C& object) {
    FieldSizer sizer;
    // The walk only reads the fields; StreamFields is one template for reading and writing.
    const_cast<C&>(object).StreamFields(sizer);
    return sizer.m_size;
  }

  template <class T>
  void Value(const T&) { m_size += DiskSizeOf<T>(); }
  template <class T>
  void Values(const T*, int32_t count) { m_size += DiskSizeOf<T>() * count; }
  void Text(const std::unique_ptr<char[]>& text) { m_size += SceneStream::StringDiskSize(text.get()); }
  template <class T>
  void Link(const T&) { m_size += 4; }
  template <class T>
  void LinkList(const std::vector<Pointer<T>>& list) {
    m_size += 4 + 4 * static_cast<int32_t>(list.size());
  }
  template <class T>
  void Array(const std::vector<T>& values) {
    m_size += 4 + DiskSizeOf<T>() * static_cast<int32_t>(values.size());
  }
  template <class T>
  void Sized(const std::vector<T>& values, int32_t) {
    m_size += DiskSizeOf<T>() * static_cast<int32_t>(values.size());
  }

  int32_t Size() const { return m_size; }

 private:
  int32_t m_size = 0;
};

// Link: takes the ids back in Load's order; an id that names nothing, or an object of another
// class than the slot expects, leaves the slot empty, so no slot ever holds a foreign type.
class FieldLinker {
 public:
  FieldLinker(SceneStream& stream, LinkRecord& record) : m_stream(stream), m_record(record) {}

  template <class T>
  void Value(const T&) {}
  template <class T>
  void Values(const T*, int32_t) {}
  void Text(const std::unique_ptr<char[]>&) {}
  template <class T>
  void Link(Pointer<T>& object) { object = Next<T>(); }
  template <class T>
  void Link(T*& object) { object = Next<T>(); }
  template <class T>
  void LinkList(std::vector<Pointer<T>>& list) {
    for (Pointer<T>& object : list) object = Next<T>();
  }
  template <class T>
  void Array(const std::vector<T>&) {}
  template <class T>
  void Sized(const std::vector<T>&, int32_t) {}

  SceneStream& Stream() { return m_stream; }

 private:
  template <class T>
  T* Next() {
    Object* object = m_stream.ResolveId(static_cast<uint32_t>(m_record.NextId()));
    return static_cast<T*>(Object::CastTo(object, T::TYPE));
  }

  SceneStream& m_stream;
  LinkRecord& m_record;
};

// Register: registers every linked object that is there.
class FieldRegistrar {
 public:
  explicit FieldRegistrar(SceneStream& stream) : m_stream(stream) {}

  template <class T>
  void Value(const T&) {}
  template <class T>
  void Values(const T*, int32_t) {}
  void Text(const std::unique_ptr<char[]>&) {}
  template <class T>
  void Link(const Pointer<T>& object) { Link(object.Get()); }
  template <class T>
  void Link(T* object) {
    if (object) object->Register(m_stream);
  }
  template <class T>
  void LinkList(const std::vector<Pointer<T>>& list) {
    for (const Pointer<T>& object : list) Link(object);
  }
  template <class T>
  void Array(const std::vector<T>&) {}
  template <class T>
  void Sized(const std::vector<T>&, int32_t) {}

  SceneStream& Stream() { return m_stream; }

 private:
  SceneStream& m_stream;
};

}  // namespace zel
