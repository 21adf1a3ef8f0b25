#!/usr/bin/env bash
# bench/measure.sh's figures on other screens, the game full screen on each: where the picture is
# drawn at the size it is shown at, a moving frame costs more. By default 1920x1080 and 3840x2160
# (present scales 1.8 and 3.6), and 800x600, 1600x1200, 2400x1800 (scales 1, 2 and 3) for start-up
# and memory beside the 800 x 600 of their goals. With a second build folder its program runs first
# on each screen ("before"), over this build's game data, then this one's ("after").
# Usage: bench/measure-sizes.sh [build folder] [runs] [before build folder] [WxH ...]
# Timings follow the machine's load: compare figures taken back to back.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
runs="${2:-3}"
before="${3:-}"
shift $(( $# < 3 ? $# : 3 ))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1920x1080 3840x2160 800x600 1600x1200 2400x1800)
[ -f "$build/build.ninja" ] || [ -f "$build/Makefile" ] || cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target mervane_measured mv_measure mv_bare_window game_data -- -j4 >/dev/null
session="$build/bench/session"
for size in "${sizes[@]}"; do
  if [ -n "$before" ]; then
    echo "== $size, before ($before)"
    "$session/mv_measure" "$before/bench/session/mervane_measured" "$session/mv_bare_window" "$runs" "$size" |
      grep -v "^  \|^start-up, where\|by thread" || true
  fi
  echo "== $size${before:+, after}"
  "$session/mv_measure" "$session/mervane_measured" "$session/mv_bare_window" "$runs" "$size" |
    grep -v "^  \|^start-up, where\|by thread" || true
done
