#!/usr/bin/env bash
# Builds the dispatcher's fuzz target (clang, sanitizers on) and runs it for the given number of
# seconds (default 60) from the seed corpus. Fails on any crash, leak or sanitizer report.
#   tests/run_fuzz.sh [seconds] [build-dir]
set -euo pipefail

seconds="${1:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${2:-$root/build-fuzz}"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DPARLO_FUZZ=ON -DPARLO_SANITIZE=ON \
    -DPARLO_TESTS=OFF -DPARLO_BENCH=OFF >/dev/null
ninja -C "$build" -j2 fuzz_dispatch >/dev/null

# New inputs go to a scratch folder, so the shipped seeds stay as they are.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
log="$work/fuzz.log"

status=0
(cd "$work" && "$build/fuzz/fuzz_dispatch" -max_total_time="$seconds" -detect_leaks=1 \
    -rss_limit_mb=2048 -print_final_stats=1 "$work" "$root/fuzz/corpus/dispatch") >"$log" 2>&1 ||
    status=$?

grep -E "^(stat::number_of_executed_units|Done [0-9]+ runs)" "$log" || true
if [ "$status" -ne 0 ] || grep -qE "ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY: " "$log"; then
    tail -n 60 "$log"
    echo "fuzz_dispatch: failed (exit $status)"
    exit 1
fi
echo "fuzz_dispatch: no findings in ${seconds}s"
