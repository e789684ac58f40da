#!/usr/bin/env bash
# Runs a program on a virtual X display of its own, so that no other test's window can take the
# activation or the keyboard focus from its windows; passes the program's exit status on.
set -uo pipefail
folder=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$folder/display" >/dev/null 2>&1 &
server=$!
for _ in $(seq 200); do
  [ -s "$folder/display" ] && break
  sleep 0.05
done
if [ ! -s "$folder/display" ]; then
  echo "own-display: Xvfb did not start"
  kill "$server" 2>/dev/null
  rm -rf "$folder"
  exit 1
fi
DISPLAY=":$(cat "$folder/display")" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$folder"
exit $status
