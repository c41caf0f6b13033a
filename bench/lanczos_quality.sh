#!/usr/bin/env bash
# How close ZelResize's Lanczos-3 (and, for comparison, its cubic convolution), libvips'
# lanczos3 and ImageMagick's Lanczos come to an ideal downscale: PSNR and SSIM against a
# double-precision Lanczos-8 reference, and the aliasing left on a zone plate (see
# bench/lanczos_quality.cpp for the pictures and the measures).
#
#   bench/lanczos_quality.sh
#
# Three pictures of 2400 x 1800, each reduced to 50 %, 25 % and 37 %. Every tool reads the same
# lossless pixels (BMP for ZelResize, PPM for the others) and writes lossless output.
# Installs the peers first (scripts/setup --bench).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

. "$root/bench/bench_build.sh"
bench_build zelresize-cli lanczos-quality >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
quality="$build/bin/lanczos-quality"
"$quality" make "$work"

printf 'Against a Lanczos-8 reference in double precision; aliasing: RMS grey left where the zone\n'
printf 'plate is finer than the output can show (0 is ideal)\n\n'
printf '%-10s %5s  %-20s %7s %7s %9s\n' picture scale tool PSNR/dB SSIM aliasing
for picture in zoneplate photo detail; do
  zone=()
  if [ "$picture" = zoneplate ]; then zone=(--zoneplate); fi
  for percent in 50 25 37; do
    w=$((2400 * percent / 100)) h=$((1800 * percent / 100))
    out="$work/$picture-$percent"
    for method in lanczos3 cubic; do
      "$build/bin/zelresize-cli" picture "$work/$picture.bmp" "$out-$method.bmp" --unit dots \
        --width "$w" --height "$h" --no-keep-aspect --method "$method" >/dev/null
    done
    vips resize "$work/$picture.ppm" "$out-vips.ppm" "$(echo "$percent / 100" | bc -l)" --kernel lanczos3
    convert "$work/$picture.ppm" -filter Lanczos -resize "${w}x${h}!" "$out-magick.ppm"
    for tool in "ZelResize lanczos3:lanczos3.bmp" "ZelResize cubic:cubic.bmp" \
      "libvips lanczos3:vips.ppm" "ImageMagick Lanczos:magick.ppm"; do
      read -r psnr ssim alias < <("$quality" score "$work/$picture.ppm" "$out-${tool#*:}" "${zone[@]}")
      printf '%-10s %4d%%  %-20s %7s %7s %9s\n' "$picture" "$percent" "${tool%%:*}" "$psnr" "$ssim" "${alias:--}"
    done
  done
done
