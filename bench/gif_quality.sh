#!/bin/sh
# The card's GIF against ImageMagick's GIF of the same frames: sizes and PSNR (see gif_quality).
#   bench/gif_quality.sh build/bench/gif_quality OUTDIR [AVATAR]
# ImageMagick is only a yardstick here (apt-get install imagemagick); the program does not use it.
set -eu
tool=$1
out=$2
avatar=${3:-}
convert=/usr/bin/convert
"$tool" "$out" $avatar >/dev/null
set -- "$out"/frame-*.png
if [ $# -gt 1 ]; then
    "$convert" -delay 10 -loop 0 "$@" -layers optimize "$out/magick.gif"
else
    "$convert" "$1" "$out/magick.gif"
fi
"$tool" "$out" $avatar --measure "$out/magick.gif"
