#!/bin/bash
# Builds the Debian package from a release build (static, as the release
# preset makes it) in a scratch directory, checks it with lintian when lintian
# is there, unpacks it with dpkg -x into a scratch root and runs the program
# from there.
# usage: debian_package_test.sh SOURCE_DIR SCRATCH_DIR VERSION GENERATOR CXX
set -u
source=$1 scratch=$2 version=$3 generator=$4 cxx=$5
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

for tool in dpkg dpkg-deb cpack; do
  command -v $tool >/dev/null 2>&1 || { echo "FAIL: $tool is not installed" >&2; exit 1; }
done
command -v dpkg-shlibdeps >/dev/null 2>&1 ||
  { echo "FAIL: dpkg-shlibdeps is not installed (Debian package dpkg-dev)" >&2; exit 1; }

build=$scratch/build
mkdir -p "$build" || exit 1
log=$scratch/build.log
# The build directory is kept between runs, so only the package is made anew.
rm -f "$build"/*.deb
if ! { cmake -S "$source" -B "$build" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
         -DCMAKE_BUILD_TYPE=Release -DKORVIDE_TESTS=OFF -DKORVIDE_STATIC=ON &&
       cmake --build "$build" &&
       (cd "$build" && cpack -G DEB); } >"$log" 2>&1; then
  cat "$log" >&2
  echo "FAIL: configuring, building or packaging the release build failed" >&2
  exit 1
fi

arch=$(dpkg --print-architecture)
# The package's own revision follows the program's version.
deb=$build/korvide_${version}-1_${arch}.deb
if [ ! -f "$deb" ]; then
  echo "FAIL: no $(basename "$deb"); cpack made: $(cd "$build" && ls ./*.deb 2>/dev/null)" >&2
  exit 1
fi

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = korvide ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version-1" ] || fail "Version is '$(field Version)', not $version-1"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
[[ $(field Maintainer) =~ ^[^\<\>]+\ \<[^@\ ]+@[^@\ ]+\>$ ]] ||
  fail "Maintainer is '$(field Maintainer)', not a name and an e-mail address"
# A synopsis line, then a paragraph.
description=$(field Description)
synopsis=$(head -n 1 <<<"$description")
[ -n "$synopsis" ] && [ ${#synopsis} -le 80 ] || fail "the description's first line is '$synopsis'"
[ "$(tail -n +2 <<<"$description" | grep -c '^ [^ ]')" -ge 1 ] ||
  fail "the description has no paragraph after its first line"
[ -z "$(field Depends)" ] || fail "the static program depends on '$(field Depends)'"

if command -v lintian >/dev/null 2>&1; then
  # Every error and warning fails; what is overridden comes with its reason in the package.
  findings=$(lintian --fail-on error,warning "$deb" 2>&1)
  status=$?
  findings=$(grep -v '^running with root privileges' <<<"$findings")
  [ $status -eq 0 ] && [ -z "$findings" ] || fail "lintian $(basename "$deb") reports:"$'\n'"$findings"
else
  echo "lintian is not installed (Debian package lintian): the package is not checked with it"
fi
# A dynamically linked program needs its runtime libraries named, or it
# installs on a machine that cannot run it.
if readelf -d "$build/korvide" 2>/dev/null | grep -q NEEDED; then
  case $(field Depends) in
    *libc6*) ;;
    *) fail "Depends ('$(field Depends)') does not name the C library" ;;
  esac
fi

root=$scratch/root
rm -rf "$root" && mkdir -p "$root" && dpkg -x "$deb" "$root" || { echo "FAIL: dpkg -x $deb" >&2; exit 1; }
korvide=$root/usr/bin/korvide
[ -x "$korvide" ] || fail "the package holds no usr/bin/korvide"
cmp -s <(gzip -dc "$root/usr/share/man/man1/korvide.1.gz" 2>/dev/null) "$source/docs/korvide.1" ||
  fail "usr/share/man/man1/korvide.1.gz is missing or not docs/korvide.1 gzipped"
[ -e "$root/usr/share/man/man1/korvide.1" ] && fail "the package holds the manual page uncompressed too"
cmp -s "$root/usr/share/bash-completion/completions/korvide" "$source/completion/korvide" ||
  fail "usr/share/bash-completion/completions/korvide is missing or differs from completion/korvide"
doc=$root/usr/share/doc/korvide
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' \
  "$doc/copyright" 2>/dev/null || fail "usr/share/doc/korvide/copyright is not machine-readable"
grep -q '^License: Expat$' "$doc/copyright" 2>/dev/null ||
  fail "usr/share/doc/korvide/copyright does not give the project's licence"
entry=$(gzip -dc "$doc/changelog.Debian.gz" 2>/dev/null | head -n 1)
[ "$entry" = "korvide ($version-1) unstable; urgency=medium" ] ||
  fail "changelog.Debian.gz begins '$entry', not with an entry for $version-1"
if command -v man >/dev/null 2>&1; then
  MANPATH=$root/usr/share/man MANWIDTH=80 man korvide 2>&1 | grep -q '^EXIT STATUS' ||
    fail "man does not render the packaged manual page"
fi

if [ -x "$korvide" ]; then
  . "$source/tests/install/usage_check.sh"
  check_usage_screen "$korvide" "$scratch/usage"

  # The sample table, listed by the packaged program in a directory of its own.
  if [ ! -f "$source/examples/CUSTOMER.DBF" ]; then
    fail "the sample table examples/CUSTOMER.DBF is missing"
  else
    work=$scratch/sample
    rm -rf "$work" && mkdir -p "$work" && cp "$source"/examples/CUSTOMER.* "$work"/ || exit 1
    rm -f "$work/CUSTOMER.STR" "$work/CUSTOMER.Bak"
    (cd "$work" && "$korvide" CUSTOMER >stdout 2>stderr </dev/null)
    status=$?
    [ $status -eq 0 ] || fail "korvide CUSTOMER exits $status; console: $(cat -v "$work/stderr")"
    [ -s "$work/stderr" ] && fail "korvide CUSTOMER writes to the console: $(cat -v "$work/stderr")"
    [ -s "$work/stdout" ] && fail "korvide CUSTOMER writes to standard output"
    if [ -s "$work/CUSTOMER.STR" ]; then
      last=$(tail -c 1 "$work/CUSTOMER.STR" | od -An -tx1 | tr -d ' ')
      [ "$last" = 0c ] || fail "CUSTOMER.STR ends in byte 0x$last, not a form feed"
      head -c 1 "$work/CUSTOMER.STR" | od -An -tx1 | grep -q c9 ||
        fail "CUSTOMER.STR does not begin with the top-left frame corner (0xC9)"
      head -n 1 "$work/CUSTOMER.STR" | grep -aq ' CUSTOMER\.DBF ' ||
        fail "the first line of CUSTOMER.STR does not name CUSTOMER.DBF"
    else
      fail "korvide CUSTOMER wrote no CUSTOMER.STR"
    fi
  fi
fi

# With lld there (tools/setup installs it), the release link lays out the
# functions of cmake/link-order.txt side by side; spread over the whole
# program, a listing would touch its code page by page again.
if [ "$(sed -n 's/^KORVIDE_LINKER_LLD:INTERNAL=//p' "$build/CMakeCache.txt")" = 1 ]; then
  span=$(nm -S --defined-only "$build/korvide" | python3 -c '
import sys
wanted = {line.strip() for line in open(sys.argv[1]) if line.strip() and not line.startswith("#")}
places = [(int(p[0], 16), int(p[1], 16)) for p in (line.split() for line in sys.stdin)
          if len(p) == 4 and p[3] in wanted and p[2] in "tTW"]
if not places:
    print(0, 0, 0)
    sys.exit()
start = min(a for a, _ in places)
end = max(a + n for a, n in places)
print(len(places), end - start, sum(n for _, n in places))
' "$source/cmake/link-order.txt")
  read -r found extent size <<<"$span"
  [ "${found:-0}" -ge 300 ] || fail "only ${found:-0} functions of cmake/link-order.txt are in the program"
  # Padding between functions, and their variants' neighbours, stay well under half.
  [ "${extent:-0}" -le $((size * 3 / 2)) ] ||
    fail "the ordered functions ($size bytes) spread over $extent bytes of the program"
else
  echo "lld is not installed: the release link is not ordered, and not checked for it"
fi

[ $failed -eq 0 ] && echo "$(basename "$deb") unpacks and runs"
exit $failed
