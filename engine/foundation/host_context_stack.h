#pragma once

#include <cstddef>
#include <vector>

namespace zel {

class HostContext;

// The process-wide last-in-first-out stack of the records of the host calls in progress. Empty
// outside host calls; main thread only. The stack holds addresses only: each record lives in
// the frame of the code that pushed it.
class HostContextStack {
 public:
  static void Push(HostContext* context);
  // Removes the top record; nothing on an empty stack.
  static void Pop();
  // The record on top, or null when the stack is empty.
  static HostContext* Top();
  static size_t GetDepth();
  // Pops records until `context` has gone, so records that inner calls failed to pop (and whose
  // frames have ended) go with it. Nothing when `context` is not on the stack.
  static void PopThrough(const HostContext* context);

 private:
  static std::vector<HostContext*>& Records();
};

void PushHostContext(HostContext* context);
// The record on top, or null when no host call is in progress.
HostContext* GetHostContext();
// Removes the top record; nothing on an empty stack.
void PopHostContext();

}  // namespace zel
