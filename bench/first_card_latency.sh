#!/usr/bin/env bash
# Start to first card on screen, with and without a window manager: runs first_card_latency in
# series on two private X displays, one bare and one under openbox, taking turns run by run (and
# program by program when several are given, to compare builds), and prints the medians.
#
# Every program is measured against a floor: bare_window, a Qt Widgets program that shows a
# picture of the card's size where the card shows and does nothing else, taken from beside
# first_card_latency (BARE_WINDOW=<path> names another; BARE_WINDOW= leaves it out). It runs in
# the same series, right before or after each program (the order swaps from run to run, so that
# neither always has the warmer caches), and each program's median and the median of its
# run-by-run ratio to the floor are printed.
#
# usage: bench/first_card_latency.sh <first_card_latency> <runs> <namecard> [<namecard> ...]
set -euo pipefail
source "$(dirname "$0")/benchenv.sh"
tool=$(realpath "${1:?usage: $0 <first_card_latency> <runs> <namecard>...}")
runs=${2:?runs}
shift 2
programs=()
for program in "$@"; do programs+=("$(realpath "$program")"); done
bare_window=${BARE_WINDOW-$(dirname "$tool")/bare_window}
if [ -n "$bare_window" ]; then
  [ -x "$bare_window" ] || { echo "no bare window program at $bare_window" >&2; exit 1; }
  # Index 0 is the floor; the programs follow.
  programs=("$(realpath "$bare_window")" "${programs[@]}")
fi

# No sound server: the tune stays off and costs the start nothing.
export PULSE_SERVER="unix:$work/none"

start_display bare
bare=$display
start_display managed
managed=$display
DISPLAY=$managed openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  DISPLAY=$managed xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

# The median of the numbers on stdin, one a line; "-" for none.
median() { awk 'NF' | sort -n | awk -v f="${1:-%.1f}" '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else printf f "\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# Nothing but what the probe reported; a run that saw no card (-1) counts nowhere.
value() { grep -o "$1 [0-9.-]*" "$work/out" | awk '{ print $NF }' | grep -v '^-' || true; }

order=("${!programs[@]}")
for ((run = 1; run <= runs; ++run)); do
  for setting in bare managed; do
    display=$bare
    [ "$setting" = managed ] && display=$managed
    for index in "${order[@]}"; do
      DISPLAY=$display "$tool" "${programs[$index]}" 3 >"$work/out" 2>/dev/null || true
      ms=$(value 'first card on screen:')
      [ -n "$ms" ] && echo "$run $ms" >>"$work/$index-$setting-runs"
      [ -n "$ms" ] && echo "$ms" >>"$work/$index-$setting-ms"
      value 'when the first card showed:' >>"$work/$index-$setting-rss"
      value 'CPU time until then:' >>"$work/$index-$setting-cpu"
      value 'minor page faults:' >>"$work/$index-$setting-faults"
    done
  done
  # Reversed every run: what ran last runs first next time.
  for ((i = 0, j = ${#order[@]} - 1; i < j; ++i, --j)); do
    swap=${order[i]}; order[i]=${order[j]}; order[j]=$swap
  done
done

for index in "${!programs[@]}"; do
  label=${programs[$index]}
  [ -n "$bare_window" ] && [ "$index" -eq 0 ] && label="$label (the floor)"
  echo "$label ($runs runs each, interleaved):"
  for setting in bare managed; do
    name="no window manager"
    [ "$setting" = managed ] && name="openbox"
    touch "$work/$index-$setting-ms" "$work/$index-$setting-runs"
    echo "  $name: first card $(median <"$work/$index-$setting-ms") ms" \
      "(all: $(sort -n "$work/$index-$setting-ms" | tr '\n' ' ')), main process RSS then" \
      "$(median <"$work/$index-$setting-rss") MB, CPU time $(median <"$work/$index-$setting-cpu") ms," \
      "minor page faults $(median <"$work/$index-$setting-faults")"
    if [ -n "$bare_window" ] && [ "$index" -gt 0 ]; then
      touch "$work/0-$setting-runs"
      # The runs in which both showed their picture, each program against the floor of its run.
      pairs=$(join <(sort -k1,1 "$work/0-$setting-runs") <(sort -k1,1 "$work/$index-$setting-runs"))
      count=$(grep -c . <<<"$pairs" || true)
      floor=$(awk '{ print $2 }' <<<"$pairs" | median)
      own=$(awk '{ print $3 }' <<<"$pairs" | median)
      ratio=$(awk '$2 > 0 { printf "%.3f\n", $3 / $2 }' <<<"$pairs" | median %.3f)
      echo "  $name, paired with the floor ($count runs): $own against $floor ms," \
        "ratio of medians $(awk -v a="$own" -v b="$floor" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')," \
        "median of the run-by-run ratios $ratio"
    fi
  done
done
