#include "engine/foundation/host_context_scope.h"

#include "engine/foundation/host_context_stack.h"

namespace zel {

HostContextScope::HostContextScope(HostContext& context) : m_context(context) {
  HostContextStack::Push(&m_context);
}

// Pops through its own record rather than just the top: a record an inner call pushed and
// never popped belongs to a frame that has ended and must not outlive this one.
HostContextScope::~HostContextScope() { HostContextStack::PopThrough(&m_context); }

}  // namespace zel
