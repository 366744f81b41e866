#include "engine/foundation/host_context_stack.h"

#include <algorithm>

namespace zel {

std::vector<HostContext*>& HostContextStack::Records() {
  // Built on first use, so a static initialiser of any unit may already push; the vector keeps
  // its capacity after pops, so a frame's push does not allocate once the stack has been used.
  static std::vector<HostContext*> records;
  return records;
}

void HostContextStack::Push(HostContext* context) { Records().push_back(context); }

void HostContextStack::Pop() {
  std::vector<HostContext*>& records = Records();
  if (!records.empty()) records.pop_back();
}

HostContext* HostContextStack::Top() {
  std::vector<HostContext*>& records = Records();
  return records.empty() ? nullptr : records.back();
}

size_t HostContextStack::GetDepth() { return Records().size(); }

void HostContextStack::PopThrough(const HostContext* context) {
  std::vector<HostContext*>& records = Records();
  auto found = std::find(records.rbegin(), records.rend(), context);
  if (found == records.rend()) return;
  records.erase(std::prev(found.base()), records.end());
}

void PushHostContext(HostContext* context) { HostContextStack::Push(context); }

HostContext* GetHostContext() { return HostContextStack::Top(); }

void PopHostContext() { HostContextStack::Pop(); }

}  // namespace zel
