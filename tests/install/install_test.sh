#!/bin/bash
# `cmake --install` of the current build into a scratch prefix: the program
# lands in bin/, the manual page in share/man/man1/ where man(1) finds it, the
# bash completion where bash-completion looks for it, and the installed
# program runs.
# usage: install_test.sh BUILD_DIR SOURCE_DIR SCRATCH_DIR
set -u
build=$1 source=$2 scratch=$3
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
prefix=$scratch/prefix
if ! cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1; then
  cat "$scratch/install.log" >&2
  echo "FAIL: cmake --install failed" >&2
  exit 1
fi

[ -x "$prefix/bin/korvide" ] || fail "bin/korvide is not installed"
cmp -s "$prefix/share/man/man1/korvide.1" "$source/docs/korvide.1" ||
  fail "share/man/man1/korvide.1 is missing or differs from docs/korvide.1"

cmp -s "$prefix/share/bash-completion/completions/korvide" "$source/completion/korvide" ||
  fail "share/bash-completion/completions/korvide is missing or differs from completion/korvide"
# The Debian files belong to the package only.
[ -e "$prefix/share/doc/korvide" ] && fail "cmake --install puts the package's share/doc/korvide"
[ -e "$prefix/share/man/man1/korvide.1.gz" ] && fail "cmake --install puts a gzipped manual page too"

# `man korvide` resolves to the installed page once its tree is on MANPATH.
if command -v man >/dev/null 2>&1; then
  found=$(MANPATH=$prefix/share/man man -w korvide 2>&1)
  [ "$found" = "$prefix/share/man/man1/korvide.1" ] ||
    fail "man -w korvide gives '$found', not the installed page"
  MANPATH=$prefix/share/man MANWIDTH=80 man korvide 2>&1 | grep -q '^EXIT STATUS' ||
    fail "man korvide does not render the installed page"
else
  fail "man is not installed (Debian package man-db)"
fi

[ -x "$prefix/bin/korvide" ] && . "$source/tests/install/usage_check.sh" &&
  check_usage_screen "$prefix/bin/korvide" "$scratch/run"

[ $failed -eq 0 ] && echo "installed into $prefix"
exit $failed
