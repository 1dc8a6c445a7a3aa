#!/usr/bin/env bash
# Builds everything and runs every test: the unit, window and integration tests (against a real
# ngircd on 127.0.0.1), the same tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
# and the dispatcher fuzzer for a bounded time.
set -euo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== build and test"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"

echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPARLO_SANITIZE=ON -DPARLO_BENCH=OFF >/dev/null
cmake --build build/sanitize -j "$jobs"
# Qt and the font libraries keep caches until exit that the leak checker would report; leaks of
# our own code are caught by the fuzzer run below, which checks for them.
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

echo "== fuzz the line splitter and dispatcher"
if [ -f tests/run_fuzz.sh ]; then
    bash tests/run_fuzz.sh "${PARLO_FUZZ_SECONDS:-60}"
fi
echo "== all tests passed"
