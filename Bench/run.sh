#!/usr/bin/env bash
# Runs the benchmarks of a build folder; the generated tree is kept there for later runs.
set -euo pipefail
build="${1:-build/release}"
exec "$build/glimbo_bench" --tree "$build/bench-tree" --benchmark_min_time=2
