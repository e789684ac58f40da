#!/usr/bin/env bash
# Builds everything and runs every test twice: in a normal build, and in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer. Tests run on a virtual display (Xvfb) in a
# network namespace that has loopback only, so nothing can leave this machine. Each phase says
# how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
root=$(pwd)

install_dependencies
build_options+=($(fast_linker_options))
# moc's outputs are kept across build folders too (cmake/cachedmoc.sh.in); entries unused for a
# month go.
moc_cache=${XDG_CACHE_HOME:-$HOME/.cache}/namecard/moc
find "$moc_cache" -type f -mtime +30 -delete 2>/dev/null || true
build_options+=(-DNAMECARD_MOC_CACHE="$moc_cache")
phase_done "set-up"

echo "== Formatting"
unformatted=$(git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run 2>&1 | grep 'warning:' || true)
if [ -n "$unformatted" ]; then
  echo "$unformatted" | cut -d: -f1 | sort -u
  echo "Files above are not formatted with .clang-format"
  exit 1
fi
phase_done "formatting"

jobs=$(nproc)
echo "== Normal build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "${build_options[@]}" >/dev/null
relocate_unity_batches build
cmake --build build -j "$jobs"
phase_done "normal build"

disable_sandbox_as_root
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-background-networking"
# intercept_tls_get_addr=0: the leak check at exit sometimes found a nonsense thread-local block
# (0x5f7, 32 GiB) in the main thread of a process that had hosted the web engine, and crashed
# reading it ("Tracer caught signal 11") after every test had passed. Without the interception
# a thread-local block is reached only through the arrays that point at it: that could add a
# report, never hide one, and the whole suite reports none.
# new_delete_type_mismatch=0: the web engine's own code frees some objects with the size of
# another type (in WebContentsAdapter's destructor), in the window tests and in the program they
# start alike; the sized delete check cannot be limited to a library.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0:new_delete_type_mismatch=0"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# -noreset: the server must not restart (and refuse connections) between two tests.
run_suite() {
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --test-dir "$1" --output-on-failure -j 3
}
export -f run_suite

# The sanitizer build is made with clang: it compiles instrumented code in about half of GCC's
# time, builds the fuzz target alongside, and a second compiler finds what the first lets pass.
# It is made beside the normal build's suite, which mostly waits (on pages, helper processes and
# the display), at a lower priority than the tests; its output is shown only if it fails.
echo "== Sanitizer build (beside the normal build's tests)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNAMECARD_SANITIZE=ON \
  -DCMAKE_CXX_COMPILER=clang++-14 -DNAMECARD_BUILD_BENCHMARKS=OFF "${build_options[@]}" >/dev/null
relocate_unity_batches build-asan
mkdir -p build-fuzz
# ninja itself, not through cmake --build: stopped, it stops what it started.
nice -n 5 ninja -C build-asan -j "$jobs" >build-fuzz/asan-build.log 2>&1 &
asan_build=$!
# A run that fails on the way does not leave it building.
trap 'kill "$asan_build" 2>/dev/null || true' EXIT

echo "== Tests (normal build)"
run_isolated bash -c 'run_suite build'
slowest_tests build
phase_done "normal build's tests, the sanitizer build beside them"

wait "$asan_build" || { cat build-fuzz/asan-build.log; echo "The sanitizer build failed"; exit 1; }
phase_done "rest of the sanitizer build"

# The fuzz targets under libFuzzer for a minute in all, one after the other, beside the sanitizer
# build's suite; any finding fails the run.
scripts/fuzz.sh 60 build-asan/tests/fuzz >build-fuzz/run.log 2>&1 &
fuzzing=$!
trap 'kill "$fuzzing" 2>/dev/null || true' EXIT

echo "== Tests (sanitizer build, the fuzzing beside them)"
run_isolated bash -c 'run_suite build-asan'
slowest_tests build-asan
phase_done "sanitizer build's tests"

echo "== Fuzzing the decoders (60 s, begun beside those tests)"
wait "$fuzzing" || { cat build-fuzz/run.log; echo "Fuzzing failed"; exit 1; }
grep ' runs, ' build-fuzz/run.log
phase_done "fuzzing, after those tests"

# The normal build installed as a user gets it, its menu entry, metadata and Debian package.
echo "== Installed program and package"
run_isolated scripts/check-install.sh build
phase_done "install check"
echo "== All passed in $SECONDS s"
