#pragma once

#include <cstdint>

namespace zel {

// One sample's part in a terrain triangulation: enabled vertices are kept, and enabling one
// enables the vertices it depends on so that the triangulation has no cracks.
class TerrainVertex {
 public:
  // Enables this vertex and, recursively, its disabled dependencies.
  void Enable();
  // Disables this vertex and, recursively, its enabled dependencies.
  void Disable();

  TerrainVertex* Dependency[2] = {nullptr, nullptr};
  uint8_t Enabled = 0;
};

}  // namespace zel
