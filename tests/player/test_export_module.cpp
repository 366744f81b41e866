// A shared object for the in-memory loader tests: three exported functions whose names sort
// differently from their order here, an exported object and a hidden function, neither of
// which counts as an export.

#define EXPORTED extern "C" __attribute__((visibility("default")))

EXPORTED int zeta_value() { return 26; }
EXPORTED int alpha_value() { return 1; }
EXPORTED int middle_value() { return 13; }
extern "C" __attribute__((visibility("default"))) int exported_number;
int exported_number = 7;
extern "C" int hidden_value() { return 99; }
