// The decision in memory, fast engine against the step-by-step model, on
// the generated families: morkatel_engine_bench [--benchmark_filter=...].
#include <benchmark/benchmark.h>

#include <sstream>

#include "dependency.h"
#include "model.h"
#include "problems.h"
#include "reader.h"

namespace {

struct problem {
  decomposition R;
  dependency_list F;
};

// The generated problems hold no repeated tokens, so splitting them is
// enough; the reader's own rules are tested elsewhere.
problem parse(const std::string& text) {
  problem p;
  std::istringstream in(text);
  std::string token;
  bool schemas = true;
  while (in >> token) {
    schemas = schemas && token.find("->") == std::string::npos;
    if (schemas) {
      p.R.emplace_back();
      elemre_bont(p.R.back(), token);
    } else {
      p.F.emplace_back();
      szetvalaszt(token, p.F.back().X, p.F.back().Y);
    }
  }
  return p;
}

template <bool (*Decide)(const decomposition&, const dependency_list&)>
void decide(benchmark::State& state, const char* family) {
  problem p = parse(make_problem(family, static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(Decide(p.R, p.F));
}

void fast(benchmark::State& state, const char* family) {
  decide<Fuggorzo>(state, family);
}
void step_by_step(benchmark::State& state, const char* family) {
  decide<model::Fuggorzo>(state, family);
}

BENCHMARK_CAPTURE(fast, chain, "chain")
    ->RangeMultiplier(2)
    ->Range(100, 3200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(step_by_step, chain, "chain")
    ->Arg(50)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fast, cycle, "cycle")
    ->RangeMultiplier(2)
    ->Range(100, 3200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fast, schemas, "schemas")
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fast, mined, "mined")
    ->Arg(400)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(step_by_step, mined, "mined")
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
