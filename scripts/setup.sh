#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, when missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libpng-dev zlib1g-dev
  libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  libfreetype-dev fonts-dejavu-core libcairo2-dev
  xvfb xdotool x11-utils openbox
  pulseaudio pulseaudio-utils sway xwayland grim wtype libwayland-dev libwayland-bin
  libx11-dev desktop-file-utils valgrind
  dpkg-dev file lintian appstream
)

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
