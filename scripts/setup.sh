#!/usr/bin/env bash
# Installs the Debian packages that are missing: `setup.sh game` those that building and
# running the game need (run.sh), `setup.sh` or `setup.sh test` those and the ones the
# tests need as well (test.sh).
set -euo pipefail

game_packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libpng-dev zlib1g-dev libx11-dev
  libfreetype-dev fonts-dejavu-core libcairo2-dev
)
test_packages=(
  libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  xvfb xdotool x11-utils openbox
  pulseaudio pulseaudio-utils sway xwayland grim wtype libwayland-dev libwayland-bin
  desktop-file-utils valgrind
  dpkg-dev file lintian appstream
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev meson wine64 zip unzip
)

case "${1:-test}" in
  game) packages=("${game_packages[@]}") ;;
  test) packages=("${game_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: scripts/setup.sh [game|test]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "setup: missing packages (${missing[*]}) and no sudo to install them; install them as root" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if ! "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; then
  "${sudo[@]}" apt-get update || true
  "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}" || {
    echo "setup: could not install ${missing[*]}" >&2
    exit 1
  }
fi
