#!/usr/bin/env bash
# Runs a program under the openbox window manager on the current X display (which has none yet),
# then stops openbox and passes the program's exit status on. Windows are then mapped and
# exposed late, as on a user's desktop.
set -uo pipefail
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
for _ in $(seq 400); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
"$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit $status
