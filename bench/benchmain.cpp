// The main of the benchmark programs.

#include "benchapplication.h"

#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    BenchApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
