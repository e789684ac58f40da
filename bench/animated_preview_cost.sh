#!/usr/bin/env bash
# What playing the animated avatar in the preview costs while the program sits idle: CPU time of
# the program (all its threads, and its window's thread alone) and of the X server over a quiet
# spell, with the animation stopped (as for a desktop that asks for less motion) and playing the
# built-in avatar, one run after the other on a private display without a sound device; the
# difference is the animation's share of one core.
#
# usage: bench/animated_preview_cost.sh <path to namecard> [seconds to measure, default 30] [seconds to settle, default 10]
set -euo pipefail
source "$(dirname "$0")/benchenv.sh"
start_idle_measure "$@"
xserver=${pids[-1]}
# No sound device: the tune stays silent and costs nothing in either run.
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
export PULSE_SERVER="unix:$work/none"

# Writes to $work/<label>: the program's, its window thread's and the X server's ticks; shows
# what the program printed.
measure() {
  local label=$1
  NAMECARD_REDUCED_MOTION=$2 "$program" >"$work/out-$label" 2>&1 &
  local app=$!
  pids+=("$app")
  sleep "$settle"
  local all main0 app0 x0 main1 app1 x1
  all=$(process_tree "$app")
  # The window's thread is the process's first, with the process's own id.
  main0=$(stat_ticks /proc/"$app"/task/"$app"/stat); app0=$(process_ticks $all)
  x0=$(process_ticks "$xserver")
  sleep "$seconds"
  main1=$(stat_ticks /proc/"$app"/task/"$app"/stat); app1=$(process_ticks $all)
  x1=$(process_ticks "$xserver")
  if ! kill "$app" 2>/dev/null; then
    echo "$label: the program ended before the measure did" >&2
    exit 1
  fi
  wait "$app" 2>/dev/null || true
  # The next run starts once the web engine's helpers have gone too: they hold its profile.
  for _ in $(seq 100); do
    local alive=0 pid
    for pid in $all; do [ -e /proc/"$pid" ] && alive=1; done
    [ "$alive" -eq 0 ] && break
    sleep 0.1
  done
  echo "$((app1 - app0)) $((main1 - main0)) $((x1 - x0))" >"$work/$label"
  if [ -s "$work/out-$label" ]; then
    echo "$label: the program printed:"; sed 's/^/  /' "$work/out-$label"
  fi
}

measure stopped 1
measure playing 0
read -r still_app still_main still_x <"$work/stopped"
read -r play_app play_main play_x <"$work/playing"
echo "stopped: program $(percent "$still_app") % (window's thread $(percent "$still_main") %)," \
  "X server $(percent "$still_x") % of one core over ${seconds} s"
echo "playing: program $(percent "$play_app") % (window's thread $(percent "$play_main") %)," \
  "X server $(percent "$play_x") % of one core over ${seconds} s"
echo "the animation: program $(percent $((play_app - still_app))) %," \
  "with the X server $(percent $((play_app + play_x - still_app - still_x))) % of one core"
