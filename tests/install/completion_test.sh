#!/bin/bash
# The bash completion, driven the way bash drives it: the file registers a
# function with `complete`, which is called with COMP_WORDS and COMP_CWORD
# set and leaves its candidates in COMPREPLY. Each case is run in a scratch
# directory of tables, other files and directories.
# Its options are checked against those the program's --help names.
# usage: completion_test.sh COMPLETION_FILE SCRATCH_DIR KORVIDE
set -u
completion=$1 scratch=$2 korvide=${3:+$(realpath "$3")}
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

[ -r "$completion" ] || { echo "FAIL: no completion file at $completion" >&2; exit 1; }
# shellcheck source=/dev/null
source "$completion" || { echo "FAIL: sourcing $completion fails" >&2; exit 1; }

registered=$(complete -p korvide 2>/dev/null)
function=$(sed -n 's/.*-F \([^ ]*\) korvide$/\1/p' <<<"$registered")
[ -n "$function" ] || { echo "FAIL: no completion function for korvide ('$registered')" >&2; exit 1; }

rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
cd "$scratch" || exit 1
mkdir -p "data dir" sub empty olddata.dbf
touch CUST.DBF orders.dbf Mixed.Dbf "my table.dbf" notes.txt CUST.CDX CUST.STR DBF sub/X.DBF sub/x.ntx \
  sub/y.Ndx Orders.Idx CUST.mdx cdx notes.cdx.txt
ln -s CUST.DBF link.dbf
ln -s missing.dbf dangling.dbf

# completions WORD...: the candidates for the last word of "korvide WORD...",
# sorted, one a line.
completions() {
  COMP_WORDS=(korvide "$@")
  COMP_CWORD=$#
  COMP_LINE="korvide $*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  "$function" korvide "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  [ ${#COMPREPLY[@]} -gt 0 ] && printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}

here=$PWD
# Each case: what it shows; the words after "korvide", "|" between them, the
# last being the one completed; the candidates expected, "|" between them.
# Directories given as a table name get their "/" from readline (the function
# sets -o filenames), so none is written here. Tables are offered as the
# program takes them, without ".DBF".
cases=(
  "tables and directories, never other files or a dangling link"
  ""
  "CUST|Mixed|data dir|empty|link|my table|olddata.dbf|orders|sub"

  "a table name's start, in the letter case typed"
  "M"
  "Mixed"

  "a table name typed into its extension keeps it"
  "CUST."
  "CUST.DBF"

  "tables inside a directory"
  "sub/"
  "sub/X"

  "an absolute table path"
  "$here/o"
  "$here/olddata.dbf|$here/orders"

  "a table after an option"
  "/u|C"
  "CUST"

  "every option after a lone -"
  "-"
  "--check|--cp437|--diff|--encoding=|--help|--json|--recursive|--sql|--version|-d|-e|-h|-j|-n|-o|-r|-u"

  "long options"
  "CUST|--"
  "--check|--cp437|--diff|--encoding=|--help|--json|--recursive|--sql|--version"

  "a code page after --encoding="
  "CUST|--encoding=cp125"
  "--encoding=cp1250|--encoding=cp1251|--encoding=cp1252|--encoding=cp1253|--encoding=cp1254|--encoding=cp1255|--encoding=cp1256|--encoding=cp1257|--encoding=cp1258"

  "the dialects after --sql="
  "CUST|--sql="
  "--sql=postgresql|--sql=sqlite"

  "a code page after /e, the letter as typed"
  "CUST|/Egb"
  "/Egbk"

  "the options that begin alike"
  "CUST|--c"
  "--check|--cp437"

  "one long option"
  "--v"
  "--version"

  "an unknown long option"
  "--x"
  ""

  "an option letter in upper case is kept"
  "/U"
  "/U"

  "the - form of /j"
  "-J"
  "-J"

  "the short help"
  "-h"
  "-h"

  "an unknown option letter"
  "-x"
  ""

  "the list file after -o: any file or directory, written after the option"
  "-o"
  "-o|-oCUST.CDX|-oCUST.DBF|-oCUST.mdx|-oCUST.STR|-oDBF|-oMixed.Dbf|-oOrders.Idx|-ocdx|-odangling.dbf|-odata dir/|-oempty/|-olink.dbf|-omy table.dbf|-onotes.cdx.txt|-onotes.txt|-oolddata.dbf/|-oorders.dbf|-osub/"

  "the list file after /o, started"
  "CUST|/oCUST.S"
  "/oCUST.STR"

  "the index specification after -n: index files of any letter case and directories"
  "-n"
  "-n|-nCUST.CDX|-nCUST.mdx|-nOrders.Idx|-ndata dir/|-nempty/|-nolddata.dbf/|-nsub/"

  "the index specification after /N, inside a directory"
  "/Nsub/"
  "/Nsub/x.ntx|/Nsub/y.Ndx"
)

for ((i = 0; i < ${#cases[@]}; i += 3)); do
  what=${cases[i]}
  IFS='|' read -r -a words <<<"${cases[i + 1]}"
  [ ${#words[@]} -eq 0 ] && words=("")
  expected=$(tr '|' '\n' <<<"${cases[i + 2]}" | sed '/^$/d' | LC_ALL=C sort)
  got=$(completions "${words[@]}")
  [ "$got" = "$expected" ] ||
    fail "$what: 'korvide ${words[*]}<TAB>' offers"$'\n'"${got:-(nothing)}"$'\n'"instead of"$'\n'"${expected:-(nothing)}"
done

# Every option the program's help names is offered, and the completion
# offers no option the help leaves out.
if [ -n "$korvide" ]; then
  help=$("$korvide" --help 2>&1)
  named=$(grep -oE '^  ((/|-{1,2})[A-Za-z][A-Za-z0-9]*)(, (/|-{1,2})[A-Za-z][A-Za-z0-9]*)*' <<<"$help" |
    grep -oE '(/|-{1,2})[A-Za-z][A-Za-z0-9]*' | sed -E 's|^/([a-z])[A-Z]*$|/\1|' | LC_ALL=C sort -u)
  [ -n "$named" ] || fail "korvide --help names no option:"$'\n'"$help"
  # An option that takes its value after "=" is offered with the "=".
  offered=$({ completions /; completions -; } | sed 's/=$//' |
    grep -E '^(/|-{1,2})[A-Za-z][A-Za-z0-9]*$' | LC_ALL=C sort -u)
  # The help gives one form of each short option; the completion offers both.
  for option in $named; do
    grep -qx -- "$option" <<<"$offered" || fail "the help names $option; the completion does not offer it"
  done
  for option in $offered; do
    case $option in
      /?) letter=${option#/} ;;
      -?) letter=${option#-} ;;
      *) letter= ;;
    esac
    grep -qx -e "$option" -e "/$letter" -e "-$letter" <<<"$named" ||
      fail "the completion offers $option, which the help does not name"
  done
fi

[ $failed -eq 0 ] && echo "the completion offers the expected candidates"
exit $failed
