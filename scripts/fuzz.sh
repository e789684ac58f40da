#!/usr/bin/env bash
# Fuzzes the avatar decoding path (tests/fuzz) with libFuzzer, ASan and UBSan for the given
# number of seconds (default 60); fails on any finding, whose input is kept in build-fuzz/findings.
#   scripts/fuzz.sh          # a minute
#   scripts/fuzz.sh 3600     # an hour
#   scripts/fuzz.sh 60 build-asan/tests/fuzz/fuzz_avatar   # a target built already
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
seconds=${1:-60}
target=${2:-}

if [ -z "$target" ]; then
  cmake -S tests/fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_COMPILER=clang++-14 "${build_options[@]}" >/dev/null
  relocate_unity_batches build-fuzz
  cmake --build build-fuzz -j "$(nproc)" --target fuzz_avatar
  target=build-fuzz/fuzz_avatar
fi

# New inputs go to a corpus of this build's own; the committed seeds are only read.
rm -rf build-fuzz/findings
mkdir -p build-fuzz/corpus build-fuzz/findings
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Leaks inside the system's decoding libraries are theirs to mend, as in the test suites.
export LSAN_OPTIONS="suppressions=$namecard_root/tests/lsan.supp:print_suppressions=0"
# Progress lines (#123 NEW ...) are left out; everything else, a finding's report above all, shows.
set +e
"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=65536 -dict=tests/fuzz/avatar.dict -artifact_prefix=build-fuzz/findings/ \
  -print_final_stats=1 build-fuzz/corpus tests/fuzz/corpus 2>&1 | grep -v '^#[0-9]'
status=${PIPESTATUS[0]}
set -e
if [ "$status" -ne 0 ] || [ -n "$(ls -A build-fuzz/findings)" ]; then
  echo "Fuzzing failed (exit status $status); inputs in build-fuzz/findings:"
  ls build-fuzz/findings
  exit 1
fi
