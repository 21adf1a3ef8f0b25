#!/usr/bin/env bash
# bench/measure.sh's figures on other screens, the game full screen on each: where the picture is
# drawn at the size it is shown at, a moving frame costs more. By default 1920x1080, 2560x1440 and
# 3840x2160 (present scales 1.8, 2.4 and 3.6), and 800x600, 1600x1200, 2400x1800 (scales 1, 2 and 3) for start-up
# and memory beside the 800 x 600 of their goals. With earlier build folders their programs run
# beside this one's on each screen ("before", or each with its label), over their own game data.
# Usage: bench/measure-sizes.sh [build folder] [runs] [before build folder[,label=folder...]] [WxH ...]
# Timings follow the machine's load: compare figures from one run of a screen.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-3}"
before="${3:-}"
shift $(( $# < 3 ? $# : 3 ))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1920x1080 2560x1440 3840x2160 800x600 1600x1200 2400x1800)
[ -f "$build/build.ninja" ] || [ -f "$build/Makefile" ] || cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target mervane_measured mv_measure mv_bare_window game_data -- -j4 >/dev/null
work="$(mktemp -d "${TMPDIR:-/tmp}/mervane-sizes.XXXXXX")"
trap 'rm -rf "$work"' EXIT
session="$build/bench/session"
programs=()
# Each earlier build as "folder" (labelled before) or "label=folder", several separated by commas.
IFS=, read -r -a earlier <<<"$before"
for item in "${earlier[@]}"; do
  label=before
  [[ "$item" != *=* ]] || { label="${item%%=*}"; item="${item#*=}"; }
  dir="$(cd "$item" && pwd)"
  programs+=("$label=$dir/bench/session/mervane_measured:$dir/game")
done
programs+=("after=$session/mervane_measured:$build/game")
for size in "${sizes[@]}"; do
  echo "== $size"
  mkdir -p "$work/$size"
  "$session/mv_measure" --work "$work/$size" --rounds "$runs" --pairs "$runs" --screen "$size" --full-screen \
    "$session/mv_bare_window" "${programs[@]}" | grep -v "^  \|^start-up, where" || true
done
