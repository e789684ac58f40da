#!/bin/bash
# The rarer formats' decoding helper beside each format's own command-line tool, side by side in
# one run: a 256 × 256 WebP, HEIC and TIFF, and a 12-MP TIFF, each decoded RUNS times. Ours is
# build/bench/helper_decode calling decodePicture on the file's bytes (drawn at 256 × 256): the
# helper loaded ahead (the first decode, which loads it, apart) and the helper started for each
# picture; theirs is dwebp, heif-convert and tiffcp on the same file, start to file written.
# Medians in milliseconds, and ours over the tool's.
#
#   bench/helper_speed.sh build/bench/helper_decode [RUNS=21]
set -euo pipefail
decoder=$(realpath "$1")
runs=${2:-21}
here=$(cd "$(dirname "$0")" && pwd)

# The tools are only the measure's other side: Debian's, installed here, never for the tests.
missing=()
command -v dwebp >/dev/null || missing+=(webp)
command -v heif-convert >/dev/null || missing+=(libheif-examples)
command -v tiffcp >/dev/null || missing+=(libtiff-tools)
if ((${#missing[@]})); then
  apt-get install -y -qq "${missing[@]}" >/dev/null
fi
source "$here/benchenv.sh"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# Milliseconds of one command, from its start to its end (the shell's own clock: no process
# is started to read it).
milliseconds() {
  local start end
  start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1
  end=$EPOCHREALTIME
  echo "($end - $start) * 1000" | bc -l
}

# The pictures: the same photo-like plasma in each format, and a 12-MP one.
convert -size 256x256 -seed 7 plasma:red-blue -depth 8 "$work/small.png"
convert "$work/small.png" -quality 80 "$work/small.webp"
convert "$work/small.png" -quality 80 "$work/small.heic"
convert "$work/small.png" -depth 8 -compress none "$work/small.tif"
convert -size 4000x3000 -seed 7 plasma:red-blue -depth 8 -compress none "$work/big.tif"

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-22s %9s %9s %11s %9s %14s %7s\n' picture first loaded per-picture tool "" "ratio"
row() {
  local name=$1 file=$2 tool=$3
  shift 3
  local ours first loaded perpicture theirs=()
  ours=$("$decoder" "$file" "$runs")
  read -r _ first _ loaded _ perpicture <<<"$ours"
  for _ in $(seq "$runs"); do
    theirs+=("$(milliseconds "$@")")
  done
  local tool_ms
  tool_ms=$(printf '%s\n' "${theirs[@]}" | median)
  printf '%-22s %9.1f %9.1f %11.1f %9.1f %-14s %6.2f×\n' "$name" "$first" "$loaded" \
    "$perpicture" "$tool_ms" "($tool)" "$(echo "$loaded / $tool_ms" | bc -l)"
}
row "WebP 256 × 256" "$work/small.webp" dwebp \
  dwebp -quiet "$work/small.webp" -pam -o "$work/out.pam"
row "HEIC 256 × 256" "$work/small.heic" heif-convert \
  heif-convert -q 100 "$work/small.heic" "$work/out.y4m"
row "TIFF 256 × 256" "$work/small.tif" tiffcp tiffcp "$work/small.tif" "$work/out.tif"
row "TIFF 4000 × 3000" "$work/big.tif" tiffcp tiffcp "$work/big.tif" "$work/out.tif"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
