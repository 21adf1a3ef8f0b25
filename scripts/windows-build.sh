#!/usr/bin/env bash
# Makes the Windows zip: the libraries cross-built from Debian's sources (scripts/windows-deps.sh),
# the game data from the Linux build, the program and its tests cross-built with mingw-w64 into
# build-windows/, then build-windows/Mervane-<version>-windows-x64.zip holding a folder Mervane/
# with mervane.exe, the DLLs it loads and the game data. Prints the zip's path last.
#   MV_LINUX_BUILD   the Linux build tree the data comes from (build/, made when missing)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
host=x86_64-w64-mingw32

prefix=$(scripts/windows-deps.sh | tail -n 1)

# The data archives and the icon are made by the data tools, which run on Linux.
linux=${MV_LINUX_BUILD:-$root/build}
[ -f "$linux/CMakeCache.txt" ] || cmake -S . -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMV_WERROR=ON >&2
cmake --build "$linux" --target game_data >&2

out=$root/build-windows
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMV_WERROR=ON \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DMV_WINDOWS_DEPS="$prefix" \
    -DMV_DATA_DIR="$linux/game" >&2
cmake --build "$out" >&2

version=$(sed -n 's/^project(Mervane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
folder=$out/zip/Mervane
rm -rf "$out/zip"
mkdir -p "$folder"
cp "$out/game/mervane.exe" "$folder/"
# Every art set's archive, as files/FS_ArtSets.h lists them.
sed -n 's/^ *{[0-9]*, "\([^"]*\)"},.*/\1/p' files/FS_ArtSets.h | while read -r archive; do
    cp "$linux/game/$archive" "$folder/"
done
cp "$linux/game/Mervane.ico" "$folder/"
# The loose panel files, which Ctrl + R reads again.
cp -r "$linux/game/Data" "$folder/"

# Every DLL the program loads, and theirs, that is not the system's own: from the prefix.
imports() { $host-objdump -p "$1" | sed -n 's/^\s*DLL Name: \(.*\)$/\1/p'; }
pending=("$folder/mervane.exe")
while [ ${#pending[@]} -gt 0 ]; do
    file=${pending[0]}
    pending=("${pending[@]:1}")
    for dll in $(imports "$file"); do
        [ -f "$folder/$dll" ] && continue
        [ -f "$prefix/bin/$dll" ] || continue  # KERNEL32.dll and the other system DLLs
        cp "$prefix/bin/$dll" "$folder/"
        pending+=("$folder/$dll")
    done
done
$host-strip "$folder"/*.exe "$folder"/*.dll

zip=$out/Mervane-$version-windows-x64.zip
rm -f "$zip"
(cd "$out/zip" && zip -q -r -X "$zip" Mervane)
echo "windows-build: $(cd "$folder" && ls | tr '\n' ' ')($(du -sh "$zip" | cut -f1) zipped)" >&2
echo "$zip"
