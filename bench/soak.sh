#!/usr/bin/env bash
# A soak of the game full screen on a private Xvfb, from a first run (fresh files, every art
# archive): it visits every screen a player can reach (welcome, start screen, credits, every
# help page, options, both high-score tables, a Strategy game with drags, Cancel move and its
# dialogs to the game over and the name entry, a Timetrial game with drags, pause and a focus
# loss, windowed by Ctrl+F and full screen again by Options), then plays at random at a human
# pace for the rest of the time. It prints the game's resident memory on the first still
# Strategy board, the highest, on a still Strategy board once every screen has been visited and
# at the end, per phase, and whether it holds.
# Usage: bench/soak.sh [build folder] [minutes] [WxH] [screenshots folder]
#   defaults: build, 3 minutes, 1920x1080; with a folder, a screenshot of each screen recognised
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
minutes="${2:-3}"
size="${3:-1920x1080}"
shots=()
[ -z "${4:-}" ] || { mkdir -p "$4"; shots=(--shots "$(cd "$4" && pwd)"); }
[ -f "$build/build.ninja" ] || [ -f "$build/Makefile" ] || cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target mervane_measured mv_soak game_data -- -j4 >/dev/null
work="$(mktemp -d "${TMPDIR:-/tmp}/mervane-soak.XXXXXX")"
trap 'rm -rf "$work"' EXIT
session="$build/bench/session"
"$session/mv_soak" --work "$work" --minutes "$minutes" --screen "$size" "${shots[@]}" \
  "$session/mervane_measured:$build/game"
