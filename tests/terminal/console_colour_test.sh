#!/bin/bash
# The console as a person sees it: korvide runs in a real terminal (a tmux pane
# of 100x40), and the pane is read back with its attributes. The usage screen
# and the "ERROR: " messages must show in bright white, the terminal's own
# attributes must be back when the run ends however it ends, and no colour
# sequence may reach standard error when it is not a terminal.
# usage: console_colour_test.sh KORVIDE SCRATCH_DIR SAMPLE_DIR
set -u
korvide=$1 scratch=$2 sample=$3
here=$(cd "$(dirname "$0")" && pwd)
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

command -v tmux >/dev/null 2>&1 ||
  { echo "FAIL: tmux is not installed (Debian package tmux)" >&2; exit 1; }
[ -x "$korvide" ] || { echo "FAIL: no program at $korvide" >&2; exit 1; }
[ -f "$sample/CUSTOMER.DBF" ] || { echo "FAIL: no sample table $sample/CUSTOMER.DBF" >&2; exit 1; }

rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
# A socket path must stay short, so the server's lives under /tmp.
sockdir=$(mktemp -d /tmp/korvide-tmux.XXXXXX) || exit 1
sock=$sockdir/s
tmx() { tmux -S "$sock" "$@"; }
trap 'tmx kill-server >/dev/null 2>&1; rm -rf "$sockdir"' EXIT
# The server, and so every pane, starts from a clean environment and no
# configuration of the user's.
env -i PATH=/usr/bin:/bin HOME="$scratch" tmux -S "$sock" -f /dev/null \
  new-session -d -s keep -x 100 -y 40 'sleep 3600' || { echo "FAIL: tmux does not start" >&2; exit 1; }

# run_case NAME DIR COMMAND [PROMPT KEY]: runs the shell COMMAND ("$K" is the
# program) in DIR inside a fresh pane; when PROMPT is given, KEY is typed once
# PROMPT shows on the screen. The pane, read back, lands in NAME.pane and its
# per-byte styles (see sgr_styles.awk) in NAME.styles.
run_case() {
  local name=$1 dir=$2 command=$3 prompt=${4:-} key=${5:-} script=$scratch/$1.sh i
  cat >"$script" <<EOF
cd "\$1" || exit 1
K=$(printf %q "$korvide")
printf 'PLAIN\n\033[1;37mCONTROL\033[0m\n'
tty_before=\$(stty -g)
$command
printf 'RC=%s\n' "\$?"
[ "\$(stty -g)" = "\$tty_before" ] && echo TTY-KEPT || echo TTY-CHANGED
printf 'AFTER\n'
tmux -S $(printf %q "$sock") wait-for -S $name
exec sleep 3600
EOF
  tmx new-session -d -s "$name" -x 100 -y 40 "bash --norc --noprofile $(printf %q "$script") $(printf %q "$dir")"
  if [ -n "$prompt" ]; then
    for i in $(seq 100); do
      tmx capture-pane -p -t "$name" | grep -qF -- "$prompt" && break
      sleep 0.1
    done
    tmx send-keys -t "$name" "$key"
  fi
  timeout 20 tmux -S "$sock" wait-for "$name" || fail "$name: the run did not end within 20 s"
  tmx capture-pane -p -e -S - -E - -t "$name" >"$scratch/$name.pane"
  tmx kill-session -t "$name"
  awk -f "$here/sgr_styles.awk" "$scratch/$name.pane" >"$scratch/$name.styles"
}

# The pane's text lines, without trailing blanks.
pane_text() { cut -f1 "$scratch/$1.styles" | sed 's/ *$//'; }

# The style letters of the bytes of TEXT where it first occurs in the pane.
styles_of() {
  awk -F '\t' -v t="$2" 'i = index($1, t) { print substr($2, i, length(t)); found = 1; exit }
                         END { if (!found) print "(not on the screen)" }' "$scratch/$1.styles"
}

all_of() { printf "%${2}s" '' | tr ' ' "$1"; }

expect_style() {  # CASE TEXT LETTER WHAT
  local got want
  got=$(styles_of "$1" "$2")
  want=$(all_of "$3" ${#2})
  [ "$got" = "$want" ] || fail "$1: '$2' is not drawn $4 (styles $got; pane in $scratch/$1.pane)"
}

# What every run must show: the harness reads attributes (CONTROL), the exit
# status, the terminal mode unchanged, and default attributes after the run.
expect_run() {  # CASE STATUS
  expect_style "$1" PLAIN D "in default attributes (harness)"
  expect_style "$1" CONTROL W "in bright white (harness)"
  local status
  status=$(pane_text "$1" | grep -o 'RC=[0-9]*' | head -1)
  [ "$status" = "RC=$2" ] || fail "$1: exit status ${status:-unknown}, not RC=$2"
  pane_text "$1" | grep -qx TTY-KEPT || fail "$1: the terminal mode was changed by the run"
  expect_style "$1" "RC=$2" D "in default attributes after the run"
  expect_style "$1" AFTER D "in default attributes after the run"
}

usage_lines=(
  "KORVIDE v1.1 - Database Structure Listing Utility"
  "  Syntax: KORVIDE <DBFname>[.DBF] [Options]"
  "   Where: <DBFname> = The name of the database to process"
  " Options: /o# = Name of file to write the database files"
  "                structure to. If not specified, the output"
  "                will be to \"<DBFname>.STR\". NOTE: any existing"
  "                file of the same name will be backed up"
  "                with a BAK extension. Output can also be"
  "                sent directly to a printer (i.e. /oPRN )."
  "          /n# = Specification to use for searching for any"
  "                indexes to associate with the database file."
  "                Defaults to <DBFname>.* and will search for"
  "                \"CDX\", \"IDX\", \"NTX\" indexes in that order."
)

# The usage screen as it stands on the screen: the title, a notice line, an
# empty line, the twelve lines of syntax, all in bright white, and the cursor
# at the start of the next line.
expect_usage() {  # CASE
  local -a text
  local at n
  mapfile -t text < <(pane_text "$1")
  for ((at = 0; at < ${#text[@]}; at++)); do
    [ "${text[at]}" = "${usage_lines[0]}" ] && break
  done
  if ((at == ${#text[@]})); then
    fail "$1: the usage screen is not on the screen (pane in $scratch/$1.pane)"
    return
  fi
  [ -n "${text[at + 1]}" ] || fail "$1: the notice line after the title is empty"
  [ -z "${text[at + 2]}" ] || fail "$1: no empty line after the notice: '${text[at + 2]}'"
  for ((n = 1; n < ${#usage_lines[@]}; n++)); do
    [ "${text[at + 2 + n]}" = "${usage_lines[n]}" ] ||
      fail "$1: usage line $((n + 3)) reads '${text[at + 2 + n]}', not '${usage_lines[n]}'"
  done
  # The closing empty line only moves the cursor: what follows starts there.
  case ${text[at + 15]} in
    RC=*) ;;
    *) fail "$1: the run does not leave the cursor at the start of the line after the usage screen" ;;
  esac
  for ((n = 0; n < ${#usage_lines[@]}; n++)); do
    expect_style "$1" "${usage_lines[n]}" W "in bright white"
  done
}

empty=$scratch/empty
mkdir -p "$empty"

run_case usage "$empty" '"$K"'
expect_usage usage
expect_run usage 0

# The colour follows standard error, not standard output.
run_case stdout_redirected "$empty" '"$K" >stdout.txt'
expect_usage stdout_redirected
expect_run stdout_redirected 0
[ -s "$empty/stdout.txt" ] && fail "stdout_redirected: the usage screen went to standard output"
rm -f "$empty/stdout.txt"

run_case unknown_option "$empty" '"$K" /x'
expect_style unknown_option "ERROR: Unknown option /x" W "in bright white"
expect_usage unknown_option
expect_run unknown_option 2

run_case missing_table "$empty" '"$K" NOPE'
expect_style missing_table "ERROR: Unable to locate file NOPE.DBF" W "in bright white"
expect_run missing_table 3

# Standard error is a file while standard output is the terminal.
run_case stderr_redirected "$empty" '"$K" /x 2>stderr.txt'
expect_run stderr_redirected 2
grep -qF "ERROR: Unknown option /x" "$empty/stderr.txt" ||
  fail "stderr_redirected: the message did not go to standard error"
grep -q $'\033' "$empty/stderr.txt" && fail "stderr_redirected: colour sequences written to a file"
rm -f "$empty/stderr.txt"

# No terminal at all: the same texts, and not a single escape byte.
for args in "" "/x" "NOPE"; do
  (cd "$empty" && "$korvide" $args >"$scratch/plain.out" 2>"$scratch/plain.err" </dev/null)
  grep -q 'KORVIDE v1.1\|ERROR: ' "$scratch/plain.err" ||
    fail "korvide ${args:-(no arguments)} without a terminal wrote no console text"
  grep -q $'\033' "$scratch/plain.err" && fail "korvide ${args:-(no arguments)} without a terminal wrote colour sequences"
  [ -s "$scratch/plain.out" ] && fail "korvide ${args:-(no arguments)} wrote console text to standard output"
done

# The failure report asks at the terminal for a single key; Quit ends the run
# with status 1, and the colours and the terminal mode must still come back.
damaged=$scratch/damaged
mkdir -p "$damaged" && head -c 64 /dev/zero >"$damaged/BAD.DBF"
run_case failure_quit "$damaged" '"$K" BAD' Quit q
expect_style failure_quit "Error DBFCDX/1012  Corruption detected: BAD.DBF" W "in bright white"
expect_style failure_quit "Quit?" W "in bright white"
pane_text failure_quit | grep -q '^Called from ' || fail "failure_quit: no 'Called from' trace"
expect_run failure_quit 1

# The run ends the trace's line, so the shell's prompt starts on its own.
pane_text failure_quit | grep -qx 'RC=1' ||
  fail "failure_quit: what follows the run does not start a line of its own"

# A question answered with Default: its line is ended too.
refused=$scratch/refused
mkdir -p "$refused" && cp "$sample"/CUSTOMER.* "$refused"/ && rm -f "$refused"/CUSTOMER.STR
run_case failure_default "$refused" '"$K" CUSTOMER /onodir/out.txt >printed' Default d
expect_style failure_default "Error TERM/2014  Create error: nodir/out.txt" W "in bright white"
pane_text failure_default | grep -qx 'RC=0' ||
  fail "failure_default: what follows the run does not start a line of its own"
expect_run failure_default 0
[ -s "$refused/printed" ] || fail "failure_default: Default did not send the listing to standard output"

# Standard output on the same terminal: a console line left open (a NOTE, a
# question answered with Default) is ended before the listing, whose frame
# begins at column 1 of the next line.
memo=$scratch/memo
mkdir -p "$memo" && cp "$sample"/CUSTOMER.DBF "$memo"/M.DBF &&
  printf '\203' | dd of="$memo"/M.DBF bs=1 conv=notrunc status=none  # has a memo, no M.DBT
note="NOTE: M.DBT, the table's memo file, is not found; the structure is listed without it"
run_case note_then_listing "$memo" '"$K" M /o'
expect_run note_then_listing 0
run_case default_then_listing "$memo" '"$K" M /onodir/out.txt' Default d
expect_run default_then_listing 0
for name in note_then_listing default_then_listing; do
  line=$(pane_text "$name" | grep -n -m1 -F "$note" | cut -d: -f1)
  [ -n "$line" ] || { fail "$name: the NOTE is not on the screen"; continue; }
  pane_text "$name" | sed -n "${line}p" | grep -qxF "$note" ||
    fail "$name: the NOTE's line holds more than the NOTE (pane in $scratch/$name.pane)"
done
pane_text default_then_listing | grep -A1 -F 'Quit, Retry, Default?' | tail -1 | grep -q '^+=' ||
  fail "default_then_listing: the listing does not begin at column 1 below the question"
pane_text note_then_listing | grep -A1 -xF "$note" | tail -1 | grep -q '^+=' ||
  fail "note_then_listing: the listing does not begin at column 1 below the NOTE"
# The listing is no console text: it keeps the terminal's colours.
expect_style note_then_listing "$note" W "in bright white"
expect_style note_then_listing "# of Records 1,234" D "in the terminal's own colours"

# NO_COLOR (set and not empty) and TERM=dumb: the same texts without colour.
for setting in NO_COLOR=1 TERM=dumb; do
  name=plain_${setting%%=*}
  run_case "$name" "$empty" "$setting"' "$K" NOPE'
  expect_style "$name" "ERROR: Unable to locate file NOPE.DBF" D "in default attributes with $setting"
  expect_run "$name" 3
done
run_case no_color_empty "$empty" 'NO_COLOR= "$K" NOPE'
expect_style no_color_empty "ERROR: Unable to locate file NOPE.DBF" W "in bright white (NO_COLOR empty)"
expect_run no_color_empty 3

# Help and version at a terminal: standard output, no colour.
run_case help "$empty" '"$K" --help 2>help.err'
expect_style help "Usage: korvide" D "in default attributes"
pane_text help | grep -qx 'See korvide(1).' || fail "help: no 'See korvide(1).' line"
expect_run help 0
[ -s "$empty/help.err" ] && fail "help: wrote to standard error: $(cat -v "$empty/help.err")"
rm -f "$empty/help.err"
run_case version "$empty" '"$K" --version'
pane_text version | grep -qx 'korvide [0-9]*\.[0-9]*\.[0-9]*' || fail "version: no 'korvide X.Y.Z' line"
expect_run version 0

# Killed while the failure report waits for its key, with the terminal
# without echo and the colour set: both come back, and the run still ends
# by the signal (128 + its number).
for sig in TERM HUP; do
  run_case "killed_$sig" "$damaged" \
    '"$K" BAD <&0 & p=$!; for i in $(seq 50); do [ "$(stty -g)" != "$tty_before" ] && break; sleep 0.1; done; sleep 0.2; kill -'$sig' $p; wait $p'
  expect_style "killed_$sig" "Quit?" W "in bright white"
  case $sig in TERM) code=143 ;; HUP) code=129 ;; esac
  expect_run "killed_$sig" $code
done

# The reader of standard output is gone before the listing is written: the
# run ends by SIGPIPE, and the colour it set at the terminal is taken back.
listing_pipe=$scratch/listing_pipe
mkdir -p "$listing_pipe" && cp "$sample"/CUSTOMER.DBF "$sample"/CUSTOMER.CDX "$listing_pipe"/
run_case closed_pipe "$listing_pipe" '{ sleep 0.3; "$K" CUSTOMER /o; } | true; (exit ${PIPESTATUS[0]})'
expect_run closed_pipe 141

# A name's control bytes are shown as "?" at the terminal: the escape in it
# colours nothing. Written to a file, the bytes are left as they are.
run_case control_bytes "$empty" '"$K" "$(printf "A\033[31mB\tC")"'
expect_style control_bytes "ERROR: Unable to locate file A?[31MB?C.DBF" W "in bright white"
expect_run control_bytes 3
(cd "$empty" && "$korvide" "$(printf 'A\033[31mB')" 2>"$scratch/control.err" </dev/null)
grep -qF "$(printf 'A\033[31MB.DBF')" "$scratch/control.err" ||
  fail "control_bytes: the name written to a file is not byte for byte the name given"

# A listing written: nothing to read on the console, and the terminal as it was.
listing=$scratch/listing
mkdir -p "$listing" && cp "$sample"/CUSTOMER.* "$listing"/ && rm -f "$listing"/CUSTOMER.STR
run_case listing "$listing" '"$K" CUSTOMER'
expect_run listing 0
[ -s "$listing/CUSTOMER.STR" ] || fail "listing: no CUSTOMER.STR written"
between=$(pane_text listing | sed -n '/^CONTROL$/,/RC=/p' | sed '1d;$d' | grep -v '^$')
[ -z "$between" ] || fail "listing: the console shows text for a good run: $between"

[ $failed -eq 0 ] && echo "the console looks right on a terminal"
exit $failed
