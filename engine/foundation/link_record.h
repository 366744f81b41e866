#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zel {

class Object;

// What the stream keeps for one object while it loads: the object and the stored ids that its
// Load met, which its Link takes back in the same order.
class LinkRecord {
 public:
  explicit LinkRecord(Object* object) : m_object(object) {}

  Object* GetObject() const { return m_object; }
  void AddId(int32_t id) { m_ids.push_back(id); }
  // The id at the read position, then the position advances. Past the last id the answer is 0
  // (no object), so a Link that asks more often than its Load added resolves nothing.
  int32_t NextId();
  int32_t GetIdCount() const { return static_cast<int32_t>(m_ids.size()); }
  int32_t GetReadPosition() const { return m_read_position; }

 private:
  Object* m_object;  // uncounted: the stream keeps the object alive while it loads
  int32_t m_read_position = 0;
  std::vector<int32_t> m_ids;
};

}  // namespace zel
