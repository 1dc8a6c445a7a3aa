#!/usr/bin/env bash
# Builds the robot (and the knowledge-base authors' tools beside it) and starts it in the working
# folder run/, which holds the default knowledge base (copied from data/ the first time; an
# operator's edits there are kept).
set -euo pipefail
cd "$(dirname "$0")"
source setup/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}"

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DPARLO_TESTS=OFF -DPARLO_BENCH=OFF >/dev/null
cmake --build build/release --target parlom4t parlom4t-kbcheck parlom4t-chat

mkdir -p run
for file in KeyWords.PM2 Answers.PM2 Reactions.PM2 Substitutions.PM2 Examples.PM2; do
    [ -e "run/$file" ] || cp "data/$file" "run/$file"
done
cd run
exec ../build/release/parlom4t
