#!/usr/bin/env bash
# What one picture costs in memory: `zelresize-cli picture` reduces a photo-like JPEG of each kind
# (baseline 4:2:0, progressive 4:2:0, progressive 4:4:4, grey; and the baseline and progressive
# 4:4:4 ones turned a quarter, which still holds the whole picture) to 50 %, cubic, and the peak
# resident memory and minor page faults of each run are printed against the goal of 100 MB per
# picture.
#
#   bench/picture_memory.sh [WIDTH] [HEIGHT]
#
# Default: 4000 x 3000 (12 megapixels). The kinds are made with cjpeg at quality 90 from one
# picture of make-bench-album, decoded by djpeg.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
width=${1:-4000} height=${2:-3000}
goal_mb=100

. "$root/bench/bench_build.sh"
. "$root/bench/measure.sh"
bench_build zelresize-cli make-bench-album

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/make-bench-album" "$work" 1 "$width" "$height"
djpeg "$work/photo1.jpg" >"$work/photo.ppm"

kinds=("baseline 4:2:0" "progressive 4:2:0" "progressive 4:4:4" "grey" "baseline, turned"
  "prog. 4:4:4, turned")
declare -A options=(
  ["baseline 4:2:0"]=""
  ["progressive 4:2:0"]="-progressive"
  ["progressive 4:4:4"]="-progressive -sample 1x1"
  ["grey"]="-grayscale"
  ["baseline, turned"]=""
  ["prog. 4:4:4, turned"]="-progressive -sample 1x1"
)
declare -A transform=(["baseline, turned"]=1 ["prog. 4:4:4, turned"]=1)

printf '%dx%d JPEG to 50 %%, cubic, with zelresize-cli picture; goal: at most %d MB\n' \
  "$width" "$height" "$goal_mb"
printf '%-20s %12s %14s %8s\n' kind "peak RSS MB" "minor faults" goal
for i in "${!kinds[@]}"; do
  kind=${kinds[$i]}
  # shellcheck disable=SC2086 # the options are a list of words
  cjpeg -quality 90 ${options[$kind]} "$work/photo.ppm" >"$work/in$i.jpg"
  log="$work/picture$i.mem"
  LC_ALL=C measured "$log" "$build/bin/zelresize-cli" picture "$work/in$i.jpg" "$work/out$i.jpg" \
    --unit percent --width 50 --height 50 --method cubic --transform "${transform[$kind]:-0}" \
    >"$work/picture.log" 2>&1 || { cat "$work/picture.log"; exit 1; }
  [ -s "$work/out$i.jpg" ] || { echo "no output for $kind" >&2; exit 1; }
  peak=$(peak_mb "$log")
  verdict=missed
  [ "$(echo "$peak <= $goal_mb" | bc)" -eq 1 ] && verdict=met
  printf '%-20s %12s %14s %8s\n' "$kind" "$peak" "$(faults_per "$log" 1)" "$verdict"
done
