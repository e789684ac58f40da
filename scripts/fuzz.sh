#!/usr/bin/env bash
# Fuzzes the picture decoders (tests/fuzz) with libFuzzer, ASan and UBSan for the given number of
# seconds (default 60), split evenly between the targets, one after the other: the whole avatar
# path, then each family of decoders on its own. Fails on any finding (crash, leak, timeout, out of
# memory); a target's failing inputs are kept in build-fuzz/findings/<target>/.
#   scripts/fuzz.sh                            # a minute
#   scripts/fuzz.sh 3600                       # an hour
#   scripts/fuzz.sh 60 build-asan/tests/fuzz   # the targets built already in that folder
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
seconds=${1:-60}
folder=${2:-}

# The rotation. A target missing from the folder is left out of it.
targets=(fuzz_avatar fuzz_heif fuzz_tiff fuzz_webp fuzz_raster fuzz_svg fuzz_recipe)

if [ -z "$folder" ]; then
  cmake -S tests/fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_COMPILER=clang++-14 "${build_options[@]}" >/dev/null
  relocate_unity_batches build-fuzz
  cmake --build build-fuzz -j "$(nproc)"
  folder=build-fuzz
fi

present=()
for target in "${targets[@]}"; do
  if [ -x "$folder/$target" ]; then present+=("$target"); fi
done
if [ ${#present[@]} -eq 0 ]; then
  echo "No fuzz target in $folder"
  exit 1
fi
slice=$((seconds / ${#present[@]}))
if [ "$slice" -lt 1 ]; then slice=1; fi

# What one run may take: small inputs, and memory far below the machine's. fuzz_avatar decodes
# whole animations and writes GIFs, so it is given more.
options_of() {
  case "$1" in
    fuzz_avatar) echo "-max_len=65536 -rss_limit_mb=2048 -timeout=10" ;;
    *) echo "-max_len=65536 -rss_limit_mb=1024 -timeout=5" ;;
  esac
}

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Leaks inside the system's decoding libraries are theirs to mend, as in the test suites.
export LSAN_OPTIONS="suppressions=$namecard_root/tests/lsan.supp:print_suppressions=0"

rm -rf build-fuzz/findings
failed=()
summary=()
for target in "${present[@]}"; do
  family=${target#fuzz_}
  findings=build-fuzz/findings/$target
  # New inputs go to a corpus of this build's own; the committed seeds are only read.
  mkdir -p "build-fuzz/corpus-$family" "$findings" build-fuzz/logs
  dictionary=()
  if [ -f "tests/fuzz/$family.dict" ]; then dictionary=(-dict="tests/fuzz/$family.dict"); fi
  seeds=()
  if [ -d "tests/fuzz/corpus-$family" ]; then seeds=("tests/fuzz/corpus-$family"); fi
  echo "== $target ($slice s)"
  log=build-fuzz/logs/$target.log
  set +e
  # shellcheck disable=SC2046 # the options are words on purpose
  "$folder/$target" -max_total_time="$slice" $(options_of "$target") "${dictionary[@]}" \
    -artifact_prefix="$findings/" -print_final_stats=1 \
    "build-fuzz/corpus-$family" "${seeds[@]}" >"$log" 2>&1
  status=$?
  set -e
  # Progress lines (#123 NEW ...), the statistics summed up below and dav1d's complaint about each
  # empty AV1 stream are left out; everything else, a finding's report above all, shows.
  grep -v -e '^#[0-9]' -e '^stat::' -e '^Input validation check' "$log" || true
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  summary+=("$target: ${runs:-0} runs, ${speed:-0} a second")
  if [ "$status" -ne 0 ] || [ -n "$(ls -A "$findings")" ]; then
    failed+=("$target")
  fi
done

printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -ne 0 ]; then
  echo "Fuzzing failed in ${failed[*]}; inputs in build-fuzz/findings/"
  ls -R build-fuzz/findings
  exit 1
fi
