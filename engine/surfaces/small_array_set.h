#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zel {

// An unordered set kept in an array that grows by a fixed step; searched linearly, for the
// few neighbours a vertex or an edge has.
template <class T>
class SmallArraySet {
 public:
  SmallArraySet(int32_t capacity, int32_t growth) : m_growth(growth > 0 ? growth : 1) {
    m_elements.reserve(static_cast<std::size_t>(capacity > 0 ? capacity : 0));
  }

  // False when an equal element is present.
  bool Insert(const T& element) {
    for (const T& e : m_elements) {
      if (e == element) return false;
    }
    if (m_elements.size() == m_elements.capacity()) {
      m_elements.reserve(m_elements.capacity() + static_cast<std::size_t>(m_growth));
    }
    m_elements.push_back(element);
    return true;
  }

  // Removes the first equal element, keeping the others in order; false when none is equal.
  bool Remove(const T& element) {
    for (std::size_t i = 0; i < m_elements.size(); ++i) {
      if (m_elements[i] == element) {
        m_elements.erase(m_elements.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
      }
    }
    return false;
  }

  int32_t GetQuantity() const { return static_cast<int32_t>(m_elements.size()); }
  int32_t GetCapacity() const { return static_cast<int32_t>(m_elements.capacity()); }
  bool IsEmpty() const { return m_elements.empty(); }
  const T& operator[](int32_t i) const { return m_elements[static_cast<std::size_t>(i)]; }
  typename std::vector<T>::const_iterator begin() const { return m_elements.begin(); }
  typename std::vector<T>::const_iterator end() const { return m_elements.end(); }

 private:
  int32_t m_growth;
  std::vector<T> m_elements;
};

}  // namespace zel
