#!/usr/bin/env bash
# Builds the game and runs every test headless, then again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then each fuzz target for a short while. Non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

scripts/setup.sh

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

echo "== layout of the C++ sources (scripts/check-format.sh)"
scripts/check-format.sh

# Every build treats warnings as errors.
echo "== build and test (RelWithDebInfo, build/)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMV_WERROR=ON
cmake --build build
ctest --test-dir build --output-on-failure -j8

# ---- Windows (scripts/windows-build.sh, tests/windows/run.sh) --------------------------------
echo "== Windows: libraries from Debian's sources (cached), cross build, zip, tests under Wine (build-windows/)"
windows_zip=$(scripts/windows-build.sh | tail -n 1)
tests/windows/run.sh "$windows_zip"
# ---- end of Windows -------------------------------------------------------------------------

echo "== Debian package: build, lintian, validators, the unpacked program played by unprivileged players"
tests/package/check.sh build

# The optimiser of a Release build (what run.sh makes) finds warnings the others do not.
echo "== build Release (build-release/)"
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMV_WERROR=ON
cmake --build build-release

# Leaks inside the GL driver, SDL and the X libraries are theirs; ours are reported.
export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

echo "== build and test under AddressSanitizer + UBSan (build-asan/)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMV_SANITIZE=ON -DMV_BENCH=OFF -DMV_WERROR=ON
cmake --build build-asan
ctest --test-dir build-asan --output-on-failure -j8

if ! compgen -G "fuzz/*/CMakeLists.txt" >/dev/null; then
  echo "== all tests passed"
  exit 0
fi

echo "== fuzz targets, ${MV_FUZZ_SECONDS:-15} s each (build-fuzz/)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMV_FUZZ=ON -DMV_SANITIZE=ON -DMV_BENCH=OFF -DMV_WERROR=ON
mapfile -t targets < <(ninja -C build-fuzz -t targets all | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\): phony$/\1/p' | sort -u)
if [ ${#targets[@]} -eq 0 ]; then
  echo "== all tests passed (no fuzz targets yet)"
  exit 0
fi
cmake --build build-fuzz --target "${targets[@]}"

mkdir -p build-fuzz/artifacts build-fuzz/logs
run_fuzz() {
  local target=$1 exe dir corpus seeds
  exe=$(find build-fuzz/fuzz -type f -name "$target" -perm -u+x | head -n 1)
  dir=fuzz/$(basename "$(dirname "$exe")")
  # Absolute paths: a target may change its working folder.
  corpus=$root/build-fuzz/corpus/$target
  mkdir -p "$corpus"
  # A target's own seeds are "<name>-corpus", otherwise the folder's "corpus".
  seeds=$dir/${target#fuzz_}-corpus
  [ -d "$seeds" ] || seeds=$dir/corpus
  [ -d "$seeds" ] && cp -rn "$seeds"/. "$corpus"/ 2>/dev/null || true
  "$exe" -max_total_time="${MV_FUZZ_SECONDS:-15}" -print_final_stats=1 \
    -artifact_prefix="$root/build-fuzz/artifacts/$target-" "$corpus" >"build-fuzz/logs/$target.log" 2>&1
}

failed=()
pids=()
names=()
for target in "${targets[@]}"; do
  run_fuzz "$target" &
  pids+=($!)
  names+=("$target")
  # Four at a time: the machine has other work.
  if [ ${#pids[@]} -ge 4 ]; then
    wait "${pids[0]}" || failed+=("${names[0]}")
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
  fi
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || failed+=("${names[$i]}")
done
for target in "${targets[@]}"; do
  echo "$target: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/logs/$target.log" | grep -o '[0-9]*$' || echo '?') runs"
done
if [ ${#failed[@]} -gt 0 ]; then
  for target in "${failed[@]}"; do
    echo "== fuzz target $target failed; its log:" >&2
    tail -n 60 "build-fuzz/logs/$target.log" >&2
  done
  exit 1
fi
echo "== all tests passed"
