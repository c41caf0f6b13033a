#!/usr/bin/env bash
# The whole job against its peers and against the codec's floor, at each scale a user picks:
# resizes an album of photo-like JPEG pictures with zelresize-cli (--jobs 1 on one core, --jobs 2
# on two), and the same pictures to the same size with libvips and ImageMagick.
#
# The floor is what no resizing job can beat: djpeg decoding the source in full, plus cjpeg
# encoding the picture already brought to the output's size, with ZelResize's quality and
# smoothing. On two cores the floor and libvips run as two processes at once, each taking every
# other picture.
#
#   bench/job_bench.sh [COUNT] [WIDTH] [HEIGHT] [ROUNDS]
#
# Defaults: 4 pictures of 4000 x 3000, 3 rounds; scales 25 %, 37 %, 50 % and 1024 x 768 dots.
# Cubic (libvips' cubic, ImageMagick's Catmull-Rom), JPEG quality 80 for every tool; ZelResize
# and the floor's encoder smooth at 80 as ZelResize's users do, the peers cannot smooth. The
# one-core rows run on core 0 (taskset -c 0), the two-core rows on cores 0 and 1. Each round runs
# every tool at every scale in turn, so that a busy machine slows them alike, and each tool's best
# round counts. Prints seconds per picture, the ratios to the floor and to libvips, and
# ZelResize's peak resident memory. Beside the wall-clock ratios it prints the ratios of processor
# time (user + system, of every process a tool starts), which other work on a busy machine
# disturbs far less; on two cores only the wall clock shows how well both cores are used.
# Installs the peers first (scripts/setup --bench).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-4} width=${2:-4000} height=${3:-3000} rounds=${4:-3}
quality=80 smoothing=80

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

scales=(25 37 50 1024x768)
label() { case $1 in *x*) echo "${1/x/ x } dots" ;; *) echo "$1 %" ;; esac; }
out_width() { case $1 in *x*) echo "${1%x*}" ;; *) echo "$1 * $width / 100" | bc ;; esac; }
out_height() { case $1 in *x*) echo "${1#*x}" ;; *) echo "$1 * $height / 100" | bc ;; esac; }

# Each run writes into a folder of its own, emptied before it, and must fill it.
zel_run() {  # zel_run SCALE TOOL CORES [--jobs N]
  local scale=$1 tool=$2 cores=$3 size
  shift 3
  case $scale in
    *x*) size=(--unit dots --width "${scale%x*}" --height "${scale#*x}" --no-keep-aspect) ;;
    *) size=(--unit percent --width "$scale" --height "$scale") ;;
  esac
  LC_ALL=C measured "$work/$tool-$scale.mem" taskset -c "$cores" "$cli" resize \
    "$work/album/bench.zel" --out "$work/out" --yes "${size[@]}" --method cubic \
    --quality "$quality" --smoothing "$smoothing" "$@" >"$work/zel.log" 2>&1 ||
    { cat "$work/zel.log"; exit 1; }
  grep -q "^Wrote $count of $count picture" "$work/zel.log" || { cat "$work/zel.log"; exit 1; }
}
vips_one() {  # vips_one SCALE CORES PICTURE
  local x y
  x=$(echo "$(out_width "$1") / $width" | bc -l)
  y=$(echo "$(out_height "$1") / $height" | bc -l)
  taskset -c "$2" vips resize "$3" "$work/out/${3##*/}[Q=$quality]" "$x" --vscale "$y" \
    --kernel cubic
}
floor_one() {  # floor_one SCALE CORES PICTURE: decode in full, encode the output-size picture
  taskset -c "$2" djpeg "$3" >/dev/null
  taskset -c "$2" cjpeg -quality "$quality" -smooth "$smoothing" \
    "$work/small-$1/${3##*/}.ppm" >"$work/out/${3##*/}"
}
# Every picture on one core, or every other picture in each of two processes at once.
one_process() {  # one_process FUNCTION SCALE
  for f in "${pictures[@]}"; do "$1" "$2" 0 "$f"; done
}
two_processes() {  # two_processes FUNCTION SCALE
  local i
  for half in 0 1; do
    (for ((i = half; i < count; i += 2)); do "$1" "$2" 0,1 "${pictures[$i]}"; done) &
  done
  wait
}
run_zel1() { zel_run "$1" zel1 0 --jobs 1; }
run_zel2() { zel_run "$1" zel2 0,1 --jobs 2; }
run_vips1() { one_process vips_one "$1"; }
run_vips2() { two_processes vips_one "$1"; }
run_magick() {
  local size
  case $1 in *x*) size="$1!" ;; *) size="$1%" ;; esac
  for f in "${pictures[@]}"; do
    taskset -c 0 "$magick" "$f" -filter Catrom -resize "$size" -quality "$quality" \
      "$work/out/${f##*/}"
  done
}
run_floor1() { one_process floor_one "$1"; }
run_floor2() { two_processes floor_one "$1"; }

# The floor's encoder takes the pictures at the output's size: ZelResize's own output, decoded.
for scale in "${scales[@]}"; do
  rm -rf "$work/out" && mkdir "$work/out" "$work/small-$scale"
  zel_run "$scale" prepare 0 --jobs 1
  for f in "${pictures[@]}"; do
    n=${f##*/photo} n=${n%.jpg}
    djpeg "$(printf '%s/out/OutGrp%05d.jpg' "$work" "$((n - 1))")" >"$work/small-$scale/${f##*/}.ppm"
  done
done

tools=(zel1 zel2 vips1 vips2 magick floor1 floor2)
declare -A best cpu
# Keeps the smaller of a figure's rounds: keep_best ARRAY KEY SECONDS.
keep_best() {
  local -n figures=$1
  if [ -z "${figures[$2]:-}" ] || [ "$(echo "$3 < ${figures[$2]}" | bc)" -eq 1 ]; then
    figures[$2]=$3
  fi
}
TIMEFORMAT='%R %U %S'
for ((round = 1; round <= rounds; round++)); do
  for scale in "${scales[@]}"; do
    for tool in "${tools[@]}"; do
      rm -rf "$work/out" && mkdir "$work/out"
      # Wall clock, and the processor time of the tool's processes, which the shell waits for.
      { time "run_$tool" "$scale"; } 2>"$work/time"
      read -r wall user system < <(tail -n 1 "$work/time")
      n=$(find "$work/out" -name '*.jpg' -size +0 | wc -l)
      [ "$n" -eq "$count" ] || { echo "$tool wrote $n of $count pictures" >&2; exit 1; }
      keep_best best "$tool-$scale" "$(echo "$wall / $count" | bc -l)"
      keep_best cpu "$tool-$scale" "$(echo "($user + $system) / $count" | bc -l)"
    done
  done
done

printf '%d photo-like pictures of %dx%d, cubic, JPEG quality %d, ZelResize smoothing %d (the\n' \
  "$count" "$width" "$height" "$quality" "$smoothing"
printf 'peers do not smooth); best of %d interleaved rounds; load average %s\n' "$rounds" \
  "$(cut -d' ' -f1-3 /proc/loadavg)"
printf 'floor = djpeg of the source in full + cjpeg -quality %d -smooth %d of the output-size picture\n' \
  "$quality" "$smoothing"
ratio() { printf '%.2f' "$(echo "${best[$1-$3]} / ${best[$2-$3]}" | bc -l)"; }
cpu_ratio() { printf '%.2f' "$(echo "${cpu[$1-$3]} / ${cpu[$2-$3]}" | bc -l)"; }
secs() { printf '%.3f' "${best[$1-$2]}"; }

printf '(wall-clock seconds per picture; "cpu x" are the ratios of processor time)\n'
printf '\nOne core (core 0)\n'
printf '%-16s %6s %9s %7s %7s %7s %9s %7s %11s %7s\n' scale floor ZelResize "x floor" \
  "cpu x" libvips "x libvips" "cpu x" ImageMagick "peak MB"
for s in "${scales[@]}"; do
  printf '%-16s %6s %9s %7s %7s %7s %9s %7s %11s %7s\n' "$(label "$s")" "$(secs floor1 "$s")" \
    "$(secs zel1 "$s")" "$(ratio zel1 floor1 "$s")" "$(cpu_ratio zel1 floor1 "$s")" \
    "$(secs vips1 "$s")" "$(ratio zel1 vips1 "$s")" "$(cpu_ratio zel1 vips1 "$s")" \
    "$(secs magick "$s")" "$(peak_mb "$work/zel1-$s.mem")"
done
printf '\nTwo cores (cores 0,1: ZelResize --jobs 2; the floor and libvips as two processes)\n'
printf '%-16s %6s %9s %7s %7s %7s %9s %7s %7s\n' scale floor ZelResize "x floor" "cpu x" \
  libvips "x libvips" "cpu x" "peak MB"
for s in "${scales[@]}"; do
  printf '%-16s %6s %9s %7s %7s %7s %9s %7s %7s\n' "$(label "$s")" "$(secs floor2 "$s")" \
    "$(secs zel2 "$s")" "$(ratio zel2 floor2 "$s")" "$(cpu_ratio zel2 floor2 "$s")" \
    "$(secs vips2 "$s")" "$(ratio zel2 vips2 "$s")" "$(cpu_ratio zel2 vips2 "$s")" \
    "$(peak_mb "$work/zel2-$s.mem")"
done
