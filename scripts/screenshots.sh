#!/usr/bin/env bash
# Remakes the pictures that show the program, docs/window.png and docs/card.png, from the real
# window: builds the program if needed, starts it on a virtual display of its own (Xvfb) with no
# network, where the web view shows the author page that ships with the program, waits until
# the window has stopped changing, and takes the window's client area and the card inside it.
#
# usage: scripts/screenshots.sh [build directory, default build-screenshots]
# The build must leave the web addresses empty (NAMECARD_AUTHOR_URL, NAMECARD_FORUM_URL), so
# that the pictures never show a page from outside.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build-screenshots}

for tool in xvfb-run xwininfo import compare convert; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNAMECARD_BUILD_TESTS=OFF \
    -DNAMECARD_BUILD_BENCHMARKS=OFF -DNAMECARD_AUTHOR_URL= -DNAMECARD_FORUM_URL= \
    "${launcher[@]}" >/dev/null
fi
for variable in NAMECARD_AUTHOR_URL NAMECARD_FORUM_URL; do
  if grep -q "^$variable:STRING=." "$build/CMakeCache.txt"; then
    echo "screenshots: $build sets $variable; the pictures show the built-in page only"
    exit 1
  fi
done
cmake --build "$build" --target namecard >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs on the virtual display: starts the program, finds its window, and shoots it once a second
# until two shots in a row agree (the text cursor's blinking aside), for at most a minute.
cat >"$work/shoot.sh" <<'SHOOT'
#!/usr/bin/env bash
set -euo pipefail
work=$1
app=$2
"$app" >"$work/app.log" 2>&1 &
app_pid=$!
trap 'kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true' EXIT
window=""
for _ in $(seq 60); do
  sleep 1
  # The top-level window that is as large as the window's client area.
  window=$(xwininfo -root -tree | awk '/"namecard"/ && / 635x426\+/ { print $1; exit }')
  [ -n "$window" ] && break
done
[ -n "$window" ] || { echo "screenshots: the window did not appear"; cat "$work/app.log"; exit 1; }
previous=""
for shot in $(seq 60); do
  sleep 1
  import -silent -window "$window" "$work/shot$shot.png"
  if [ -n "$previous" ] && [ "$shot" -ge 5 ]; then
    changed=$(compare -metric AE "$previous" "$work/shot$shot.png" null: 2>&1 || true)
    if [ "${changed%%.*}" -lt 40 ]; then
      cp "$work/shot$shot.png" "$work/window.png"
      exit 0
    fi
  fi
  previous="$work/shot$shot.png"
done
echo "screenshots: the window kept changing"
exit 1
SHOOT
chmod +x "$work/shoot.sh"

# Chromium's sandbox cannot run as root; only then is it switched off.
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-background-networking"
# The avatar shown still, as the first frame of the card's GIF: a playing one never lets two
# shots agree.
export NAMECARD_REDUCED_MOTION=1
# No sound device on the virtual display: the tune finds none and stays quiet.
export PULSE_SERVER=unix:/nonexistent
run=(xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$work/shoot.sh" "$work" "$build/app/namecard")
# Without a network of its own where the system allows one, so nothing can leave the machine.
if unshare -n true 2>/dev/null; then
  unshare -n bash -c 'ip link set lo up 2>/dev/null || true; exec "$@"' _ "${run[@]}"
else
  "${run[@]}"
fi

# The card stands centred in the preview frame (left 8, top 8, 392 x 184): at (54, 30).
convert "$work/window.png" -strip PNG24:"$root/docs/window.png"
convert "$work/window.png" -crop 300x140+54+30 +repage -strip PNG24:"$root/docs/card.png"
echo "Remade docs/window.png and docs/card.png"
