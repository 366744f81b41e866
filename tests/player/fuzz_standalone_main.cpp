// The entry point of a fuzz target's stand-alone twin, which sorvante_add_fuzzer builds from
// the target's own sources and libraries in the builds without libFuzzer:
//   NAME_standalone --classes   prints every class key of the engine's factory map, one a
//                               line, so that a test sees what the target's link brought in;
//   NAME_standalone FILE...     runs each file through the target once, as the fuzzer runs
//                               an input, so that a finding can be replayed in a plain build.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/factory_map.h"
#include "tests/whole_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--classes") == 0) {
    if (const auto* map = zel::FactoryMap::Get()) {
      for (const auto& entry : *map) std::printf("%s\n", entry.first.c_str());
    }
    return 0;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s --classes | FILE...\n", argv[0]);
    return 1;
  }
  if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
  for (int i = 1; i < argc; ++i) {
    std::vector<uint8_t> bytes;
    if (!test_files::read_whole_file(argv[i], bytes)) {
      std::perror(argv[i]);
      return 1;
    }
    std::fprintf(stderr, "running %s (%zu bytes)\n", argv[i], bytes.size());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  }
  return 0;
}
