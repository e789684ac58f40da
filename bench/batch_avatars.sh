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

# Eight 1200 × 900 photos (noise, so they do not compress to nothing) in BMP and PNG.
/usr/bin/python3 - "$work" <<'PY'
import sys, random, struct, zlib
folder = sys.argv[1]
w, h = 1200, 900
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
for kind in bmp png; do
  {
    echo '论坛昵称,论坛名称,论坛职位,联系QQ,个性签名,头像'
    awk -v n="$rows" -v kind="$kind" 'BEGIN { for (i = 1; i <= n; i++)
      printf "会员%d,云径论坛,版主,%d,除了她 不会再爱！,face%d.%s\n", i, 10000 + i, i % 8, kind }'
  } >"$work/list-$kind.csv"
done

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
