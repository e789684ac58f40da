#!/usr/bin/env bash
# Checks a build as a user gets it: installs it into a temporary folder (DESTDIR), validates the
# desktop entry and the AppStream metadata, builds the Debian package from the same build and
# runs lintian on it, then starts the installed program on a virtual display of its own and
# checks that the first card appears and that the web view shows the installed author page.
#
# usage: scripts/check-install.sh [build directory, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
build=$(realpath "${1:-build}")
app_id=cn.weizhou.namecard

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"

echo "-- Installing into a temporary folder"
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null

echo "-- Desktop entry and AppStream metadata"
desktop="$root/usr/share/applications/$app_id.desktop"
metainfo="$root/usr/share/metainfo/$app_id.metainfo.xml"
desktop-file-validate "$desktop"
appstreamcli validate --no-net "$metainfo"
# One application id names the entry, its icon in every size, and the metadata's launchable.
missing=0
# Every size of the icon that the generator made and the tree holds.
icons=()
for picture in assets/pictures/应用图标/*.png; do
  side=$(basename "$picture" .png)
  icons+=("$root/usr/share/icons/hicolor/${side}x${side}/apps/$app_id.png")
done
for file in "$root/usr/bin/namecard" "$root/usr/share/man/man1/namecard.1.gz" \
  "$root/usr/share/man/zh_CN/man1/namecard.1.gz" \
  "$root/usr/share/bash-completion/completions/namecard" \
  "$root/usr/share/icons/hicolor/scalable/apps/$app_id.svg" "${icons[@]}"; do
  [ -f "$file" ] || { echo "not installed: ${file#"$root"}"; missing=1; }
done
grep -qx "Icon=$app_id" "$desktop" || { echo "the desktop entry names another icon"; missing=1; }
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" \
  || { echo "the metadata launches another desktop entry"; missing=1; }
[ "$missing" -eq 0 ]

echo "-- The installed command line, with no display"
env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/namecard" card --nickname 苇舟 \
  -o "$work/card.png" || { echo "the installed command line made no card"; exit 1; }
[ -s "$work/card.png" ] || { echo "the installed command line made no card"; exit 1; }

echo "-- Debian package"
(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) \
  || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/package/namecard_*_amd64.deb)
run_lintian "$deb"

echo "-- The installed program on a virtual display"
page="$root/usr/share/namecard/page/index.html"
[ -f "$page" ] || { echo "not installed: /usr/share/namecard/page/index.html"; exit 1; }
# One colour, used nowhere else on screen, shows that the web view loaded this very file.
colour="#1e8c5a"
printf '<!doctype html><html style="background:%s"><body style="margin:0"></body></html>\n' \
  "$colour" >"$page"
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  "$build/tests/installed_app_check" "$root/usr/bin/namecard" $colour
