#!/bin/bash
# The README shows what the program really prints: its listing picture is the
# sample table's listing (with the table file dated as the picture says), and
# its failure-report example, run command by command as written, prints the
# console text shown.
# usage: readme_examples_test.sh SOURCE_DIR KORVIDE SCRATCH_DIR
set -u
source=$1 korvide=$(realpath "$2") scratch=$3
readme=$source/README.md
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

rm -rf "$scratch" && mkdir -p "$scratch/examples" || exit 1
cp "$source"/examples/CUSTOMER.DBF "$source"/examples/CUSTOMER.CDX "$scratch/examples/" || exit 1
bin=$scratch/bin
mkdir -p "$bin" && ln -s "$(realpath "$korvide")" "$bin/korvide" || exit 1
export TZ=UTC LC_ALL=C.UTF-8

# as_shown: the console or listing text as the README shows it: no CR, no form
# feed, no blanks at line ends, no empty lines at the start or the end.
as_shown() {
  tr -d '\r\f' | awk '{ sub(/[[:space:]]+$/, ""); print }' | sed -e '/./,$!d' | tac | sed -e '/./,$!d' | tac
}

# The listing picture: from the frame's top line to "Page 1", four blanks in;
# a line "⋮" stands for the run of empty framed rows left out.
picture=$(sed -n '/^    ╔/,/^ *Page 1/p' "$readme" | sed 's/^    //' | as_shown)
[ -n "$picture" ] || fail "README.md has no listing picture (a frame from ╔ to Page 1)"
date=$(sed -n '2s/^║ \([A-Za-z]*, [A-Za-z]* [0-9]*, [0-9]*\) *\([0-9]*:[0-9]* [ap]m\) ║$/\1 \2/p' <<<"$picture")
if [ -z "$date" ]; then
  fail "the picture's second line does not give a date and time: $(sed -n 2p <<<"$picture")"
else
  touch -d "$(sed 's/ \([ap]m\)$/\1/' <<<"$date")" "$scratch/examples/CUSTOMER.DBF" ||
    fail "cannot date the sample table $date"
  listing=$(cd "$scratch" && "$korvide" examples/CUSTOMER /u /o 2>&1 </dev/null |
    as_shown |
    awk '/^║ +║$/ { empty[++n] = $0; next }
         { if (n > 1) print "⋮"; else if (n == 1) print empty[1]; n = 0; print }')
  [ "$listing" = "$picture" ] ||
    fail "the README's listing picture is not what korvide examples/CUSTOMER /u /o prints; make README.md show what the program prints (< README, > program):"$'\n'"$(
      diff <(echo "$picture") <(echo "$listing"))"
fi

# The failure report example: the lines beginning with "$ " in the block, run
# in order in one shell, then the console text shown after them.
block=$(sed -n '/^      \$ mkdir cut /,/^[^ ]/p' "$readme" | sed '$d' | sed -n '/^      /p;/^$/p' |
  sed 's/^      //')
commands=$(sed -n 's/^\$ //p' <<<"$block")
shown=$(sed '/^\$ /d' <<<"$block" | as_shown)
if [ -z "$commands" ] || [ -z "$shown" ]; then
  fail "README.md has no failure report example (a block starting '\$ mkdir cut ')"
else
  console=$(cd "$scratch" && PATH=$bin:$PATH bash -c "$commands" 2>&1 | as_shown)
  [ "$console" = "$shown" ] ||
    fail "the README's failure report example (under \"The failure report\") prints otherwise; make README.md show what the program prints (< README, > program):"$'\n'"$(
      diff <(echo "$shown") <(echo "$console"))"
fi

[ $failed -eq 0 ] && echo "the README's examples are what korvide prints"
exit $failed
