#include "engine/surfaces/terrain_vertex.h"

namespace zel {

// A dependency lies one quadtree level up (or across a stitched page edge), so the recursion is
// as deep as the quadtree, not as the page is wide.
void TerrainVertex::Enable() {
  Enabled = 1;
  for (TerrainVertex* d : Dependency) {
    if (d != nullptr && !d->Enabled) d->Enable();
  }
}

void TerrainVertex::Disable() {
  Enabled = 0;
  for (TerrainVertex* d : Dependency) {
    if (d != nullptr && d->Enabled) d->Disable();
  }
}

}  // namespace zel
