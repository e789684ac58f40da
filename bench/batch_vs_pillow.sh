#!/bin/bash
# The batch against a Pillow script making the same cards in two processes (each on every other
# row), side by side: every row with one of eight photos as its avatar (400 × 300 unless given),
# in PNG, BMP and GIF. Each side runs RUNS times, interleaved; the medians of cards a second are compared.
# Then the GIF's quality: the PSNR of our GIF card against our PNG card of the same row.
# No display needed.
#
#   bench/batch_vs_pillow.sh PROGRAM [ROWS=2000] [RUNS=3] [WIDTH=400 HEIGHT=300]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "${1:?usage: $0 PROGRAM [ROWS] [RUNS]}")
rows=${2:-2000}
runs=${3:-3}
width=${4:-400}
height=${5:-300}
# Pillow is only the measure's other side: Debian's, installed here, never for the tests.
python=/usr/bin/python3
if ! "$python" -c 'import PIL' 2>/dev/null; then
  apt-get install -y -qq python3-pil >/dev/null
fi
source "$here/benchenv.sh"
no_display
make_avatar_lists "$rows" "$width" "$height"
list="$work/list-png.csv"

ours() {
  rm -rf "$work/ours"
  "$program" batch "$list" -o "$work/ours" --jobs 2 --format "$1" --name '{row}' --quiet
}
theirs() {
  rm -rf "$work/theirs"
  "$python" "$here/pillow_card.py" batch "$list" "$work/theirs" "$1" 0 2 &
  "$python" "$here/pillow_card.py" batch "$list" "$work/theirs" "$1" 1 2
  wait
}
export -f ours theirs
export program python here work list

for format in png bmp gif; do
  mine=() peer=()
  for run in $(seq "$runs"); do
    mine+=("$(wall_seconds bash -c "ours $format")")
    peer+=("$(wall_seconds bash -c "theirs $format")")
  done
  ours_s=$(printf '%s\n' "${mine[@]}" | median)
  theirs_s=$(printf '%s\n' "${peer[@]}" | median)
  printf '%s: namecard batch --jobs 2 %6.0f cards/s, Pillow in two processes %6.0f cards/s: %.1f×\n' \
    "$format" "$(echo "$rows / $ours_s" | bc -l)" "$(echo "$rows / $theirs_s" | bc -l)" \
    "$(echo "$theirs_s / $ours_s" | bc -l)"
done

# The GIF's quality: our GIF card against our PNG card of the same rows, in dB.
ours png && mv "$work/ours" "$work/png"
ours gif
"$python" - "$work/png" "$work/ours" <<'PY'
import math, os, sys
from PIL import Image
worst = math.inf
for name in sorted(os.listdir(sys.argv[1]))[:50]:
    still = Image.open(os.path.join(sys.argv[1], name)).convert("RGB")
    gif = Image.open(os.path.join(sys.argv[2], name[:-3] + "gif")).convert("RGB")
    a, b = still.tobytes(), gif.tobytes()
    mse = sum((x - y) ** 2 for x, y in zip(a, b)) / len(a)
    worst = min(worst, math.inf if mse == 0 else 10 * math.log10(255 ** 2 / mse))
print("gif quality: at least %.1f dB against the PNG (50 cards)" % worst)
PY
