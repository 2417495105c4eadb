#!/usr/bin/env bash
# Runs the benchmarks of a build folder: first the goals beside the peers (du, gdu, jdupes, rmlint,
# ps), then the micro benchmarks. Generated trees are kept in the build folder for later runs.
set -euo pipefail
build="${1:-build/release}"
"$build/glimbo_bench" --goals "$build/bench-goals"
exec "$build/glimbo_bench" --tree "$build/bench-tree" --benchmark_min_time=2
