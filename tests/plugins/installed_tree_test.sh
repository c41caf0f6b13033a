#!/usr/bin/env bash
# An installed tree finds its plug-ins from where its programs lie, wherever the tree was moved;
# beside the built programs lie only the plug-ins that are installed.
#   installed_tree_test.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$scratch/installed" >/dev/null
mv "$scratch/installed" "$scratch/moved"
cli="$scratch/moved/bin/zelresize-cli"

# A picture only a plug-in reads: a GIF of one white dot.
printf 'GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;' >"$scratch/dot.gif"
# Nothing from the machine's own installation or the caller's environment stands in.
run() { env -u ZELRESIZE_COMMON_FILES -u ZELRESIZE_DRIVES "$@"; }

run "$cli" picture "$scratch/dot.gif" "$scratch/moved.jpg" --unit dots --width 4 --height 4 ||
  fail "the moved tree did not read a GIF through its plug-in"
[ -s "$scratch/moved.jpg" ] || fail "the moved tree wrote no picture"

# A relative ZELRESIZE_COMMON_FILES is the working directory's.
libdir=$(cd "$scratch/moved" && find . -type d -path '*/ruduzir/plugin' | sed 's|/ruduzir/plugin$||')
[ -n "$libdir" ] || fail "no plug-in folder was installed"
mkdir "$scratch/elsewhere"
mv "$scratch/moved/bin" "$scratch/elsewhere/bin"
(cd "$scratch/moved" &&
  ZELRESIZE_COMMON_FILES="$libdir" "$scratch/elsewhere/bin/zelresize-cli" picture \
    "$scratch/dot.gif" "$scratch/relative.jpg" --unit dots --width 4 --height 4) ||
  fail "a relative ZELRESIZE_COMMON_FILES was not taken from the working directory"

# Every plug-in beside the built programs is one the tree installs: nothing else is loaded there.
built=$(cd "$build/bin" && ls -1 -- *.spi 2>/dev/null | sort)
installed=$(cd "$scratch/moved/$libdir/ruduzir/plugin" && ls -1 -- *.spi | sort)
[ "$built" = "$installed" ] ||
  fail "beside the built programs: $(echo $built); installed: $(echo $installed)"
echo "ok"
