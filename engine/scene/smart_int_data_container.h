#pragma once

#include <cstdint>
#include <memory>

#include "engine/foundation/pointer.h"
#include "engine/scene/smart_typed_data_container.h"
#include "runtime/frame_budget.h"

namespace zel {

// A shared array of int32 elements: triangle indices and per-triangle values. The sized
// constructor sets every element to 0.
class SmartIntDataContainer : public SmartTypedDataContainer<int32_t> {
 public:
  static const TypeRecord TYPE;

  SmartIntDataContainer();
  explicit SmartIntDataContainer(int32_t count);

  const TypeRecord& GetTypeRecord() const override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  // Index data go to the element-array target. OpenGL reads indices from the buffer object,
  // so a STATIC one is filled again at the bind after the indices changed.
  bool CreateBuffer() override;
  bool BindBuffer() override;
  bool UnbindBuffer() override;

  // The largest of the first `count` elements as OpenGL reads indices (unsigned, so a negative
  // one is past any array); -1 for a count of 0 or less or more than the elements. Worked out
  // again only when the elements or the count differ from the last call's.
  int64_t GetLargestIndex(int32_t count) const;
  // How often GetLargestIndex has gone through the elements.
  int64_t GetIndexScanCount() const { return m_index_scans; }
  // Notes that the triangles the container lists are drawn, through whichever mesh links it;
  // true when they were drawn in the current frame already. Not streamed.
  bool MarkDrawnInFrame() { return m_drawn.mark(); }

 protected:
  ~SmartIntDataContainer() override;

 public:
  // The container itself, or a new empty one for null.
  static Pointer<SmartIntDataContainer> CreateIfNull(SmartIntDataContainer* container);
  static bool RegisterStreamFactory();

 private:
  mutable uint64_t m_scanned_revision = 0;
  mutable int32_t m_scanned_count = -1;
  mutable int64_t m_largest_index = -1;
  mutable int64_t m_index_scans = 0;
  FrameBudgetC::DrawnMarkC m_drawn;
};

namespace {
[[maybe_unused]] const bool g_smart_int_data_container_registered =
    SmartIntDataContainer::RegisterStreamFactory();
}  // namespace

}  // namespace zel
