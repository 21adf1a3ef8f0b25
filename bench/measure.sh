#!/usr/bin/env bash
# Prints the game's whole-process figures (start-up, shut-down, frame rate, CPU
# per frame, draw calls, CPU in the background and minimised, peak memory),
# each the median of several runs of the real game under Xvfb.
# Usage: bench/measure.sh [build folder] [runs]   (defaults: build, 5)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
runs="${2:-5}"
[ -f "$build/build.ninja" ] || [ -f "$build/Makefile" ] || cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target mervane_measured mv_measure game_data -- -j4 >/dev/null
exec "$build/bench/session/mv_measure" "$build/bench/session/mervane_measured" "$runs"
