#!/usr/bin/env bash
# What a large plug-in picture costs: a SIDE x SIDE RGBA PNG, every row alike (about 1 MB on disk
# at 16000), reduced to 50 % by `zelresize-cli picture` and by `resize` of an album holding it.
# Prints wall time, processor time and peak resident memory of each run.
#
#   bench/plugin_picture.sh [SIDE] [--pattern]
#
# Default: 16000, the largest square picture within the pixel limit, fully transparent.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
side=${1:-16000}
pattern=${2:-}

. "$root/bench/bench_build.sh"
bench_build zelresize-cli make-flat-png zel_png_plugin

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/make-flat-png" "$work/big.png" "$side" "$side" $pattern
cli="$build/bin/zelresize-cli"
"$cli" new "$work/big.zel" "$work/big.png" >/dev/null

printf '%dx%d RGBA PNG (%d bytes) to 50 %%\n' "$side" "$side" "$(stat -c %s "$work/big.png")"
printf '%-10s %8s %10s %12s\n' run "wall s" "cpu s" "peak RSS MB"
run() {
  local name=$1
  shift
  /usr/bin/time -o "$work/time" -f '%e %U %S %M' "$@" >/dev/null 2>&1
  awk -v n="$name" '{ printf "%-10s %8.2f %10.2f %12.1f\n", n, $1, $2 + $3, $4 * 1024 / 1e6 }' \
    "$work/time"
}
run picture "$cli" picture "$work/big.png" "$work/out.jpg" --unit percent --width 50 --height 50
run resize "$cli" resize "$work/big.zel" --out "$work/out" --yes --unit percent --width 50 \
  --height 50
