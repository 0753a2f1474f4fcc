#!/bin/bash
# The manual page must format without a single warning, render at 80
# columns without overlong lines, and give apropos(1) a parsable NAME line.
# usage: manual_page_test.sh PAGE
set -u
page=$1
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

need() {
  command -v "$1" >/dev/null 2>&1 && return 0
  echo "FAIL: '$1' is not installed (Debian package $2); the manual page cannot be checked" >&2
  exit 1
}
need groff groff-base
need man man-db
need lexgrog man-db

[ -r "$page" ] || { echo "FAIL: no manual page at $page" >&2; exit 1; }

warnings=$(LC_ALL=C.UTF-8 groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "groff -man -ww reports:"$'\n'"$warnings"

rendered=$(mktemp) && trap 'rm -f "$rendered"' EXIT
# In the C locale the page renders in ASCII, one byte a column.
LC_ALL=C MANWIDTH=80 man --warnings=w -l "$page" 2>"$rendered.err" >"$rendered"
[ -s "$rendered.err" ] && fail "man -l reports:"$'\n'"$(cat "$rendered.err")"
rm -f "$rendered.err"
[ -s "$rendered" ] || fail "man -l rendered nothing"
long=$(awk 'length($0) > 80 { print NR ": " $0 }' "$rendered")
[ -z "$long" ] || fail "lines wider than 80 columns:"$'\n'"$long"

# Every option is an item of its own under OPTIONS (a lost .TP runs an
# option's heading into the text of the one before).
options=$(sed -n '/^OPTIONS/,/^[A-Z]/p' "$rendered" | grep -o '^       [-/][^ ]*')
for option in /o /n /u --cp437 --json, -r, --check --encoding= --sql --diff, --help, --version; do
  grep -qF -- "       $option" <<<"$options" || fail "OPTIONS has no item for $option"
done

# apropos and whatis read the NAME section through lexgrog.
whatis=$(lexgrog "$page" 2>&1)
case $whatis in
  *'"korvide - '*) ;;
  *) fail "lexgrog cannot read the NAME section: $whatis" ;;
esac

# The sections a reader looks for, in the conventional order.
want=("NAME" "SYNOPSIS" "DESCRIPTION" "OPTIONS" "EXIT STATUS" "CHANGES FROM THE DOS DESIGN"
      "EXAMPLES" "FILES" "SEE ALSO")
have=$(sed -n 's/^\.SH *//p' "$page" | tr -d '"')
at=0
for section in "${want[@]}"; do
  line=$(grep -n -x -F -- "$section" <<<"$have" | head -n 1 | cut -d: -f1)
  if [ -z "$line" ]; then
    fail "no section \"$section\""
  elif [ "$line" -le "$at" ]; then
    fail "section \"$section\" is out of order"
  else
    at=$line
  fi
done

[ $failed -eq 0 ] && echo "manual page formats cleanly"
exit $failed
