#!/usr/bin/env bash
# Installs, on Debian 12, whatever the build, the program and the tests need and is missing.
set -euo pipefail

packages=(
  cmake ninja-build ccache g++ pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev libgl-dev libfontconfig-dev
  libgif-dev libfluidsynth-dev libpulse-dev libasound2-dev timgm6mb-soundfont fonts-arphic-uming
  fonts-noto-color-emoji fonts-hanazono
  libgtest-dev libbenchmark-dev qt6-svg-dev
  libpng-dev libdeflate-dev libjpeg62-turbo-dev libstb-dev libwebp-dev libheif-dev libtiff-dev zlib1g-dev
  clang-14 libfuzzer-14-dev libclang-rt-14-dev lld libseccomp-dev
  libxcb1-dev xvfb xauth iproute2 util-linux openbox x11-utils pulseaudio pulseaudio-utils
  dpkg-dev file lintian appstream desktop-file-utils qt6-translations-l10n imagemagick
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
    || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
