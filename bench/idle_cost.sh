#!/usr/bin/env bash
# What the program costs while it sits idle with its tune playing: CPU time of the program (all
# its threads), of the web engine's helper processes and of the sound server over a quiet spell,
# and the memory of the program's whole process tree: PSS at 10 s, and PSS and anonymous memory
# (what no file backs: what the processes made for themselves) at 30 s. Runs everything on a private X
# display and, for the case with a sound device, a private PulseAudio with a null sink, which
# takes sound at the pace of a real card.
#
# usage: bench/idle_cost.sh <path to namecard> [seconds to measure, default 30] [seconds to settle, default 10]
set -euo pipefail
source "$(dirname "$0")/benchenv.sh"
start_idle_measure "$@"

# utime + stime of the threads of one process that carry the given name, in clock ticks.
thread_ticks() {
  local pid=$1 name=$2 task files=()
  for task in /proc/"$pid"/task/*; do
    [ "$(cat "$task/comm" 2>/dev/null)" = "$name" ] && files+=("$task/stat")
  done
  stat_ticks "${files[@]}"
}
# A field of smaps_rollup (Pss, Anonymous, ...) summed over the given processes, in kB.
memory_kb() {
  local field=$1 sum=0 pid value
  shift
  for pid in "$@"; do
    value=$(awk -v f="$field:" '$1 == f {print $2}' /proc/"$pid"/smaps_rollup 2>/dev/null || echo 0)
    sum=$((sum + ${value:-0}))
  done
  echo "$sum"
}
pss_kb() { memory_kb Pss "$@"; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
# Seconds since the given start (date +%s.%N), and a sleep until that many have passed.
since() { awk -v s="$1" -v n="$(date +%s.%N)" 'BEGIN { printf "%.3f", n - s }'; }
sleep_until() {
  local left
  left=$(awk -v t="$2" -v e="$(since "$1")" 'BEGIN { d = t - e; printf "%.3f", (d > 0 ? d : 0) }')
  sleep "$left"
}
# The memory of a process tree, one line: PSS and anonymous memory, all and the main process,
# and the processes by kind (the web engine's say --type=...).
tree_memory() {
  local app=$1 pid kind list=""
  local all
  all=$(process_tree "$app")
  for pid in $all; do
    kind=$(tr '\0' '\n' </proc/"$pid"/cmdline 2>/dev/null | sed -n 's/^--type=//p' | head -1)
    list="$list ${kind:-$(cat /proc/"$pid"/comm 2>/dev/null)} $(mb "$(memory_kb Anonymous "$pid")")"
  done
  echo "PSS $(mb "$(memory_kb Pss $all)") MB, anonymous $(mb "$(memory_kb Anonymous $all)") MB" \
    "(main process $(mb "$(memory_kb Pss "$app")") MB PSS, $(mb "$(memory_kb Anonymous "$app")") MB anonymous;" \
    "anonymous MB by process:$list)"
}

measure() {
  local label=$1 server=$2
  local started
  started=$(date +%s.%N)
  "$program" >"$work/out" 2>&1 &
  local app=$!
  pids+=("$app")
  sleep_until "$started" 10
  local pss main
  pss=$(pss_kb $(process_tree "$app"))
  main=$(pss_kb "$app")
  sleep $((settle > 10 ? settle - 10 : 0))
  local helpers
  helpers=$(process_tree "$app" | grep -vx "$app" || true)
  local app0 help0 server0=0 app1 help1 server1=0
  local tune0 tune1
  tune0=$(thread_ticks "$app" namecard-tune)
  app0=$(process_ticks "$app"); help0=$(process_ticks $helpers)
  [ -n "$server" ] && server0=$(process_ticks "$server")
  local measured
  measured=$(date +%s.%N)
  # The memory at 30 s, within the quiet spell when it lasts that long, else at its end.
  local at=30 memory
  at=$(awk -v a="$at" -v s="$(since "$started")" -v q="$seconds" 'BEGIN { e = s + q; print (a < e ? a : e) }')
  sleep_until "$started" "$at"
  memory=$(tree_memory "$app")
  at=$(since "$started")
  sleep_until "$measured" "$seconds"
  app1=$(process_ticks "$app"); help1=$(process_ticks $helpers)
  tune1=$(thread_ticks "$app" namecard-tune)
  [ -n "$server" ] && server1=$(process_ticks "$server")
  local synth=no
  grep -q libfluidsynth /proc/"$app"/maps && synth=yes
  local streams=""
  [ -n "$server" ] && streams=$(pactl list short sink-inputs 2>/dev/null | wc -l)
  kill "$app"; wait "$app" 2>/dev/null || true

  local total=$(( (app1 - app0) + (help1 - help0) + (server1 - server0) ))
  echo "$label: program $(percent $((app1 - app0))) %, web engine helpers $(percent $((help1 - help0))) %," \
    "sound server $(percent $((server1 - server0))) %; together $(percent $total) % of one core over ${seconds} s"
  echo "$label: of the program's share, the tune's thread: $(percent $((tune1 - tune0))) %"
  echo "$label: PSS of the program's process tree at 10 s: $((pss / 1024)) MB" \
    "(main process $((main / 1024)) MB)"
  echo "$label: memory of the program's process tree at ${at%.*} s: $memory"
  echo "$label: synthesizer loaded: $synth"
  [ -n "$server" ] && echo "$label: streams playing into the sound server: $streams"
  if [ -s "$work/out" ]; then
    echo "$label: the program printed:"; sed 's/^/  /' "$work/out"
  fi
}

# Without a sound device: no server to talk to, and no card behind ALSA's default either.
export XDG_RUNTIME_DIR="$work/run-silent"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
PULSE_SERVER="unix:$work/none" measure "without a sound device" ""

# With one: a private PulseAudio whose only sink is a null sink.
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
HOME="$work" pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=no \
  -L module-null-sink -L module-native-protocol-unix -L module-always-sink \
  >"$work/pulse.log" 2>&1 &
server=$!
pids+=("$server")
for _ in $(seq 100); do
  [ -S "$XDG_RUNTIME_DIR/pulse/native" ] && break
  sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/pulse/native" ] || { echo "PulseAudio did not start" >&2; cat "$work/pulse.log" >&2; exit 1; }
PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native" measure "with a sound device" "$server"
