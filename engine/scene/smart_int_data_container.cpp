/*
 * Defines the int32 container used for indices. It registers a stream factory and zeroes the
 * elements on sized construction. It prints each element as an integer and keeps its buffer at the
 * element-array target. It caches the largest index of a prefix, keyed by the prefix length and
 * the container's revision.
 */
#include "engine/scene/smart_int_data_container.h"

#include <algorithm>

#include "engine/foundation/factory_map.h"

namespace zel {

const TypeRecord SmartIntDataContainer::TYPE("SmartIntDataContainer", &SmartDataContainer::TYPE);

bool SmartIntDataContainer::RegisterStreamFactory() {
  FactoryMap::Register("ZelSmartIntDataContainer",
                       FactoryEntry{&CreateFromStreamOf<SmartIntDataContainer>, &CreateNothing});
  return false;
}

SmartIntDataContainer::SmartIntDataContainer() = default;

// The base has already clamped a negative count to 0, and going through the writable Elements()
// marks the container changed.
SmartIntDataContainer::SmartIntDataContainer(int32_t count) : SmartTypedDataContainer(count) {
  // Indices and groups start at 0; the float containers are written whole by their builders.
  for (int32_t& value : Elements()) value = 0;
}

SmartIntDataContainer::~SmartIntDataContainer() = default;

const TypeRecord& SmartIntDataContainer::GetTypeRecord() const { return TYPE; }

std::unique_ptr<TextTree> SmartIntDataContainer::BuildTextTree(bool expanded) {
  if (!expanded)
    return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<SmartIntDataContainer>, TYPE);
  return BuildElementTree(TYPE, [](const auto& value, const char* label) {
    return FormatInt(value, label);
  });
}

Pointer<SmartIntDataContainer> SmartIntDataContainer::CreateIfNull(
    SmartIntDataContainer* container) {
  return container ? Pointer<SmartIntDataContainer>(container)
                   : Pointer<SmartIntDataContainer>(new SmartIntDataContainer());
}

bool SmartIntDataContainer::CreateBuffer() { return CreateBufferAt(ELEMENT_ARRAY_BUFFER); }
bool SmartIntDataContainer::BindBuffer() { return BindCurrentBufferAt(ELEMENT_ARRAY_BUFFER); }
bool SmartIntDataContainer::UnbindBuffer() { return UnbindBufferAt(ELEMENT_ARRAY_BUFFER); }

int64_t SmartIntDataContainer::GetLargestIndex(int32_t count) const {
  if (count <= 0 || count > GetQuantity()) return -1;
  // A hit needs both the same count and the same revision, so a new count rescans even when no
  // element changed.
  if (count == m_scanned_count && GetRevision() == m_scanned_revision) return m_largest_index;
  ++m_index_scans;
  // In this const method At resolves to the const overload, which marks no change. The count is at
  // least 1 here, so data is not null.
  const int32_t* data = At(0);
  uint32_t largest = 0;
  // Each element is compared as unsigned: for {2, -1, 5} the -1 becomes 4294967295, which the
  // int64 result keeps non-negative.
  for (int32_t i = 0; i < count; ++i) largest = std::max(largest, static_cast<uint32_t>(data[i]));
  m_scanned_count = count;
  m_scanned_revision = GetRevision();
  m_largest_index = largest;
  return m_largest_index;
}

}  // namespace zel
