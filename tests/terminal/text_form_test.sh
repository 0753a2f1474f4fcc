#!/bin/bash
# The listing on a real terminal (a tmux pane of 100x70), and in a pipe.
# In a UTF-8 locale `korvide TABLE /o` must draw every row of every page in
# place, from column 1, exactly as the design's listing reads through
# Python's cp437 codec, its last page ending after its last row; in the C
# locale the same rows are drawn with an ASCII frame; a field name full of
# escape sequences must show as pictures (or "?") and change nothing on the
# screen. Through a pipe the locale decides between the text form and the
# design's bytes.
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
# whose only locale variable is LANG=LOCALE; the screen, with the lines that
# scrolled away, lands in NAME.pane, with its attributes as escape sequences
# in NAME.attrs. Standard error, and with it the console colour, goes to
# NAME.err: only the listing is on the screen.
show() {
  local name=$1 dir=$2 lang=$3
  shift 3
  tmx new-session -d -s "$name" -x 100 -y 70 \
    "cd $(printf %q "$dir") && env LANG=$lang TZ=UTC0 $(printf '%q ' "$korvide" "$@") 2>$(printf %q "$scratch/$name.err"); echo RC=\$?; tmux -u -S $(printf %q "$sockdir/s") wait-for -S $name; exec sleep 3600"
  timeout 20 tmux -S "$sockdir/s" wait-for "$name" || fail "$name: the run did not end within 20 s"
  tmx capture-pane -p -S - -t "$name" | sed 's/ *$//' >"$scratch/$name.pane"
  tmx capture-pane -p -e -S - -t "$name" >"$scratch/$name.attrs"
  tmx kill-session -t "$name"
}

# The text form (or with "plain-form" the ASCII one) of the design's
# listing on standard input as a terminal gets it: on the last page the
# empty framed rows that only fill it up to its length are left out (those
# right above the index section, and those right above the bottom border but
# the section's own closing one; the page top is kept).
at_terminal() {
  /usr/bin/python3 "$reference" "${1:-text-form}" | /usr/bin/python3 -c '
import re, sys
text = sys.stdin.read()
cut = text.rfind("\f") if text.endswith("\f") else len(text)
cut = text.rfind("\f", 0, cut) + 1
head, rows = text[:cut], text[cut:].split("\n")
empty = re.compile(r"^[║|] {38}[│| ] {39}[║|]$")
keep = [True] * len(rows)
bottom = max(i for i, r in enumerate(rows) if r[:2] in ("╚═", "+="))
section = next((i for i, r in enumerate(rows) if "INDEXES" in r), bottom)
def drop_above(end, lowest):
    while end > lowest and empty.match(rows[end - 1]):
        end -= 1
        keep[end] = False
lowest = 3
if section < bottom:
    drop_above(section, lowest)
    lowest = section + 1
    while lowest < bottom and not empty.match(rows[lowest]):
        lowest += 1
    lowest += 1
drop_above(bottom, lowest)
sys.stdout.write(head + "\n".join(r for r, k in zip(rows, keep) if k))
'
}

# expect_listing NAME LIST_FILE [plain-form]: the screen of NAME begins with
# the rows of the design's LIST_FILE as a terminal gets them, one row per
# line. The last page ends with a line end and the form feed, which the
# terminal takes as one more line feed; the shell's RC line starts in the
# first column below. Nothing went to standard error.
expect_listing() {
  local name=$1
  {
    at_terminal "${3:-}" <"$2" | tr '\f' '\n' | sed 's/ *$//'
    printf 'RC=0\n'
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
# The short last page: the fields, at once the index section, the bottom;
# the table's name and date are still on the screen.
[ "$(grep -c '^║ *║$' "$scratch/utf8.pane")" = 2 ] ||
  fail "utf8: the last page keeps filler rows (only the page top's and the section's are wanted)"
grep -A1 '5  ACTIVE' "$scratch/utf8.pane" | grep -q '^╟── INDEXES' ||
  fail "utf8: the index section does not follow the last field row"
[ "$(sed -n 1p "$scratch/utf8.pane")" = "$(sed -n 1p "$scratch/utf8.want")" ] ||
  fail "utf8: the top border is not the first line on the screen"

# In the C locale the frame is ASCII: the same rows, nothing the terminal
# cannot show.
show c_locale "$table" C CUSTOMER /o
expect_listing c_locale "$table/CUSTOMER.STR" plain-form
grep -qx '+================================ CUSTOMER.DBF ================================+' \
  "$scratch/c_locale.pane" || fail "c_locale: no ASCII top border in place"
grep -q '| # of Records 1,234            Header Size 194                 Record Size 56 |' \
  "$scratch/c_locale.pane" || fail "c_locale: the summary line is not framed with |"
LC_ALL=C grep -q '[^ -~]' "$scratch/c_locale.pane" && fail "c_locale: a byte outside ASCII on the screen"

# With --cp437 a UTF-8 terminal gets the design's bytes (noise, as asked).
show cp437 "$table" C.UTF-8 CUSTOMER /o --cp437
grep -q '# of Records 1,234            Header Size 194' "$scratch/cp437.pane" ||
  fail "cp437: the listing's text is not on the screen"
grep -q '[╔║═]' "$scratch/cp437.pane" && fail "cp437: box characters drawn from the design's bytes"

# Through a pipe: the text form in a UTF-8 locale, the design's bytes in C or
# with --cp437; the pages whole.
(cd "$table" && env LANG=C.UTF-8 TZ=UTC0 "$korvide" CUSTOMER /o </dev/null | cat >"$scratch/pipe.utf8")
/usr/bin/python3 "$reference" text-form <"$table/CUSTOMER.STR" >"$scratch/pipe.want"
cmp -s "$scratch/pipe.utf8" "$scratch/pipe.want" || fail "pipe: LANG=C.UTF-8 does not give the text form"
for setting in "LANG=C" "LANG=C.UTF-8 --cp437"; do
  (cd "$table" && env ${setting%% *} TZ=UTC0 "$korvide" CUSTOMER /o ${setting#"${setting%% *}"} \
    </dev/null | cat >"$scratch/pipe.design")
  cmp -s "$scratch/pipe.design" "$table/CUSTOMER.STR" || fail "pipe: $setting does not give the design's bytes"
done

# Two pages of 150 fields: every page's frame starts in the first column and
# every framed row is 80 columns wide (a page that started behind the page
# number would wrap in a pane of 100).
wide=$scratch/wide
mkdir -p "$wide"
/usr/bin/python3 - "$wide/WIDE.DBF" <<'PY'
import struct, sys
count = 150
header = struct.pack("<B3BIHH20x", 3, 126, 1, 15, 0, 32 + 32 * count + 1, 1 + 5 * count)
fields = b"".join(b"F%03d" % i + b"\0" * 7 + b"C" + b"\0" * 4 + bytes([5, 0]) + b"\0" * 14
                  for i in range(1, count + 1))
open(sys.argv[1], "wb").write(header + fields + b"\r\x1a")
PY
TZ=UTC0 touch -d '1996-03-15 14:05:32' "$wide/WIDE.DBF"
(cd "$wide" && TZ=UTC0 "$korvide" WIDE </dev/null) || fail "no design listing of WIDE"
show wide "$wide" C.UTF-8 WIDE /o
expect_listing wide "$wide/WIDE.STR"
[ "$(grep -c '╔' "$scratch/wide.pane")" = 2 ] || fail "wide: not two top borders on the screen"
[ "$(grep -c '^╔═' "$scratch/wide.pane")" = 2 ] || fail "wide: a page's top border is not in column 1"
/usr/bin/python3 -c '
import sys
rows = open(sys.argv[1], encoding="utf-8").read().splitlines()
sys.exit(any(r[:1] and r[:1] in "║╔╚╟" and len(r) != 80 for r in rows))' "$scratch/wide.pane" ||
  fail "wide: a framed row is not 80 columns in place"
grep -q '^ *Page 2$' "$scratch/wide.pane" || fail "wide: no page 2"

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
show hostile_c "$hostile" C CTRL /o
grep -qF '|   2  ??[31MRED  Character     4' "$scratch/hostile_c.pane" ||
  fail "hostile_c: the field name does not show its control bytes as ?"
grep -q $'\033' "$scratch/hostile_c.attrs" && fail "hostile_c: the names changed the screen's attributes"

[ $failed -eq 0 ] && echo "the text form looks right on a terminal"
exit $failed
