# Sourced by the install tests: runs an installed korvide without arguments in
# an empty directory and checks that the usage screen comes on standard error,
# nothing on standard output, and the exit status is 0. Uses fail() of the
# sourcing script.
check_usage_screen() {
  local korvide=$1 dir=$2 status
  mkdir -p "$dir" || return 1
  (cd "$dir" && "$korvide" >stdout 2>stderr </dev/null)
  status=$?
  [ $status -eq 0 ] || fail "$korvide without arguments exits $status, not 0"
  [ -s "$dir/stdout" ] && fail "$korvide without arguments writes to standard output"
  # The first console line of a run starts with CR LF.
  local title=$'\r\nKORVIDE v1.1 - Database Structure Listing Utility\r\n'
  cmp -s -n ${#title} <(printf '%s' "$title") "$dir/stderr" ||
    fail "$korvide without arguments does not start with the usage screen; standard error was:"$'\n'"$(cat -v "$dir/stderr")"
  ls "$dir" | grep -qv '^std' && fail "$korvide without arguments left files: $(ls "$dir")"
  return 0
}
