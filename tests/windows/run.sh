#!/usr/bin/env bash
# The Windows build under Wine: the platform, files and persist tests cross-built into
# build-windows/, then the zip unpacked as a player would and played on a private X display
# (build/tests/e2e/test_e2e_wine). Non-zero on any failure.
#   tests/windows/run.sh <zip>
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
zip=${1:?usage: tests/windows/run.sh <zip>}
out=$root/build-windows
linux=${MV_LINUX_BUILD:-$root/build}
prefix=$(scripts/windows-deps.sh 2>/dev/null | tail -n 1)
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64)

# A prefix of the tests' own, made once (the first start of Wine takes its time).
mkdir -p "$out/wine"
export WINEPREFIX=$out/wine/prefix WINEDEBUG=-all
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    # It finds no 32-bit half to set up and says so; the prefix is whole for 64-bit programs.
    DISPLAY= "$wine" wineboot -i >/dev/null 2>&1 || true
    "$(dirname "$wine")/wineserver" -w  # the registry is written when the server ends
    [ -f "$WINEPREFIX/system.reg" ] || { echo "windows: Wine could not make $WINEPREFIX" >&2; exit 1; }
fi
stop_wine() { "$(dirname "$wine")/wineserver" -k 2>/dev/null || true; }
trap stop_wine EXIT

failed=()
# The tests find the libraries' DLLs in the prefix they were built against.
export WINEPATH="Z:$prefix/bin" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
tmp=$out/wine/tmp
for test in tests/platform/test_box_text tests/platform/test_platform_system tests/files/test_files \
    tests/persist/test_persist; do
    rm -rf "$tmp" && mkdir -p "$tmp"
    # The archive packer is a data tool of Linux: its case of a device file is Linux's.
    filter=-ArchiveTest.PackerReadsSourcesAndListFiles
    if MV_TEST_TMP="Z:${tmp//\//\\}" DISPLAY= "$wine" "$out/$test.exe" --gtest_brief=1 --gtest_filter="$filter" \
        >"$out/wine/$(basename "$test").log" 2>&1; then
        echo "windows: $(basename "$test") passed under Wine ($(grep -o '[0-9]* tests\? from' "$out/wine/$(basename "$test").log" | head -n 1 | cut -d' ' -f1) tests)"
    else
        echo "windows: $(basename "$test") FAILED under Wine; its output:" >&2
        tail -n 40 "$out/wine/$(basename "$test").log" >&2
        failed+=("$test")
    fi
done

# Wine's desktop process keeps the display it first started with: the game starts a new one on its own.
stop_wine
"$(dirname "$wine")/wineserver" -w

# The zip as the player gets it, unpacked in a folder whose name is no ASCII (a player called Zoë).
unpacked=$out/wine/unpacked/Zoë
rm -rf "$out/wine/unpacked" && mkdir -p "$unpacked"
unzip -q "$zip" -d "$unpacked"
mkdir -p "$out/wine/shots"
cmake --build "$linux" --target test_e2e_wine >/dev/null
if ! MV_WINE_GAME=$unpacked/Mervane MV_WINE_PREFIX=$WINEPREFIX MV_WINE_SHOTS=$out/wine/shots \
    PATH=$(dirname "$wine"):$PATH "$linux/tests/e2e/test_e2e_wine"; then
    failed+=(test_e2e_wine)
fi
if [ ${#failed[@]} -gt 0 ]; then
    echo "windows: failed under Wine: ${failed[*]}" >&2
    exit 1
fi
echo "windows: every test passed under Wine; pictures in $out/wine/shots"
