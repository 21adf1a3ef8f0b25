#!/usr/bin/env bash
# Builds the game (Release) and starts it from its own folder, build/game/.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
exec build/game/mervane
