#!/usr/bin/env bash
# The whole job against its peers and against the codec's floor: resizes an album of photo-like
# JPEG pictures with zelresize-cli (--jobs 1 on one core, --jobs 2 on two), and the same pictures
# to the same scale with libvips and ImageMagick, and decodes and re-encodes them at full size with
# libjpeg-turbo (djpeg | cjpeg, two processes: the floor no resizing job can beat). Prints for
# each tool the seconds per picture, its ratio to the floor and to libvips, its peak resident
# memory (the largest of its processes) and its minor page faults per picture.
#
#   bench/job_bench.sh [COUNT] [WIDTH] [HEIGHT] [ROUNDS] [PERCENT]
#
# Defaults: 4 pictures of 4000 x 3000, 3 rounds, 50 %. Cubic (libvips' cubic, ImageMagick's
# Catmull-Rom), JPEG quality 80 for every tool; ZelResize smooths at 80 as its users do, the
# peers cannot smooth. The one-core rows run on core 0 (taskset -c 0), the two-core row on cores
# 0 and 1. Each round runs every tool in turn, so that a busy machine slows them alike, and each
# tool's best round counts. A zelresize-cli without --jobs runs its one-core row as it is and has
# no two-core row. Installs the peers first (scripts/setup --bench).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-4} width=${2:-4000} height=${3:-3000} rounds=${4:-3} percent=${5:-50}

. "$root/bench/bench_build.sh"
. "$root/bench/measure.sh"
bench_build zelresize-cli make-bench-album

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/album"
"$build/bin/make-bench-album" "$work/album" "$count" "$width" "$height"
pictures=("$work"/album/*.jpg)
cli="$build/bin/zelresize-cli"
# The program, not a wrapper that may stand before it on the PATH.
magick=$(command -v convert-im6.q16 || command -v convert)

# Each tool writes into a folder of its own, emptied before every run, and must fill it.
zel_run() {  # zel_run TOOL CORES [--jobs N]
  local tool=$1 cores=$2
  shift 2
  LC_ALL=C measured "$work/$tool.mem" taskset -c "$cores" "$cli" resize "$work/album/bench.zel" \
    --out "$work/$tool" --yes --unit percent --width "$percent" --height "$percent" \
    --method cubic --quality 80 --smoothing 80 "$@" >"$work/$tool.log" 2>&1 ||
    { cat "$work/$tool.log"; exit 1; }
  grep -q "^Wrote $count of $count picture" "$work/$tool.log" || { cat "$work/$tool.log"; exit 1; }
}
run_vips() {
  for f in "${pictures[@]}"; do
    measured "$work/vips.mem" taskset -c 0 vips resize "$f" "$work/vips/${f##*/}[Q=80]" \
      "$(echo "$percent / 100" | bc -l)" --kernel cubic
  done
}
run_magick() {
  for f in "${pictures[@]}"; do
    measured "$work/magick.mem" taskset -c 0 "$magick" "$f" -filter Catrom -resize "$percent%" \
      -quality 80 "$work/magick/${f##*/}"
  done
}
run_floor() {
  for f in "${pictures[@]}"; do
    measured "$work/floor.mem" taskset -c 0 djpeg "$f" |
      measured "$work/floor.mem" taskset -c 0 cjpeg -quality 80 >"$work/floor/${f##*/}"
  done
}
written() {  # written TOOL: every picture has a non-empty output
  local n
  n=$(find "$work/$1" -name '*.jpg' -size +0 | wc -l)
  [ "$n" -eq "$count" ] || { echo "$1 wrote $n of $count pictures" >&2; exit 1; }
}

if "$cli" resize --help | grep -q -- '--jobs'; then
  tools=(zel1 zel2 vips magick floor)
  run_zel1() { zel_run zel1 0 --jobs 1; }
  run_zel2() { zel_run zel2 0,1 --jobs 2; }
else
  tools=(zel1 vips magick floor)
  run_zel1() { zel_run zel1 0; }
fi

declare -A best
for ((round = 1; round <= rounds; round++)); do
  for tool in "${tools[@]}"; do
    rm -rf "${work:?}/$tool"
    mkdir "$work/$tool"
    start=$(date +%s.%N)
    "run_$tool"
    seconds=$(echo "($(date +%s.%N) - $start) / $count" | bc -l)
    written "$tool"
    if [ -z "${best[$tool]:-}" ] || [ "$(echo "$seconds < ${best[$tool]}" | bc)" -eq 1 ]; then
      best[$tool]=$seconds
    fi
  done
done

printf '%d photo-like pictures of %dx%d to %d %%, cubic, JPEG quality 80 (ZelResize smoothing 80,\n' \
  "$count" "$width" "$height" "$percent"
printf 'the peers do not smooth); best of %d interleaved rounds; floor = djpeg | cjpeg at full size\n' \
  "$rounds"
printf '%-20s %-6s %10s %8s %10s %12s %14s\n' tool cores s/picture "x floor" "x libvips" \
  "peak RSS MB" "faults/picture"
row() {  # row TOOL LABEL CORES
  if [ -z "${best[$1]:-}" ]; then
    printf '%-20s %-6s %10s\n' "$2" "$3" n/a
    return
  fi
  printf '%-20s %-6s %10.3f %8.2f %10.2f %12s %14s\n' "$2" "$3" "${best[$1]}" \
    "$(echo "${best[$1]} / ${best[floor]}" | bc -l)" "$(echo "${best[$1]} / ${best[vips]}" | bc -l)" \
    "$(peak_mb "$work/$1.mem")" "$(faults_per "$work/$1.mem" $((count * rounds)))"
}
row zel1 "ZelResize --jobs 1" 0
row zel2 "ZelResize --jobs 2" 0,1
row vips libvips 0
row magick ImageMagick 0
row floor "floor" 0
