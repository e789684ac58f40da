#!/usr/bin/env bash
# Builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

install_dependencies
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DNAMECARD_BUILD_TESTS=OFF -DNAMECARD_BUILD_BENCHMARKS=OFF "${build_options[@]}"
relocate_unity_batches build-release
cmake --build build-release --target namecard

disable_sandbox_as_root
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting on a virtual one (Xvfb)."
  exec xvfb-run -a build-release/app/namecard "$@"
fi
exec build-release/app/namecard "$@"
