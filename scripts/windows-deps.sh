#!/usr/bin/env bash
# Brings the libraries the Windows build needs (SDL2, SDL2_mixer with WAV only, libpng,
# libepoxy, GoogleTest) as Debian source packages and cross-builds them with mingw-w64 into
# a cache outside the work tree, one prefix per set of versions: a second run with the same
# versions builds nothing. zlib is Debian's own mingw-w64 build (libz-mingw-w64-dev).
# The source indexes come from this machine's own Debian sources, read through a private
# apt configuration in the cache; the machine's apt configuration is left as it is.
#
# Prints the prefix on standard output (its last line); everything else goes to standard error.
#   --refresh   fetches the source indexes again (new versions mean a new prefix)
set -euo pipefail

cache=${MV_WINDOWS_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/mervane/windows-deps}
host=x86_64-w64-mingw32
jobs=${MV_WINDOWS_DEPS_JOBS:-6}
# Raised when a recipe below changes, so a prefix built by another recipe is not taken.
recipe=1
toolchain=$(cd "$(dirname "$0")/.." && pwd)/cmake/mingw-w64-x86_64.cmake
sources=(libsdl2 libsdl2-mixer libpng1.6 libepoxy googletest)

say() { echo "windows-deps: $*" >&2; }

apt_dir=$cache/apt
apt_conf=$apt_dir/apt.conf
private_apt() { APT_CONFIG=$apt_conf "$@"; }

make_private_apt() {
    mkdir -p "$apt_dir"/sources.list.d "$apt_dir"/preferences.d "$apt_dir"/state/lists/partial \
        "$apt_dir"/cache/archives/partial
    local system=/etc/apt/sources.list.d/debian.sources
    [ -r "$system" ] || { say "no $system to read the Debian sources from"; exit 1; }
    # The machine's own mirrors, suites and keys, for source packages.
    sed -E 's/^Types:.*/Types: deb-src/' "$system" >"$apt_dir/sources.list.d/debian.sources"
    cat >"$apt_conf" <<EOF
Dir::Etc::SourceList "/dev/null";
Dir::Etc::SourceParts "$apt_dir/sources.list.d";
Dir::Etc::Preferences "/dev/null";
Dir::Etc::PreferencesParts "$apt_dir/preferences.d";
Dir::State "$apt_dir/state";
Dir::Cache "$apt_dir/cache";
APT::Sandbox::User "root";
EOF
    say "fetching the source indexes"
    private_apt apt-get update -qq >&2
    touch "$apt_dir/.indexed"
}

[ -f "$apt_dir/.indexed" ] && [ "${1:-}" != "--refresh" ] || make_private_apt

# The version apt would fetch of each source package: "name_version" from its .dsc.
mapfile -t dscs < <(private_apt apt-get source --print-uris -qq "${sources[@]}" | awk '$2 ~ /\.dsc$/ {print $2}')
[ ${#dscs[@]} -eq ${#sources[@]} ] || { say "not every source package is in the index: ${dscs[*]}"; exit 1; }
compiler=$($host-g++-posix -dumpfullversion)
zlib=$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)
key=$(printf '%s\n' "recipe $recipe" "mingw-w64 g++ $compiler" "zlib $zlib" "${dscs[@]}" | sha256sum | cut -c1-16)
prefix=$cache/prefix-$key
if [ -f "$prefix/.complete" ]; then
    say "cached in $prefix"
    echo "$prefix"
    exit 0
fi

work=$cache/work-$key
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
cd "$work"
say "fetching ${dscs[*]%.dsc}"
# Every file is checked against the hash of the signed index before it is used.
private_apt apt-get source --print-uris -qq "${sources[@]}" | tr -d "'" >"$work/files"
while read -r uri name _ hash; do
    /usr/lib/apt/apt-helper -c "$apt_conf" download-file "$uri" "$work/$name" "$hash" >&2 ||
        say "$name could not be fetched"
done <"$work/files"
# Unpacked with Debian's patches applied. This mirror lacks a few packaging tarballs
# (libepoxy's): then the upstream tarball alone, checked as above, is built.
for dsc in "${dscs[@]}"; do
    if ! dpkg-source -x "$dsc" >&2; then
        orig=$(compgen -G "${dsc%%_*}_*.orig.tar.*" | head -n 1 || true)
        [ -n "$orig" ] || { say "no sources of ${dsc%.dsc}"; exit 1; }
        say "${dsc%.dsc}: without its Debian packaging, from $orig"
        tar -xf "$orig"
    fi
done

# "libsdl2-2.26.5+dfsg", not "libsdl2-mixer-2.6.2+dfsg".
src() { find "$work" -mindepth 1 -maxdepth 1 -type d -name "$1-[0-9]*" | head -n 1; }

cmake_build() {
    local dir=$1
    shift
    cmake -S "$dir" -B "$dir/build-windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DMV_WINDOWS_DEPS="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_PREFIX_PATH="$prefix" "$@" >&2
    cmake --build "$dir/build-windows" -j "$jobs" >&2
    cmake --install "$dir/build-windows" >&2
}

say "SDL2"
sdl=$(src libsdl2)
(cd "$sdl" && ./configure -q --host=$host --prefix="$prefix" --disable-static --enable-shared \
    CC=$host-gcc-posix CXX=$host-g++-posix >&2 && make -s -j "$jobs" >&2 && make -s install >&2)

say "SDL2_mixer (WAV only)"
cmake_build "$(src libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF \
    -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
    -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_DEPS_SHARED=OFF -DBUILD_SHARED_LIBS=ON

say "libpng"
cmake_build "$(src libpng1.6)" -DPNG_SHARED=ON -DPNG_STATIC=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF

say "libepoxy"
epoxy=$(src libepoxy)
cat >"$work/meson-cross.txt" <<EOF
[binaries]
c = '$host-gcc-posix'
ar = '$host-ar'
strip = '$host-strip'
windres = '$host-windres'

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
EOF
meson setup "$epoxy/build-windows" "$epoxy" --cross-file "$work/meson-cross.txt" --prefix="$prefix" \
    --libdir=lib --buildtype=release -Ddocs=false -Dtests=false -Dglx=no -Degl=no -Dx11=false >&2
ninja -C "$epoxy/build-windows" -j "$jobs" >&2
ninja -C "$epoxy/build-windows" install >&2

say "GoogleTest"
cmake_build "$(src googletest)" -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON

# The mingw-w64 runtime the programs link against, beside the libraries for the zip and Wine.
runtime=$(dirname "$($host-g++-posix -print-file-name=libstdc++-6.dll)")
cp "$runtime"/libstdc++-6.dll "$runtime"/libgcc_s_seh-1.dll "$prefix/bin/"
cp /usr/$host/lib/libwinpthread-1.dll /usr/$host/lib/zlib1.dll "$prefix/bin/"

printf '%s\n' "${dscs[@]%.dsc}" >"$prefix/.complete"
cd "$cache"
rm -rf "$work"
say "built into $prefix"
echo "$prefix"
