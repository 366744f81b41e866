#pragma once

namespace zel {

// Registers every engine class of this library and the foundation in the factory map. Static
// initialisation has done so already before main; calling it again (any number of times) leaves
// one entry per key with the same creators.
void RegisterSceneClasses();

}  // namespace zel
