#!/bin/bash
# A batch whose every row has an avatar, in PNG and in BMP: cards a second, cores busy and peak
# memory, for each program given (to compare builds), and `namecard --version` and one card from
# start to file on disk (medians). The avatars are a few photos shared by the rows, as a team's
# list has them. No display needed.
#
#   bench/batch_avatars.sh [ROWS=2000] [RUNS=10] PROGRAM...
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# Runs itself again, arguments and all, in a network namespace of its own.
source "$here/benchenv.sh"
rows=${1:-2000}
runs=${2:-10}
shift 2
no_display

make_avatar_lists "$rows"

for program in "$@"; do
  echo "== $program"
  versions=() cards=()
  for run in $(seq "$runs"); do
    versions+=("$(wall_seconds "$program" --version)")
    cards+=("$(wall_seconds "$program" card --nickname 苇舟 --signature '除了她 不会再爱！' --force \
      -o "$work/one.png")")
  done
  printf 'namecard --version  %.1f ms (median of %d)\n' \
    "$(echo "$(printf '%s\n' "${versions[@]}" | median) * 1000" | bc -l)" "$runs"
  printf 'one card            %.1f ms (median of %d)\n' \
    "$(echo "$(printf '%s\n' "${cards[@]}" | median) * 1000" | bc -l)" "$runs"
  for kind in bmp png; do
    rm -rf "$work/out"
    /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$program" batch "$work/list-$kind.csv" \
      -o "$work/out" --jobs 2 --name '{row}' --quiet >/dev/null 2>"$work/err" || echo "(exit status $?: $(head -c 200 "$work/err"))"
    read -r wall user sys peak < <(tail -n 1 "$work/time")
    # Processor time a card is the measure that holds on a machine others share as well.
    printf 'batch %d rows, %s avatars: %6.0f cards/s, %.2f cores busy, %.2f ms CPU a card, peak %d MB\n' \
      "$rows" "$kind" "$(echo "$rows / $wall" | bc -l)" "$(echo "($user + $sys) / $wall" | bc -l)" \
      "$(echo "($user + $sys) * 1000 / $rows" | bc -l)" $((peak / 1024))
  done
done
