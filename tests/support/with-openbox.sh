#!/usr/bin/env bash
# Runs a program under the openbox window manager on the current X display (which has none yet),
# then stops openbox and passes the program's exit status on. Windows are then mapped and
# exposed late, as on a user's desktop.
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
start_openbox
"$@"
status=$?
kill "$openbox_pid" 2>/dev/null
wait "$openbox_pid" 2>/dev/null
exit $status
