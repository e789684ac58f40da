#!/usr/bin/env bash
# Builds the Debian package dist/namecard_<version>_amd64.deb from a Release build, and checks it
# with lintian. Install it with: apt install ./dist/namecard_<version>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DNAMECARD_BUILD_TESTS=OFF -DNAMECARD_BUILD_BENCHMARKS=OFF "${launcher[@]}" >/dev/null
cmake --build build-release

(cd build-release && cpack -G DEB -B cpack >/dev/null)
mkdir -p dist
for deb in build-release/cpack/namecard_*.deb; do
  mv -f "$deb" dist/
  deb="dist/$(basename "$deb")"
  status=0
  lintian --fail-on error "$deb" >build-release/lintian.log 2>&1 || status=$?
  grep -v 'running with root privileges' build-release/lintian.log || true
  [ "$status" -eq 0 ] || { echo "lintian reports errors in $deb"; exit 1; }
  echo "Built $deb"
done
