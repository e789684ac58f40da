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

# For the command line, which needs no display: none is given to it.
no_display() {
  export -n DISPLAY WAYLAND_DISPLAY
  unset DISPLAY WAYLAND_DISPLAY
}

# The median of the numbers on the standard input, one a line (of an even count, the upper
# middle one).
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Wall seconds of one command, its output dropped.
wall_seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

# The process and every process below it.
process_tree() {
  local pid=$1 child
  echo "$pid"
  for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do process_tree "$child"; done
}

# utime + stime in clock ticks of the given /proc stat files (of processes or of threads); a
# file no longer there counts nothing.
stat_ticks() {
  local sum=0 file fields
  for file in "$@"; do
    [ -r "$file" ] || continue
    # Fields after the command name, which may hold spaces: utime and stime are 14 and 15.
    read -r -a fields < <(sed 's/^.*) //' "$file")
    sum=$((sum + fields[11] + fields[12]))
  done
  echo "$sum"
}
# The same for the given processes, each with all its threads.
process_ticks() { stat_ticks $(for pid in "$@"; do echo /proc/"$pid"/stat; done); }

# The idle measures' arguments, alike for each: the program, the seconds measured (30 unless
# given) and the seconds it settles before (10 unless given); then a private display for it.
start_idle_measure() {
  program=$(realpath "${1:?usage: $0 <namecard> [seconds] [settle]}")
  seconds=${2:-30}
  settle=${3:-10}
  ticks=$(getconf CLK_TCK)
  start_display main
  export DISPLAY=$display
}
# The share of one core, in per cent, that these clock ticks are over the measured seconds.
percent() { awk -v t="$1" -v hz="$ticks" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * t / hz / s }'; }

# Eight photos (noise, so they do not compress to nothing; WIDTH × HEIGHT, 1200 × 900 unless
# given) in BMP and PNG in the scratch folder, and a member list of ROWS rows for each kind whose
# every row names one of them: $work/list-bmp.csv and $work/list-png.csv.
#   make_avatar_lists ROWS [WIDTH HEIGHT]
make_avatar_lists() {
  /usr/bin/python3 - "$work" "${2:-1200}" "${3:-900}" <<'PY'
import sys, random, struct, zlib
folder = sys.argv[1]
w, h = int(sys.argv[2]), int(sys.argv[3])
for k in range(8):
    random.seed(k)
    row = bytes(random.getrandbits(8) for _ in range(w * 3))
    pixels = [row[(y * 3) % (w * 3):] + row[:(y * 3) % (w * 3)] for y in range(h)]
    stride = (w * 3 + 3) & ~3
    body = b''.join(p + b'\0' * (stride - w * 3) for p in reversed(pixels))
    header = b'BM' + struct.pack('<IHHI', 54 + len(body), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    open(f'{folder}/face{k}.bmp', 'wb').write(header + info + body)
    raw = b''.join(b'\0' + p for p in pixels)
    chunk = lambda t, d: struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) \
        + chunk(b'IDAT', zlib.compress(raw, 6)) + chunk(b'IEND', b'')
    open(f'{folder}/face{k}.png', 'wb').write(png)
PY
  local kind
  for kind in bmp png; do
    {
      echo '论坛昵称,论坛名称,论坛职位,联系QQ,个性签名,头像'
      awk -v n="$1" -v kind="$kind" 'BEGIN { for (i = 1; i <= n; i++)
        printf "会员%d,云径论坛,版主,%d,除了她 不会再爱！,face%d.%s\n", i, 10000 + i, i % 8, kind }'
    } >"$work/list-$kind.csv"
  done
}
