#!/usr/bin/env bash
# Start to first card on screen, with and without a window manager: runs first_card_latency in
# series on two private X displays, one bare and one under openbox, taking turns run by run (and
# program by program when several are given, to compare builds), and prints the medians.
#
# usage: bench/first_card_latency.sh <first_card_latency> <runs> <namecard> [<namecard> ...]
set -euo pipefail
source "$(dirname "$0")/benchenv.sh"
tool=$(realpath "${1:?usage: $0 <first_card_latency> <runs> <namecard>...}")
runs=${2:?runs}
shift 2
programs=()
for program in "$@"; do programs+=("$(realpath "$program")"); done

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

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for ((run = 1; run <= runs; ++run)); do
  for index in "${!programs[@]}"; do
    for setting in bare managed; do
      display=$bare
      [ "$setting" = managed ] && display=$managed
      DISPLAY=$display "$tool" "${programs[$index]}" 3 >"$work/out" 2>/dev/null || true
      grep -o 'first card on screen: [0-9.-]*' "$work/out" | awk '{print $5}' >>"$work/$index-$setting-ms"
      grep -o 'when the first card showed: [0-9.-]*' "$work/out" | awk '{print $6}' >>"$work/$index-$setting-rss"
      grep -o 'CPU time until then: [0-9.-]*' "$work/out" | awk '{print $5}' >>"$work/$index-$setting-cpu"
      grep -o 'minor page faults: [0-9.-]*' "$work/out" | awk '{print $4}' >>"$work/$index-$setting-faults"
    done
  done
done

for index in "${!programs[@]}"; do
  echo "${programs[$index]} ($runs runs each, interleaved):"
  for setting in bare managed; do
    name="no window manager"
    [ "$setting" = managed ] && name="openbox"
    echo "  $name: first card $(median <"$work/$index-$setting-ms") ms" \
      "(all: $(sort -n "$work/$index-$setting-ms" | tr '\n' ' ')), main process RSS then" \
      "$(median <"$work/$index-$setting-rss") MB, CPU time $(median <"$work/$index-$setting-cpu") ms," \
      "minor page faults $(median <"$work/$index-$setting-faults")"
  done
done
