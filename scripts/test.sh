#!/usr/bin/env bash
# Builds everything and runs every test twice: in a normal build, and in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer. Tests run on a virtual display (Xvfb) in a
# network namespace that has loopback only, so nothing can leave this machine.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

scripts/install-deps.sh

echo "== Formatting"
unformatted=$(git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run 2>&1 | grep -c 'warning:' || true)
if [ "$unformatted" != "0" ]; then
  git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run 2>&1 | grep 'warning:' | cut -d: -f1 | sort -u
  echo "Files above are not formatted with .clang-format"
  exit 1
fi

jobs=$(nproc)
echo "== Normal build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs"

echo "== Sanitizer build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNAMECARD_SANITIZE=ON \
  -DNAMECARD_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-asan -j "$jobs"

# The avatar decoding path under libFuzzer for a minute; any finding fails the run.
mkdir -p build-fuzz
scripts/fuzz.sh 60 >build-fuzz/run.log 2>&1 &
fuzzing=$!

# Chromium's sandbox cannot run as root; tests that host the web view need it off there.
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-background-networking"
# intercept_tls_get_addr=0: the leak check at exit sometimes found a nonsense thread-local block
# (0x5f7, 32 GiB) in the main thread of a process that had hosted the web engine, and crashed
# reading it ("Tracer caught signal 11") after every test had passed. Without the interception
# a thread-local block is reached only through the arrays that point at it: that could add a
# report, never hide one, and the whole suite reports none.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

run_suites() {
  # -noreset: the server must not restart (and refuse connections) between two tests.
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash -c '
    set -e
    echo "== Tests (normal build)"
    ctest --test-dir build --output-on-failure -j 3
    echo "== Tests (sanitizer build)"
    ctest --test-dir build-asan --output-on-failure -j 3
  '
}

if [ "$(id -u)" -eq 0 ] && unshare -n true 2>/dev/null; then
  export -f run_suites
  unshare -n bash -c 'ip link set lo up && run_suites'
else
  echo "warning: cannot make a loopback-only network namespace (needs root); running without one"
  run_suites
fi

# The normal build installed as a user gets it, its menu entry, metadata and Debian package.
echo "== Installed program and package"
if [ "$(id -u)" -eq 0 ] && unshare -n true 2>/dev/null; then
  unshare -n bash -c 'ip link set lo up && scripts/check-install.sh build'
else
  scripts/check-install.sh build
fi

echo "== Fuzzing the avatar decoding (60 s, beside the tests: they mostly wait on pages)"
wait "$fuzzing" || { cat build-fuzz/run.log; echo "Fuzzing failed"; exit 1; }
tail -n 4 build-fuzz/run.log
