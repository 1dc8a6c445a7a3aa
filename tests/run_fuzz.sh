#!/usr/bin/env bash
# Builds every fuzz target in fuzz/ (clang, sanitizers on) and runs each for the given number of
# seconds (default 60) from its seed corpus in fuzz/corpus/<name>, if there is one. Fails on any
# crash, leak, timeout or sanitizer report. The input that failed is kept in
# <build-dir>/findings/<target>/ and printed in base64, so that a CI log alone can reproduce it:
#   echo '<base64>' | base64 -d > crash && <build-dir>/fuzz/fuzz_<target> crash
#   tests/run_fuzz.sh [seconds] [build-dir]
set -euo pipefail

seconds="${1:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${2:-$root/build-fuzz}"
jobs="$(nproc)"

launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DPARLO_FUZZ=ON -DPARLO_SANITIZE=ON \
    -DPARLO_TESTS=OFF -DPARLO_BENCH=OFF "${launcher[@]}" >/dev/null

targets=()
for source in "$root"/fuzz/*.cpp; do
    targets+=("$(basename "$source" .cpp)")
done
ninja -C "$build" -j "$jobs" "${targets[@]/#/fuzz_}" >/dev/null

failed=0
for target in "${targets[@]}"; do
    # New inputs go to a scratch folder, so the shipped seeds stay as they are; findings go to a
    # folder that outlives the run.
    work="$(mktemp -d)"
    findings="$build/findings/$target"
    mkdir -p "$findings"
    log="$findings/fuzz.log"
    seeds=()
    [ -d "$root/fuzz/corpus/$target" ] && seeds=("$root/fuzz/corpus/$target")

    status=0
    (cd "$work" && "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -detect_leaks=1 \
        -rss_limit_mb=2048 -timeout=25 -print_final_stats=1 -artifact_prefix="$findings/" \
        "$work" "${seeds[@]}") >"$log" 2>&1 || status=$?
    rm -rf "$work"

    grep -E "^(stat::number_of_executed_units|Done [0-9]+ runs)" "$log" | sed "s/^/$target: /" || true
    if [ "$status" -ne 0 ] ||
        grep -qE "ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY: " "$log"; then
        tail -n 60 "$log"
        echo "fuzz_$target: failed (exit $status); the log is $log"
        for artifact in "$findings"/crash-* "$findings"/leak-* "$findings"/timeout-* \
            "$findings"/oom-* "$findings"/slow-unit-*; do
            [ -f "$artifact" ] || continue
            echo "input kept in $artifact, base64:"
            base64 -w 0 "$artifact"
            echo
        done
        failed=1
    else
        echo "fuzz_$target: no findings in ${seconds}s"
    fi
done
exit "$failed"
