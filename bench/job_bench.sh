#!/usr/bin/env bash
# The whole job against its peers: resizes an album of photo-sized JPEG pictures with
# zelresize-cli, and the same pictures to the same size with ImageMagick and with libvips, and
# prints seconds per picture and the ratios.
#
#   bench/job_bench.sh [COUNT] [WIDTH] [HEIGHT] [TARGET_WIDTH] [TARGET_HEIGHT]
#
# Defaults: 8 pictures of 4000 x 3000 fitted into 1600 x 1200, cubic, JPEG quality 80 without
# smoothing (the peers do not smooth). Installs the peers first (scripts/setup --bench).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-8} width=${2:-4000} height=${3:-3000} tw=${4:-1600} th=${5:-1200}

. "$root/bench/bench_build.sh"
bench_build zelresize-cli make-bench-album

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/album" "$work/zel" "$work/magick" "$work/vips"
"$build/bin/make-bench-album" "$work/album" "$count" "$width" "$height"

now() { date +%s.%N; }
seconds() { echo "$2 - $1" | bc -l; }

start=$(now)
"$build/bin/zelresize-cli" resize "$work/album/bench.zel" --out "$work/zel" --yes --unit dots \
  --width "$tw" --height "$th" --method cubic --quality 80 --smoothing 0 >"$work/zel.log"
zel=$(seconds "$start" "$(now)")
grep -q "^Wrote $count of $count pictures" "$work/zel.log" || { cat "$work/zel.log"; exit 1; }

start=$(now)
for f in "$work"/album/*.jpg; do
  convert "$f" -resize "${tw}x${th}" -quality 80 "$work/magick/$(basename "$f")"
done
magick=$(seconds "$start" "$(now)")

scale=$(echo "s = $tw / $width; t = $th / $height; if (s < t) s else t" | bc -l)
start=$(now)
for f in "$work"/album/*.jpg; do
  vips resize "$f" "$work/vips/$(basename "$f")[Q=80]" "$scale" --kernel cubic
done
vips=$(seconds "$start" "$(now)")

printf '%d pictures of %dx%d fitted into %dx%d, cubic, JPEG quality 80\n' "$count" "$width" "$height" "$tw" "$th"
printf '%-14s %10s %14s\n' tool s/picture "ZelResize is"
row() { printf '%-14s %10.3f %14s\n' "$1" "$(echo "$2 / $count" | bc -l)" "$3"; }
row ZelResize "$zel" ""
row ImageMagick "$magick" "$(printf '%.2fx faster' "$(echo "$magick / $zel" | bc -l)")"
row libvips "$vips" "$(printf '%.2fx faster' "$(echo "$vips / $zel" | bc -l)")"
