#!/bin/bash
# The listing on a real terminal (a tmux pane of 100x70): in a UTF-8 locale
# `korvide TABLE /o` must draw every row of the page in place, exactly as the
# design's listing reads through Python's cp437 codec; in the C locale the
# design's bytes go out unchanged; and a field name full of escape sequences
# must show as pictures and change nothing on the screen.
# usage: text_form_test.sh KORVIDE SCRATCH_DIR SAMPLE_DIR REFERENCE_PY
set -u
korvide=$1 scratch=$2 sample=$3 reference=$4
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

command -v tmux >/dev/null 2>&1 ||
  { echo "FAIL: tmux is not installed (Debian package tmux)" >&2; exit 1; }
[ -x /usr/bin/python3 ] || { echo "FAIL: no /usr/bin/python3 for the reference" >&2; exit 1; }
[ -x "$korvide" ] || { echo "FAIL: no program at $korvide" >&2; exit 1; }

rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
sockdir=$(mktemp -d /tmp/korvide-tmux.XXXXXX) || exit 1  # a socket path must stay short
trap 'tmux -S "$sockdir/s" kill-server >/dev/null 2>&1; rm -rf "$sockdir"' EXIT
tmx() { tmux -u -S "$sockdir/s" "$@"; }
env -i PATH=/usr/bin:/bin HOME="$scratch" tmux -u -S "$sockdir/s" -f /dev/null \
  new-session -d -s keep -x 100 -y 70 'sleep 3600' || { echo "FAIL: tmux does not start" >&2; exit 1; }

# show NAME DIR LOCALE ARGS...: runs korvide with ARGS in DIR in a fresh pane
# whose only locale variable is LANG=LOCALE; the screen lands in NAME.pane,
# with its attributes as escape sequences in NAME.attrs. Standard error, and
# with it the console colour, goes to NAME.err: only the listing is on the
# screen.
show() {
  local name=$1 dir=$2 lang=$3
  shift 3
  tmx new-session -d -s "$name" -x 100 -y 70 \
    "cd $(printf %q "$dir") && env LANG=$lang TZ=UTC0 $(printf '%q ' "$korvide" "$@") 2>$(printf %q "$scratch/$name.err"); echo RC=\$?; tmux -u -S $(printf %q "$sockdir/s") wait-for -S $name; exec sleep 3600"
  timeout 20 tmux -S "$sockdir/s" wait-for "$name" || fail "$name: the run did not end within 20 s"
  tmx capture-pane -p -t "$name" | sed 's/ *$//' >"$scratch/$name.pane"
  tmx capture-pane -p -e -t "$name" >"$scratch/$name.attrs"
  tmx kill-session -t "$name"
}

# expect_listing NAME LIST_FILE: the screen of NAME begins with the rows of
# the design's LIST_FILE through the reference, one row per line. The final
# form feed moves the cursor down a line and leaves it in its column, 50; the
# run then ends that line, so the shell's RC line starts in the first column
# of the line below. Nothing went to standard error.
expect_listing() {
  local name=$1
  {
    /usr/bin/python3 "$reference" text-form <"$2" | tr '\f' '\n' | sed 's/ *$//'
    printf '\nRC=0\n'
  } >"$scratch/$name.want"
  head -n "$(wc -l <"$scratch/$name.want")" "$scratch/$name.pane" >"$scratch/$name.got"
  cmp -s "$scratch/$name.want" "$scratch/$name.got" ||
    fail "$name: the screen is not the listing: $(diff "$scratch/$name.want" "$scratch/$name.got" | head -5)"
  [ -s "$scratch/$name.err" ] && fail "$name: the run wrote to standard error: $(cat "$scratch/$name.err")"
}

table=$scratch/table
mkdir -p "$table" && cp "$sample"/CUSTOMER.DBF "$sample"/CUSTOMER.CDX "$table"/
TZ=UTC0 touch -d '1996-03-15 14:05:32' "$table/CUSTOMER.DBF"
(cd "$table" && TZ=UTC0 "$korvide" CUSTOMER </dev/null) || fail "no design listing of the sample"

show utf8 "$table" C.UTF-8 CUSTOMER /o
expect_listing utf8 "$table/CUSTOMER.STR"
grep -qx '╚══════════════════════════════════════════════════════════════════════════════╝' \
  "$scratch/utf8.pane" || fail "utf8: the bottom border is not on the screen in place"

# In the C locale the design's bytes go out as they are: the letters show,
# the frame is not drawn as box characters.
show c_locale "$table" C CUSTOMER /o
grep -q '# of Records 1,234            Header Size 194' "$scratch/c_locale.pane" ||
  fail "c_locale: the listing's text is not on the screen"
grep -q '[╔║═]' "$scratch/c_locale.pane" && fail "c_locale: box characters drawn without a UTF-8 locale"
grep -q 'RC=0$' "$scratch/c_locale.pane" || fail "c_locale: the run did not end with 0"

# Field names that would clear the screen, delete lines and set the title.
hostile=$scratch/hostile
mkdir -p "$hostile"
/usr/bin/python3 - "$hostile/CTRL.DBF" <<'PY'
import struct, sys
names = [b"\x1b[2J\x1b[H", b"\x07\x1b[31MRED", b"\x1b]0;X\x07"]
header = struct.pack("<B3BIHH20x", 3, 126, 1, 15, 0, 32 + 32 * len(names) + 1, 1 + 4 * len(names))
fields = b"".join(n.ljust(11, b"\0") + b"C" + b"\0" * 4 + bytes([4, 0]) + b"\0" * 14 for n in names)
open(sys.argv[1], "wb").write(header + fields + b"\r\x1a")
PY
TZ=UTC0 touch -d '1996-03-15 14:05:32' "$hostile/CTRL.DBF"
(cd "$hostile" && TZ=UTC0 "$korvide" CTRL </dev/null) || fail "no design listing of CTRL"
show hostile "$hostile" en_US.UTF-8 CTRL /o
expect_listing hostile "$hostile/CTRL.STR"
grep -qF '║   2  •←[31MRED  Character     4' "$scratch/hostile.pane" ||
  fail "hostile: the field name does not show as its pictures"
grep -q $'\033' "$scratch/hostile.attrs" && fail "hostile: the names changed the screen's attributes"

[ $failed -eq 0 ] && echo "the text form looks right on a terminal"
exit $failed
