#!/bin/sh
# Makes the manual page of zelresize-cli from its own help: the program's --help, and the --help
# of each command it lists under "Commands:" as a section of its own.
# Usage: man_page.sh PROGRAM OUTPUT
set -eu
program=$1
output=$2
include=$output.h2m

{
  echo '[COMMANDS]'
  for command in $("$program" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p'); do
    echo ".SS $command"
    echo '.nf'
    # Backslashes and lines that begin with a dot or a quote would be read as roff.
    "$program" "$command" --help | sed -e 's/\\/\\e/g' -e "s/^\\([.']\\)/\\\\\\&\\1/"
    echo '.fi'
  done
} >"$include"

help2man --no-info --name='batch-resizes the pictures of an album' --include="$include" \
  --output="$output" "$program"
rm -f "$include"
