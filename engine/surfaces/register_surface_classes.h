#pragma once

namespace zel {

// Enters every curved-surface class in the factory map. The classes register themselves during
// static initialisation, but a static library keeps only the objects something refers to; the
// executable calls this so that every class is linked and its key can be loaded.
void RegisterSurfaceClasses();

}  // namespace zel
