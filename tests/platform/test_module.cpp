// A shared object with two exported functions and one hidden one, for the loader test.

extern "C" __attribute__((visibility("default"))) int module_first() { return 1; }
extern "C" __attribute__((visibility("default"))) int module_second() { return 2; }
extern "C" int module_hidden() { return 3; }
