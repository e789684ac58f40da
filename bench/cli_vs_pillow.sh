#!/bin/bash
# The command line against a Pillow script making the same PNG cards, side by side in one run:
# one card from start to file on disk, a batch of ROWS rows on two cores (cards a second, cores
# busy), the peak memory of a batch of BIG rows, and the default card's PNG size.
#
#   bench/cli_vs_pillow.sh build/app/namecard [ROWS=10000] [BIG=100000] [RUNS=20]
set -euo pipefail
program=$(realpath "$1")
rows=${2:-10000}
big=${3:-100000}
runs=${4:-20}
here=$(cd "$(dirname "$0")" && pwd)

# Pillow is only the measure's other side: Debian's, installed here, never for the tests.
python=/usr/bin/python3
if ! "$python" -c 'import PIL' 2>/dev/null; then
  apt-get install -y -qq python3-pil >/dev/null
fi
source "$here/benchenv.sh"
no_display

lines=(苇舟 云径论坛 版主 12345678 '除了她 不会再爱！')
echo "-- one card, start to file on disk (median of $runs)"
ours=() theirs=()
for run in $(seq "$runs"); do
  ours+=("$(wall_seconds "$program" card --nickname "${lines[0]}" --forum "${lines[1]}" \
    --position "${lines[2]}" --qq "${lines[3]}" --signature "${lines[4]}" --force \
    -o "$work/one.png")")
  theirs+=("$(wall_seconds "$python" "$here/pillow_card.py" card "$work/pil.png" "${lines[@]}")")
done
a=$(printf '%s\n' "${ours[@]}" | median)
b=$(printf '%s\n' "${theirs[@]}" | median)
printf 'namecard card  %.1f ms\npillow script  %.1f ms\nratio          %.2f×\n' \
  "$(echo "$a * 1000" | bc -l)" "$(echo "$b * 1000" | bc -l)" "$(echo "$a / $b" | bc -l)"
printf 'default card PNG: namecard %d bytes, pillow %d bytes\n' \
  "$(stat -c %s "$work/one.png")" "$(stat -c %s "$work/pil.png")"

make_list() {
  {
    echo '论坛昵称,论坛名称,论坛职位,联系QQ,个性签名'
    awk -v n="$1" 'BEGIN { for (i = 1; i <= n; i++) printf "会员%d,云径论坛,版主,%d,除了她 不会再爱！\n", i, 10000 + i }'
  } >"$2"
}

echo "-- batch of $rows rows to PNG"
make_list "$rows" "$work/list.csv"
measure() {
  # Prints wall seconds, CPU seconds and peak resident kilobytes.
  /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" >/dev/null 2>&1
  read -r wall user sys peak <"$work/time"
  echo "$wall $(echo "$user + $sys" | bc -l) $peak"
}
read -r wall cpu peak < <(measure "$program" batch "$work/list.csv" -o "$work/ours" --jobs 2 \
  --name '{row}' --quiet)
read -r pwall pcpu ppeak < <(measure "$python" "$here/pillow_card.py" batch "$work/list.csv" \
  "$work/theirs")
printf 'namecard batch --jobs 2  %6.0f cards/s, %.2f cores busy, peak %d MB\n' \
  "$(echo "$rows / $wall" | bc -l)" "$(echo "$cpu / $wall" | bc -l)" $((peak / 1024))
printf 'pillow script            %6.0f cards/s, %.2f cores busy, peak %d MB\n' \
  "$(echo "$rows / $pwall" | bc -l)" "$(echo "$pcpu / $pwall" | bc -l)" $((ppeak / 1024))
printf 'speed-up                 %.1f×\n' "$(echo "$pwall / $wall" | bc -l)"
rm -rf "$work/ours" "$work/theirs"

echo "-- peak memory, batch of $big rows"
make_list "$big" "$work/big.csv"
read -r wall cpu peak < <(measure "$program" batch "$work/big.csv" -o "$work/big" --jobs 2 \
  --name '{row}' --quiet)
printf 'namecard batch  peak %d MB over %.0f s (%.0f cards/s)\n' $((peak / 1024)) "$wall" \
  "$(echo "$big / $wall" | bc -l)"
