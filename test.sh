#!/usr/bin/env bash
# Builds everything and runs every test: the unit, window and integration tests (against a real
# IRC servers on 127.0.0.1), the same tests again under AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer, and every fuzz target in fuzz/ for a bounded time.
set -euo pipefail
cd "$(dirname "$0")"
source setup/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
# A compiler cache, where the machine has one, makes a rebuild of unchanged files nearly free.
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

echo "== build and test"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"

echo "== build the Debian package and check it with lintian"
(cd build/test && cpack -G DEB >/dev/null && ls parlom4t_*.deb)
# Any error or warning fails the run; lintian's notes on running as root go to standard error.
lintian --fail-on error,warning --no-tag-display-limit build/test/parlom4t_*.deb

echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPARLO_SANITIZE=ON -DPARLO_BENCH=OFF \
    "${launcher[@]}" >/dev/null
cmake --build build/sanitize -j "$jobs"
# The leak checker runs on every test program; those that start Qt's GUI skip the caches the
# toolkit keeps until exit (tests/lsan-gui.supp, set per program in tests/CMakeLists.txt).
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

echo "== fuzz the receive buffer, the line splitter and the dispatcher"
bash tests/run_fuzz.sh "${PARLO_FUZZ_SECONDS:-60}"
echo "== all tests passed"
