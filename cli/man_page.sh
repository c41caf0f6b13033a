#!/bin/sh
# Makes the manual page of zelresize-cli from its own help: the program's --help, and the --help
# of each command it lists under "Commands:" as a section of its own, then the examples below.
# Each command's help becomes roff that man fills to the reader's width: its lists of arguments
# and options become tagged paragraphs, and its other paragraphs are filled, so that no line of
# the page runs past the width of the terminal (80 columns or fewer).
# Usage: man_page.sh PROGRAM OUTPUT
set -eu
program=$1
output=$2
include=$output.h2m

# One command's --help as roff. A list ("Options:" and its entries up to the next empty line)
# has each name in the first 32 columns after two spaces and its description from column 35 on,
# or on the lines after a longer name.
help_as_roff() {
  LC_ALL=C awk '
    function roff(text) {
      gsub(/\\/, "\\e", text)
      gsub(/-/, "\\-", text)
      # A line that begins with a dot or a quote would be read as a request.
      if (text ~ /^[.\047]/) text = "\\&" text
      return text
    }
    function trimmed(text) {
      sub(/ +$/, "", text)
      return text
    }
    /^$/ { inList = 0; paragraph = 1; next }
    /^Usage: / { print ".PP"; print roff($0); paragraph = 1; next }
    /^[A-Z][A-Za-z ]*:$/ && paragraph { inList = 1; print ".PP"; print "\\fB" $0 "\\fR"; next }
    inList && substr($0, 1, 34) ~ /^ +$/ && substr($0, 35, 1) != " " {
      sub(/^ +/, "")
      print roff($0)
      next
    }
    inList && /^  [^ ]/ {
      print ".TP"
      # A name too long for its column fills the line, and its description follows.
      both = length($0) > 34 && substr($0, 34, 1) == " "
      print "\\fB" roff(trimmed(both ? substr($0, 3, 31) : substr($0, 3))) "\\fR"
      if (both) print roff(substr($0, 35))
      next
    }
    {
      if (paragraph) print ".PP"
      paragraph = 0
      # A line indented in the help (a table row) begins a line of its own on the page too.
      if (/^ /) print ".br"
      print roff($0)
    }
  '
}

{
  echo '[COMMANDS]'
  # Paths and option names read best unbroken, and the paragraphs ragged.
  echo '.nh'
  echo '.ad l'
  for command in $("$program" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p'); do
    echo ".SS $command"
    "$program" "$command" --help | help_as_roff
  done
  cat <<'EOF'
[EXAMPLES]
An album of the pictures in ~/photos in name order, its second picture
turned a quarter turn clockwise, resized into ~/photos/small to fit 1024
by 768 pixels (a smaller picture keeps its size); then the new album,
RS_trip.zel, is shown:
.PP
.RS 4
.nf
zelresize\-cli new ~/photos/trip.zel ~/photos \-\-title "Summer trip"
zelresize\-cli set ~/photos/trip.zel \-\-item 2 \-\-transform 1
zelresize\-cli resize ~/photos/trip.zel \-\-out ~/photos/small \e
    \-\-unit dots \-\-width 1024 \-\-height 768 \-\-no\-enlarge
zelresize\-cli info ~/photos/small/RS_trip.zel
.fi
.RE
.PP
Web copies of a folder of photos and of its sub-folders, without an album
made first: each 1600 pixels wide (or as wide as it is), as high as its
aspect makes it, reduced sharply by Lanczos-3 and written as JPEG at
quality 85 into ~/web, with the album RS_photos.zel that lists them:
.PP
.RS 4
.nf
zelresize\-cli resize ~/photos \-\-recursive \-\-out ~/web \e
    \-\-unit dots \-\-width 1600 \-\-no\-enlarge \e
    \-\-method lanczos3 \-\-quality 85
.fi
.RE
.PP
Half-size copies for a web page that ignores colour profiles, converted to
sRGB, keeping the camera's EXIF data (without the GPS position, sized as
written) and the comments:
.PP
.RS 4
.nf
zelresize\-cli resize ~/photos \-\-out ~/web \-\-colour srgb \e
    \-\-keep\-metadata exif,comment
.fi
.RE
EOF
} >"$include"

help2man --no-info --name='batch-resizes the pictures of an album' --include="$include" \
  --output="$output" "$program"
rm -f "$include"
