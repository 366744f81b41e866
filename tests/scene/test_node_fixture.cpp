// The foundation tests' plain scene class, used here as the object that controllers animate
// and effects draw from.
#include "tests/foundation/test_node_fixture.cpp"
