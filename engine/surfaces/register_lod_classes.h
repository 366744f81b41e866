#pragma once

namespace zel {

// Enters the continuous-level-of-detail mesh and the terrain page in the factory map. The
// classes register themselves during static initialisation, but a static library keeps only the
// objects something refers to; the executable calls this so that both keys can be loaded.
void RegisterLodClasses();

}  // namespace zel
