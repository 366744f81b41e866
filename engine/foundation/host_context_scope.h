#pragma once

namespace zel {

class HostContext;

// Pushes a record for the length of a scope and pops it on every way out of the scope, so a
// host call that returns early never leaves its record (an address in its ended frame) on the
// stack.
class HostContextScope {
 public:
  explicit HostContextScope(HostContext& context);
  ~HostContextScope();
  HostContextScope(const HostContextScope&) = delete;
  HostContextScope& operator=(const HostContextScope&) = delete;

 private:
  HostContext& m_context;
};

}  // namespace zel
