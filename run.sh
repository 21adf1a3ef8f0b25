#!/usr/bin/env bash
# Builds the game and its data (Release, in build/) and starts it from its own folder,
# build/game/. The build's output shows only when the build fails.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh game
log=$(mktemp)
if ! {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DMV_TESTS=OFF -DMV_BENCH=OFF &&
    cmake --build build --target mervane game_data
} >"$log" 2>&1; then
  cat "$log" >&2
  rm -f "$log"
  echo "run.sh: the build failed (output above)" >&2
  exit 1
fi
rm -f "$log"
exec build/game/mervane
