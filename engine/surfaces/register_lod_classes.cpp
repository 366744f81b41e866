#include "engine/surfaces/register_lod_classes.h"

#include "engine/surfaces/clod_mesh.h"
#include "engine/surfaces/terrain_page.h"

namespace zel {

void RegisterLodClasses() {
  // Registering a key again only sets the same entry.
  ClodMesh::RegisterStreamFactory();
  TerrainPage::RegisterStreamFactory();
}

}  // namespace zel
