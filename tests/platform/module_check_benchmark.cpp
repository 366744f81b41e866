// The module check over modules of the most program headers there can be (65,534), most of them
// loadable pages, and relative relocations spread over those pages filling the rest of the
// module: 4.8 MB and 64 MiB, the most a module file may hold.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/system/module_layout.h"
#include "platform/system/module_loader.h"
#include "tests/platform/many_segments_module.h"

namespace {

constexpr unsigned HEADERS = 65534;

void BM_ModuleCheck(benchmark::State& state) {
  const std::uint64_t size = static_cast<std::uint64_t>(state.range(0));
  const std::uint64_t least = module_check::many_segments_module_size(HEADERS, 0);
  const std::vector<std::uint8_t> bytes =
      module_check::many_segments_module(HEADERS, (size - least) / sizeof(Elf64_Rela));
  for (auto _ : state) {
    const char* problem = platform::module_layout_problem(bytes.data(), bytes.size());
    if (problem != nullptr) {
      state.SkipWithError(problem);
      break;
    }
    benchmark::DoNotOptimize(problem);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

BENCHMARK(BM_ModuleCheck)
    ->Arg(4'800'000)
    ->Arg(static_cast<std::int64_t>(platform::MOST_MODULE_FILE_BYTES))
    ->Unit(benchmark::kMillisecond);

}  // namespace
