#!/usr/bin/env bash
# Start to first card with 50 of the member's templates in the folder against none: the same
# program through two launchers, each with a data folder of its own, measured interleaved and
# paired by bench/first_card_latency.sh.
#
# usage: bench/template_start.sh <first_card_latency> <runs> <namecard> <bench_templates>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tool=$(realpath "${1:?usage: $0 <first_card_latency> <runs> <namecard> <bench_templates>}")
runs=${2:?runs}
program=$(realpath "${3:?namecard}")
maker=$(realpath "${4:?bench_templates}")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/none" "$work/fifty"
"$maker" --make-templates "$work/fifty" 50
for folder in none fifty; do
  # exec keeps the process the probe started, so its memory and time are the program's.
  printf '#!/bin/sh\nXDG_DATA_HOME=%q exec %q "$@"\n' "$work/$folder" "$program" \
    >"$work/namecard-$folder-templates"
  chmod +x "$work/namecard-$folder-templates"
done
"$here/first_card_latency.sh" "$tool" "$runs" "$work/namecard-none-templates" \
  "$work/namecard-fifty-templates"
