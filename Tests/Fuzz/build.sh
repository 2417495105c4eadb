#!/usr/bin/env bash
# Builds every fuzz target of Tests/Fuzz (clang, libFuzzer, ASan + UBSan) and runs each briefly,
# several at a time, from its seed corpus in Tests/Fuzz/corpus/<target>.
# Usage: bash Tests/Fuzz/build.sh [build folder] [seconds per target]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$(realpath -m "${1:-$root/build/fuzz}")"
seconds="${2:-10}"
jobs="${JOBS:-$(nproc)}"

# A folder left by the former hand-written build holds no CMake cache: start it afresh.
[ -d "$out" ] && [ ! -f "$out/CMakeCache.txt" ] && rm -rf "$out"
if [ ! -f "$out/build.ninja" ]; then
  cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_COMPILER=clang++ -DGLIMBO_FUZZ=ON >/dev/null
fi
cmake --build "$out" -j "$jobs" --target fuzz_all

mkdir -p "$out/corpus" "$out/logs" "$out/artifacts"
# The targets write their inputs as files in a private temporary folder: in memory where possible.
tmp="$(mktemp -d "$( [ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/glimbo-fuzz.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT
# The targets of today's sources, named as CMake names them (JournalFuzz.cc: fuzz_journal).
targets=()
for src in "$root"/Tests/Fuzz/*.cc; do
  t="$(basename "$src" .cc)"
  targets+=("$(echo "${t%Fuzz}" | tr '[:upper:]' '[:lower:]')")
done

# One target: new finds go to the build folder's corpus; the seeds are only read.
run_one() {
  local t="$1" seeds="$root/Tests/Fuzz/corpus/$1"
  mkdir -p "$out/corpus/$t"
  local dirs=("$out/corpus/$t")
  [ -d "$seeds" ] && dirs+=("$seeds")
  if TMPDIR="$tmp" ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" \
     UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
     "$out/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$out/artifacts/$t-" "${dirs[@]}" >"$out/logs/$t.log" 2>&1; then
    echo "fuzz_$t: ok ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$out/logs/$t.log" | grep -o '[0-9]*$') runs)"
  else
    echo "fuzz_$t: FAILED, log in $out/logs/$t.log"
    grep -E 'ERROR|runtime error|SUMMARY|Test unit written|deadly signal|timeout' "$out/logs/$t.log" | head -8
    return 1
  fi
}
export -f run_one
export root out seconds tmp

echo "Fuzzing ${#targets[@]} targets, ${seconds} s each, $jobs at a time"
status=0
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$1"' _ {} || status=1
exit $status
