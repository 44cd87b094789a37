// The floor every benchmark is measured against: the generator's work for
// every slot of the largest run with nothing else in the way (see
// floor_bench.cpp). Each benchmark reports its time as a multiple of it.
#pragma once

#include <benchmark/benchmark.h>

namespace bench {

// Seconds the floor loop takes for the largest run, best of three, measured
// once per process.
double FloorSeconds();

// Reports seconds (one iteration's wall time) as a multiple of the floor.
void ReportAgainstFloor(benchmark::State& state, double seconds);

}  // namespace bench
