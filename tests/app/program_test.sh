#!/usr/bin/env bash
# The zelresize executable from outside: --help and --version without any display, an album name
# that cannot be program text (the program starts and tells it in its window), an album with a
# drive mapping before it, and a quit signal ending the running program with exit code 0.
#   program_test.sh ZELRESIZE SAMPLE_ALBUM
set -euo pipefail
program=$1
album=$2

help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --help)
grep -q "album" <<<"$help" || { echo "--help does not mention the album argument"; exit 1; }
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --version)
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "--version printed '$version'"; exit 1; }

# An album whose name the program's text cannot hold starts the program all the same, so that a
# double-click in a file manager does not look dead: its window tells why in a box, and the
# program runs until it is asked to quit.
QT_QPA_PLATFORM=offscreen "$program" /tmp/café.zel 2>/dev/null &
pid=$!
sleep 2
if ! kill -0 "$pid" 2>/dev/null; then
  status=0
  wait "$pid" || status=$?
  echo "café.zel ended the program with $status"
  exit 1
fi
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[[ $status -eq 0 ]] || { echo "SIGTERM over the box ended the program with $status"; exit 1; }

# A --drive before the album takes its one mapping only.
QT_QPA_PLATFORM=offscreen "$program" --drive "Q=$(dirname "$album")" "$album" &
pid=$!
sleep 2
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[[ $status -eq 0 ]] || { echo "SIGTERM ended the program with $status"; exit 1; }
echo "ok"
