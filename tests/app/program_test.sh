#!/usr/bin/env bash
# The zelresize executable from outside: --help and --version without any display, an album name
# that cannot be program text (refused in English, whatever the locale), an album with a drive
# mapping before it, and a quit signal ending the running program with exit code 0.
#   program_test.sh ZELRESIZE SAMPLE_ALBUM
set -euo pipefail
program=$1
album=$2

help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --help)
grep -q "album" <<<"$help" || { echo "--help does not mention the album argument"; exit 1; }
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --version)
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "--version printed '$version'"; exit 1; }

# An album whose name the program's text cannot hold is refused, not opened with '?' in its name.
status=0
refusal=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" /tmp/café.zel 2>&1) || status=$?
[[ $status -eq 2 && $refusal == *"'é' has no form"* ]] || { echo "café.zel: $status $refusal"; exit 1; }
# It shares its command-line options with zelresize-cli, but not zelresize-cli's Japanese.
status=0
refusal=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LANG=ja_JP.UTF-8 LANGUAGE=ja \
  "$program" /tmp/café.zel 2>&1) || status=$?
[[ $status -eq 2 && $refusal == *"'é' has no form"* ]] || { echo "café.zel in ja: $status $refusal"; exit 1; }

# A --drive before the album takes its one mapping only.
QT_QPA_PLATFORM=offscreen "$program" --drive "Q=$(dirname "$album")" "$album" &
pid=$!
sleep 2
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[[ $status -eq 0 ]] || { echo "SIGTERM ended the program with $status"; exit 1; }
echo "ok"
