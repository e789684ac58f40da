#!/usr/bin/env bash
# Builds the Debian package dist/namecard_<version>_amd64.deb from a Release build made with
# Debian's hardening flags, and checks it with lintian.
# Install it with: apt install ./dist/namecard_<version>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

install_dependencies

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DNAMECARD_BUILD_TESTS=OFF -DNAMECARD_BUILD_BENCHMARKS=OFF "${build_options[@]}" \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" >/dev/null
relocate_unity_batches build-package
cmake --build build-package

rm -rf build-package/cpack
(cd build-package && cpack -G DEB -B cpack >/dev/null)
mkdir -p dist
for deb in build-package/cpack/namecard_*.deb; do
  mv -f "$deb" dist/
  deb="dist/$(basename "$deb")"
  run_lintian "$deb"
  echo "Built $deb"
done
