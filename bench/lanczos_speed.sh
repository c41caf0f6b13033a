#!/usr/bin/env bash
# Seconds per picture of the Lanczos-3 downscale: ZelResize's lanczos3 against libvips' lanczos3
# and ImageMagick's Lanczos, the whole job (read the JPEG, resize, write a JPEG) on the same
# photo-sized pictures, on the same processors, in one interleaved run, as bench/job_bench.sh.
#
#   bench/lanczos_speed.sh [COUNT] [ROUNDS] [CORES]
#
# Defaults: 8 pictures of 4000 x 3000 (12 megapixels), 3 rounds, cores 0,1 (taskset -c). Each
# round resizes every picture to 50 %, 25 % and 37 % with each tool in turn, so that a busy
# machine slows all of them alike; the times are summed over the rounds. JPEG quality 80 without
# smoothing. Installs the peers first (scripts/setup --bench).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-8} rounds=${2:-3} cores=${3:-0,1}
width=4000 height=3000

. "$root/bench/bench_build.sh"
bench_build zelresize-cli make-bench-album >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/album" "$work/zel" "$work/magick" "$work/vips"
"$build/bin/make-bench-album" "$work/album" "$count" "$width" "$height"

pin=(taskset -c "$cores")
now() { date +%s.%N; }
declare -A total
add() { total[$1]=$(echo "${total[$1]:-0} + $(now) - $2" | bc -l); }

percents=(50 25 37)
for ((round = 1; round <= rounds; round++)); do
  for percent in "${percents[@]}"; do
    tw=$((width * percent / 100)) th=$((height * percent / 100))
    scale=$(echo "$percent / 100" | bc -l)

    start=$(now)
    "${pin[@]}" "$build/bin/zelresize-cli" resize "$work/album/bench.zel" --out "$work/zel" --yes \
      --unit dots --width "$tw" --height "$th" --method lanczos3 --quality 80 --smoothing 0 \
      >"$work/zel.log" 2>&1
    add "zel $percent" "$start"
    grep -q "^Wrote $count of $count pictures" "$work/zel.log" || { cat "$work/zel.log"; exit 1; }

    start=$(now)
    for f in "$work"/album/*.jpg; do
      "${pin[@]}" convert "$f" -filter Lanczos -resize "${tw}x${th}" -quality 80 \
        "$work/magick/$(basename "$f")"
    done
    add "magick $percent" "$start"

    start=$(now)
    for f in "$work"/album/*.jpg; do
      "${pin[@]}" vips resize "$f" "$work/vips/$(basename "$f")[Q=80]" "$scale" --kernel lanczos3
    done
    add "vips $percent" "$start"
  done
done

pictures=$((count * rounds))
printf '%d pictures of %dx%d, %d rounds, cores %s, JPEG quality 80; seconds per picture\n' \
  "$count" "$width" "$height" "$rounds" "$cores"
printf '%-6s %12s %12s %12s %16s %16s\n' scale ZelResize libvips ImageMagick "vs libvips" "vs ImageMagick"
for percent in "${percents[@]}"; do
  zel=$(echo "${total[zel $percent]} / $pictures" | bc -l)
  vips=$(echo "${total[vips $percent]} / $pictures" | bc -l)
  magick=$(echo "${total[magick $percent]} / $pictures" | bc -l)
  printf '%5d%% %12.3f %12.3f %12.3f %15.2fx %15.2fx\n' "$percent" "$zel" "$vips" "$magick" \
    "$(echo "$vips / $zel" | bc -l)" "$(echo "$magick / $zel" | bc -l)"
done
printf '(x: how many times faster ZelResize is)\n'
