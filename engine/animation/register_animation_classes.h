#pragma once

namespace zel {

// Enters every animation class in the factory map and hands the track-controller search to
// the object base. The classes register themselves during static initialisation, but a static
// library keeps only the objects something refers to; the executable calls this so that every
// class is linked and its key can be loaded.
void RegisterAnimationClasses();

}  // namespace zel
