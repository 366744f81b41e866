#pragma once

// Counts the OpenGL calls a program makes, for tests that assert how many calls a draw costs.
// A program linked with it (and with --wrap for the OpenGL 1.1 entry points it lists, see
// CMakeLists.txt) counts every call of those on its way to the library and, once installed,
// every call through the GLEW entry points the scene code uses.

#include <cstdint>
#include <string>

namespace gl_call_counter {

// Routes the GLEW entry points through the count; again after every glewInit, which reloads
// them.
void InstallGlewCounters();

// Counts the calls made while it lives.
class Counting {
 public:
  Counting();
  ~Counting();
  Counting(const Counting&) = delete;
  Counting& operator=(const Counting&) = delete;

  int64_t Calls() const;
  // "name count" lines for every entry point called, for a failure message.
  std::string Breakdown() const;
};

}  // namespace gl_call_counter
