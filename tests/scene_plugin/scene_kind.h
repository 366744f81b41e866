#pragma once

// A scene built in code, under the name by which the tests and the fuzzers' seed files know it.

namespace zel {
class Node;
}  // namespace zel

namespace scene_kinds {

struct Kind {
  const char* name;
  zel::Node* (*build)();
};

}  // namespace scene_kinds
