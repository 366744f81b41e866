#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/smart_data_container.h"

namespace zel {

// The element-type half of the four concrete containers: the packed element array, its stored
// form (an int32 count, then the elements in order) and the typed access. The concrete classes
// add their type record, text tree and registration.
template <class Element>
class SmartTypedDataContainer : public SmartDataContainer {
 public:
  void Load(SceneStream& stream, LinkRecord& record) override {
    Object::Load(stream, record);
    FieldReader f(stream, record);
    StreamFields(f);
    MarkChanged();
  }
  void Save(SceneStream& stream) override {
    Object::Save(stream);
    FieldWriter f(stream);
    StreamFields(f);
  }
  int32_t GetDiskSize() const override { return Object::GetDiskSize() + FieldSizer::Of(*this); }
  int32_t GetMemorySize() const override {
    const char* name = GetName();
    return 48 + GetDataSize() + (name ? static_cast<int32_t>(strlen(name)) + 1 : 0);
  }

  void* GetData() override { return m_elements.empty() ? nullptr : m_elements.data(); }
  int32_t GetDataSize() const override {
    return static_cast<int32_t>(m_elements.size()) * DiskSizeOf<Element>();
  }
  int32_t GetElementSize() const override { return DiskSizeOf<Element>(); }
  int32_t CopyData(void* destination) const override {
    const int32_t size = GetDataSize();
    if (size > 0) memcpy(destination, m_elements.data(), static_cast<size_t>(size));
    return size;
  }
  bool GetElement(int32_t index, void* element) const override {
    const Element* found = At(index);
    if (!found) return false;
    memcpy(element, found, sizeof(Element));
    return true;
  }

  int32_t GetQuantity() const { return static_cast<int32_t>(m_elements.size()); }
  bool IsEmpty() const { return m_elements.empty(); }
  // The element at the index, or null outside the elements. The writable form counts as a
  // change, so readers that hold a writable container read through std::as_const.
  const Element* At(int32_t index) const {
    return index >= 0 && index < GetQuantity() ? &m_elements[static_cast<size_t>(index)] : nullptr;
  }
  Element* At(int32_t index) {
    MarkChanged();
    return index >= 0 && index < GetQuantity() ? &m_elements[static_cast<size_t>(index)] : nullptr;
  }
  // Writes the element; false (nothing changed) outside the elements.
  bool Set(int32_t index, const Element& value) {
    Element* slot = At(index);
    if (!slot) return false;
    *slot = value;
    return true;
  }
  // The packed elements; writers keep the count unless they mean to change it. The writable
  // form counts as a change.
  std::vector<Element>& Elements() {
    MarkChanged();
    return m_elements;
  }
  const std::vector<Element>& Elements() const { return m_elements; }

  template <class Fields>
  void StreamFields(Fields& f) {
    f.Array(m_elements);
  }

 protected:
  SmartTypedDataContainer() = default;
  explicit SmartTypedDataContainer(int32_t count)
      : m_elements(static_cast<size_t>(count > 0 ? count : 0)) {}
  ~SmartTypedDataContainer() override = default;

  // The expanded text tree every concrete container prints: the header under the class's own
  // record, one line per element labelled with its index, then the base level as child 0.
  template <class Format>
  std::unique_ptr<TextTree> BuildElementTree(const TypeRecord& type, Format format) {
    const int32_t count = GetQuantity();
    auto tree = std::make_unique<TextTree>(1 + count, 0, 1, 0);
    tree->SetString(0, FormatHeader(type.GetName(), GetName()));
    char label[16];
    for (int32_t i = 0; i < count; ++i) {
      snprintf(label, sizeof(label), "%d", i);
      tree->SetString(1 + i, format(*At(i), label));
    }
    tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<SmartDataContainer>,
                                              SmartDataContainer::TYPE));
    return tree;
  }

 private:
  static_assert(sizeof(Element) == DiskSizeOf<Element>(), "elements must be packed");
  std::vector<Element> m_elements;
};

}  // namespace zel
