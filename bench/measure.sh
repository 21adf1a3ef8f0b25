#!/usr/bin/env bash
# Prints the game's whole-process figures as a table, the work tree beside a
# baseline commit built from the same clone, from one run on one machine: CPU
# in front for three still scenes (the sound server's beside it), a scene whose
# pointer moves pieces, memory against a bare OpenGL window's, the close after a
# burst of input, the first picture against the bare window's, where the start-up
# time goes, and from click to sound through a PulseAudio of its own at the
# server's default latency (six clicks, the first after ten seconds still); where
# sgt-puzzles is installed, its Sixteen beside them.
# Usage: bench/measure.sh [--baseline COMMIT|none] [--build DIR] [--rounds N] [--pairs N] [--seconds S]
#                         [--screen WxH] [--full-screen]
#   --baseline  the commit to compare with (d3f1803, the last one before the still-picture work)
#   --build     a build folder of the work tree to use (default: a fresh one in the temporary folder)
# Everything else happens in a temporary folder of its own, so two runs at once do not clash.
# Timings follow the machine's load: compare figures taken in the same run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
baseline=d3f1803
build=""
measure_args=()
while [ $# -gt 0 ]; do
    case "$1" in
        --baseline) baseline="$2"; shift 2 ;;
        --build) build="$(cd "$2" 2>/dev/null && pwd || echo "$2")"; shift 2 ;;
        --rounds|--pairs|--seconds|--screen) measure_args+=("$1" "$2"); shift 2 ;;
        --full-screen) measure_args+=("$1"); shift ;;
        *) echo "usage: bench/measure.sh [--baseline COMMIT|none] [--build DIR] [--rounds N] [--pairs N] [--seconds S] [--screen WxH] [--full-screen]" >&2; exit 2 ;;
    esac
done
work="$(mktemp -d "${TMPDIR:-/tmp}/mervane-measure.XXXXXX")"
trap 'rm -rf "$work"' EXIT
targets=(mervane_measured game_data)
configure() {  # source folder, build folder
    cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMV_BENCH=ON >"$work/cmake.log" 2>&1 ||
        { cat "$work/cmake.log" >&2; exit 1; }
}
[ -n "$build" ] || build="$work/build"
[ -f "$build/build.ninja" ] || [ -f "$build/Makefile" ] || configure "$root" "$build"
cmake --build "$build" --target "${targets[@]}" mv_measure mv_bare_window -- -j4 >"$work/build.log" 2>&1 ||
    { tail -30 "$work/build.log" >&2; exit 1; }
programs=()
if [ "$baseline" != none ]; then
    label="$(git -C "$root" rev-parse --short "$baseline")"
    mkdir -p "$work/baseline-src"
    git -C "$root" archive "$baseline" | tar -x -C "$work/baseline-src"
    configure "$work/baseline-src" "$work/baseline-build"
    cmake --build "$work/baseline-build" --target "${targets[@]}" -- -j4 >"$work/build.log" 2>&1 ||
        { tail -30 "$work/build.log" >&2; exit 1; }
    programs+=("$label (baseline)=$work/baseline-build/bench/session/mervane_measured:$work/baseline-build/game")
fi
programs+=("work tree=$build/bench/session/mervane_measured:$build/game")
other=()
for sixteen in /usr/games/sgt-sixteen /usr/games/sixteen; do
    if [ -x "$sixteen" ]; then other=(--other "$sixteen"); break; fi
done
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) before the runs"
[ ${#other[@]} -gt 0 ] || echo "sgt-puzzles is not installed: no Sixteen beside ours (apt-get install sgt-puzzles)"
mkdir -p "$work/runs"
"$build/bench/session/mv_measure" --work "$work/runs" "${measure_args[@]}" "${other[@]}" \
    "$build/bench/session/mv_bare_window" "${programs[@]}"
