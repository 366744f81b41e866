/*
 * Returns the stored ids in order, answering 0 past the end while still advancing the read
 * position.
 */
#include "engine/foundation/link_record.h"

namespace zel {

int32_t LinkRecord::NextId() {
  if (m_read_position < 0 || m_read_position >= static_cast<int32_t>(m_ids.size())) {
    ++m_read_position;
    return 0;
  }
  return m_ids[static_cast<size_t>(m_read_position++)];
}

}  // namespace zel
