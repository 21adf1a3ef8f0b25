#!/usr/bin/env bash
# Checks that the C++ sources are laid out as clang-format leaves them (the nearest .clang-format
# to each file). Names every file that differs and exits 1; exits 0 when none does, 2 when
# clang-format is missing. With file arguments, checks only those.
#   scripts/check-format.sh [FILE]...
# CLANG_FORMAT picks the program; the layout is that of version 14, Debian's clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."

format=${CLANG_FORMAT:-}
if [ -z "$format" ]; then
  for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" >/dev/null; then format=$candidate; break; fi
  done
fi
if [ -z "$format" ] || ! command -v "$format" >/dev/null; then
  echo "check-format: clang-format not found (Debian package clang-format)" >&2
  exit 2
fi
case "$("$format" --version)" in
  *" version 14."*) ;;
  *) echo "check-format: $("$format" --version) may lay out code differently from version 14" >&2 ;;
esac

# Nothing generated is tracked (the build writes its sources into build/), so every tracked
# .cpp and .h is checked.
if [ $# -gt 0 ]; then
  files=$(printf '%s\n' "$@")
else
  files=$(git ls-files -- '*.cpp' '*.h')
fi

differ=$(printf '%s\n' "$files" | xargs -d '\n' -r -n 8 -P "$(nproc)" sh -c '
  format=$1; shift
  for f in "$@"; do
    "$format" --style=file "$f" | cmp -s - "$f" || printf "%s\n" "$f"
  done' check "$format" | sort)

if [ -n "$differ" ]; then
  echo "check-format: $(printf '%s\n' "$differ" | wc -l) file(s) not laid out as .clang-format says:" >&2
  printf '%s\n' "$differ" | sed 's/^/  /' >&2
  echo "check-format: '$format -i FILE...' lays them out" >&2
  exit 1
fi
echo "check-format: every C++ source is laid out as .clang-format says"
