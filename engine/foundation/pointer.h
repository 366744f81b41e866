#pragma once

#include <utility>

namespace zel {

class Object;

// Count operations of Object, reachable where Object is only declared.
void AcquireObject(Object* object);
void ReleaseObject(Object* object);

// Counted reference to a scene-graph object. Holding one keeps the object alive; releasing the
// last one deletes it. T must derive from Object (complete where a Pointer<T> is copied).
template <class T>
class Pointer {
 public:
  Pointer() = default;
  Pointer(T* object) : m_object(object) { Acquire(m_object); }  // NOLINT: implicit on purpose
  Pointer(const Pointer& other) : m_object(other.m_object) { Acquire(m_object); }
  Pointer(Pointer&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
  template <class U>
  Pointer(const Pointer<U>& other) : m_object(other.Get()) { Acquire(m_object); }
  ~Pointer() { Drop(m_object); }

  // Counted assignment: the new object's count goes up before the old one is released, so
  // assigning an object that only the old one keeps alive is safe.
  Pointer& operator=(T* object) {
    if (object == m_object) return *this;
    Acquire(object);
    T* old = m_object;
    m_object = object;
    Drop(old);
    return *this;
  }
  Pointer& operator=(const Pointer& other) { return *this = other.m_object; }
  Pointer& operator=(Pointer&& other) noexcept {
    if (this != &other) {
      T* old = m_object;
      m_object = std::exchange(other.m_object, nullptr);
      Drop(old);
    }
    return *this;
  }

  T* Get() const { return m_object; }
  T* operator->() const { return m_object; }
  T& operator*() const { return *m_object; }
  explicit operator bool() const { return m_object != nullptr; }
  bool operator==(const T* other) const { return m_object == other; }

 private:
  static void Acquire(T* object);
  static void Drop(T* object);
  T* m_object = nullptr;
};

template <class T>
void Pointer<T>::Acquire(T* object) {
  if (object) AcquireObject(object);
}

template <class T>
void Pointer<T>::Drop(T* object) {
  if (object) ReleaseObject(object);
}

using ObjectRef = Pointer<Object>;

}  // namespace zel
