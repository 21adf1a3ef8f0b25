#!/usr/bin/env bash
# Checks the sources' layout, builds the game and runs every test headless, builds the game and
# its Debian package in Release and checks the package, runs the tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target for a short while.
# Non-zero on any failure.
#
#   MV_STAGES="asan fuzz" ./test.sh    only these stages, in the order of STAGES below
#   MV_FUZZ_SECONDS=60 ./test.sh       how long each fuzz target runs (15 s)
#
# The trees are test.sh's own (build-test/, build-release/, build-asan/, build-fuzz/): run.sh's
# build/ is never touched. Each tree builds only what its stage runs.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
# nproc counts only the cores this process may use (taskset).
cores=$(nproc)

# Every build treats warnings as errors.
configure() {
  local tree=$1
  shift
  cmake -S . -B "$tree" -G Ninja -DMV_WERROR=ON "$@"
}

# The end-to-end cases spend much of their time waiting for the game's picture to settle,
# so twice as many run as there are cores; the longest start first.
run_tests() {
  ctest --test-dir "$1" --output-on-failure -j "$((cores * 2))"
}

stage_layout() {
  scripts/check-format.sh
}

# Every target of the tree is built here once, the benchmarks and tools too, so each compiles.
stage_tests() {
  configure build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build-test
  run_tests build-test
}

# What run.sh and the package build: the optimiser of a Release build finds warnings the
# others do not. The package is checked as players get it.
stage_release() {
  configure build-release -DCMAKE_BUILD_TYPE=Release
  tests/package/check.sh build-release
}

stage_asan() {
  # -O1, as the sanitizers' makers advise, keeps every check they insert and compiles in half
  # the time of -O2; the reports need only the line tables (-g1), not the variables.
  configure build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMV_SANITIZE=ON -DMV_BENCH=OFF \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
  cmake --build build-asan --target mv_tests
  run_tests build-asan
}

# The Windows zip from libraries cross-built from Debian's sources (cached outside the tree),
# and its tests under Wine.
stage_windows() {
  local zip
  # The data and the Wine test's driver come from the tests stage's tree, not from run.sh's build/.
  export MV_LINUX_BUILD=$root/build-test
  zip=$(scripts/windows-build.sh | tail -n 1)
  tests/windows/run.sh "$zip"
}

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

stage_fuzz() {
  if ! compgen -G "fuzz/*/CMakeLists.txt" >/dev/null; then
    echo "no fuzz targets yet"
    return 0
  fi
  # A crash report needs only the line tables.
  CC=clang CXX=clang++ configure build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMV_FUZZ=ON -DMV_SANITIZE=ON \
    -DMV_BENCH=OFF -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG"
  local targets failed=() pids=() names=()
  mapfile -t targets < <(ninja -C build-fuzz -t targets all | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\): phony$/\1/p' | sort -u)
  if [ ${#targets[@]} -eq 0 ]; then
    echo "no fuzz targets yet"
    return 0
  fi
  cmake --build build-fuzz --target "${targets[@]}"
  mkdir -p build-fuzz/artifacts build-fuzz/logs
  # Each runs for a set time, so at least four at a time, more where there are more cores.
  local parallel=$((cores > 4 ? cores : 4))
  for target in "${targets[@]}"; do
    run_fuzz "$target" &
    pids+=($!)
    names+=("$target")
    if [ ${#pids[@]} -ge $parallel ]; then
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
    return 1
  fi
}

# A new stage is a stage_<name> function and its line here.
STAGES=(
  "layout  the C++ sources' layout (scripts/check-format.sh)"
  "tests   build and test (RelWithDebInfo, build-test/)"
  "release the game and the Debian package in Release (build-release/): lintian, validators, unprivileged players"
  "windows the Windows zip, cross-built (build-windows/), and its tests under Wine"
  "asan    build and test under AddressSanitizer + UBSan (build-asan/)"
  "fuzz    fuzz targets, ${MV_FUZZ_SECONDS:-15} s each (build-fuzz/)"
)

wanted=" ${MV_STAGES:-} "
for name in ${MV_STAGES:-}; do
  declare -F "stage_$name" >/dev/null || { echo "test.sh: no stage \"$name\"" >&2; exit 2; }
done

scripts/setup.sh

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# For the sanitizer and fuzz stages. Leaks inside the GL driver, SDL and the X libraries are
# theirs; ours are reported.
export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
times=()
for line in "${STAGES[@]}"; do
  name=${line%% *}
  [ "$wanted" = "  " ] || [[ $wanted == *" $name "* ]] || continue
  echo "== $line"
  start=$SECONDS
  "stage_$name"
  times+=("$(printf '%-8s %4d s' "$name" $((SECONDS - start)))")
done
printf '%s\n' "${times[@]}"
echo "== all tests passed"
