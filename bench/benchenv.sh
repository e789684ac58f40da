# What the measuring scripts share; sourced at their top, before anything else runs.

source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"

# The program's web view must not reach past this machine: the calling script runs again in a
# network namespace that has loopback only.
if [ -z "${NAMECARD_BENCH_ISOLATED:-}" ] && can_isolate; then
  NAMECARD_BENCH_ISOLATED=1 exec unshare -n bash -c 'ip link set lo up && exec "$0" "$@"' "$0" "$@"
fi
disable_sandbox_as_root

# A scratch folder, and the background processes that end with the script.
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Starts a private X server and sets `display` to its name (not in a subshell, so that the
# server is ended with the others).
start_display() {
  local file="$work/display-$1"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$file" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    [ -s "$file" ] && break
    sleep 0.1
  done
  [ -s "$file" ] || { echo "Xvfb did not start" >&2; exit 1; }
  display=":$(cat "$file")"
}
