#!/usr/bin/env bash
# Prints the game's whole-process figures, each the median of several runs of
# the real game under a private Xvfb: start-up and where its time goes,
# shut-down, frame rate, CPU per frame, draw calls, CPU in the background and
# minimised (whole process and by thread), peak memory, and the first picture
# of a bare OpenGL window started the same way, as a yardstick.
# Usage: bench/measure.sh [build folder] [runs]   (defaults: build, 5)
# Timings follow the machine's load: compare figures taken back to back.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
runs="${2:-5}"
[ -f "$build/build.ninja" ] || [ -f "$build/Makefile" ] || cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target mervane_measured mv_measure mv_bare_window game_data -- -j4 >/dev/null
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) before the runs"
session="$build/bench/session"
exec "$session/mv_measure" "$session/mervane_measured" "$session/mv_bare_window" "$runs"
