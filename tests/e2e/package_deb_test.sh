#!/usr/bin/env bash
# The Debian package: built by cpack from the build directory, its
# metadata, then unpacked into a scratch root, where the installed taviko
# rotates a copy of the installed demo with the installed taviko-command.
source "$(dirname "$0")/lib.sh"

needs cpack cmake
needs dpkg-deb dpkg
needs dpkg-shlibdeps dpkg-dev
needs file file
needs readelf binutils
needs lintian lintian

build=$(dirname "$TAVIKO")
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$WORK/packages" >"$WORK/cpack.log" 2>&1; then
  fail "cpack: $(cat "$WORK/cpack.log")"
  finish
fi
# Without dpkg-shlibdeps on the PATH (no dpkg-dev) cpack refuses, naming the
# package, rather than make a package that depends on nothing.
mkdir "$WORK/bin"
for tool in /usr/bin/* /usr/sbin/*; do
  case ${tool##*/} in dpkg-shlibdeps) ;; *) ln -sf "$tool" "$WORK/bin/" ;; esac
done
status=0
PATH="$WORK/bin" cpack -G DEB --config "$build/CPackConfig.cmake" -B "$WORK/short" >"$WORK/short.log" 2>&1 ||
  status=$?
if [ "$status" -ne 0 ]; then pass; else fail "cpack without dpkg-shlibdeps: exit status 0"; fi
if has_match 'without dpkg-shlibdeps (Debian: dpkg-dev)' <"$WORK/short.log"; then pass; else
  fail "cpack without dpkg-shlibdeps: $(cat "$WORK/short.log")"
fi
if compgen -G "$WORK/short/*.deb" >/dev/null; then fail "cpack without dpkg-shlibdeps made a package"; else pass; fi

debs=("$WORK"/packages/taviko_*.deb)
check_eq "one package" 1 "${#debs[@]}"
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
check_eq "Package" taviko "$(field Package)"
version=$(sed -n 's/^project(taviko VERSION \([0-9.]*\).*/\1/p' "$TAVIKO_SOURCE_DIR/CMakeLists.txt")
check_eq "Version" "$version" "$(field Version)"
check_eq "Section" utils "$(field Section)"
check_eq "Architecture" "$(dpkg --print-architecture)" "$(field Architecture)"
if [[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]]; then pass; else
  fail "Maintainer [$(field Maintainer)]"
fi
# shlibdeps: the shared libraries the programs link against are
# dependencies: the C library, and the C++ runtime where a program does not
# carry it (the sanitizer build).
shared_cxx=no
for program in "$build"/taviko "$build"/taviko-command "$build"/taviko-check; do
  if LC_ALL=C readelf -d "$program" 2>/dev/null | has_match 'NEEDED.*libstdc++'; then shared_cxx=yes; fi
done
if [[ "$(field Depends)" == *libc6* ]] &&
  { [ "$shared_cxx" = no ] || [[ "$(field Depends)" == *libstdc++6* ]]; }; then pass; else
  fail "Depends [$(field Depends)]"
fi
# Debian style: a synopsis line of its own, then the long description, each
# line indented by one blank, paragraphs apart by " .".
dpkg-deb -f "$deb" Description >"$WORK/description"
synopsis=$(head -1 "$WORK/description")
if [ -n "$synopsis" ] && [ "${#synopsis}" -le 80 ] && [[ "$synopsis" != *. ]]; then pass; else
  fail "synopsis [$synopsis]"
fi
if tail -n +2 "$WORK/description" | has_match -v '^ '; then fail "long description not indented"; else pass; fi
if grep -qx ' \.' "$WORK/description"; then pass; else fail "no paragraph mark in the description"; fi
if awk 'length > 79' "$WORK/description" | has_match .; then fail "description lines too long"; else pass; fi

root="$WORK/root"
dpkg-deb -x "$deb" "$root"
dpkg-deb -c "$deb" >"$WORK/contents"
for path in usr/bin/taviko usr/bin/taviko-command usr/share/man/man1/taviko.1.gz \
  usr/share/man/man1/taviko-command.1.gz usr/share/doc/taviko/copyright \
  usr/share/doc/taviko/README.md usr/share/doc/taviko/examples/taviko-rotate.timer; do
  if [ -e "$root/$path" ]; then pass; else fail "$path not in the package"; fi
done
if [ -x "$build/taviko-check" ]; then
  if [ -x "$root/usr/bin/taviko-check" ]; then pass; else fail "taviko-check not in the package"; fi
fi
if grep -q '^Files: \*$' "$root/usr/share/doc/taviko/copyright"; then pass; else fail "copyright format"; fi
if grep -qx 'License: Expat' "$root/usr/share/doc/taviko/copyright"; then pass; else
  fail "copyright: no MIT (Expat) licence"
fi
gzip -cd "$root/usr/share/doc/taviko/changelog.gz" >"$WORK/changelog" || true
if [[ "$(head -1 "$WORK/changelog")" == "taviko ($version) "* ]]; then
  pass
else
  fail "changelog.gz missing or not for $version"
fi
# The hardening Debian builds with, and no compiler notes.
for program in "$root"/usr/bin/*; do
  name=$(basename "$program")
  LC_ALL=C readelf -S -d -l "$program" >"$WORK/elf.txt"
  if grep -q ' \.comment ' "$WORK/elf.txt"; then fail "$name: a .comment section"; else pass; fi
  if grep -q 'GNU_RELRO' "$WORK/elf.txt"; then pass; else fail "$name: no RELRO"; fi
  # A static PIE has a dynamic section too, for its own relocations.
  if grep -q 'Dynamic section' "$WORK/elf.txt"; then
    if grep -q 'BIND_NOW\|FLAGS.*NOW' "$WORK/elf.txt"; then pass; else fail "$name: not bound now"; fi
  fi
done

# lintian as Debian's archive checks it: no error, no warning; the one
# override is the static taviko-command's.
status=0
lintian -I -E --pedantic --fail-on error,warning "$deb" >"$WORK/lintian.txt" 2>&1 || status=$?
check_eq "lintian: exit status ($(grep -v '^running with root' "$WORK/lintian.txt" | tr '\n' ' '))" 0 "$status"
if grep -E '^[EW]: ' "$WORK/lintian.txt"; then fail "lintian: errors or warnings"; else pass; fi
# The only other tags are the two about the demo that docs/hacking.md names
# (and, in the sanitizer build, unoptimised, no fortified functions).
expected_tags='^$'
if [ "$shared_cxx" = yes ]; then expected_tags='^I: taviko: hardening-no-fortify-functions '; fi
if grep -v '^running with root' "$WORK/lintian.txt" | grep -Ev "$expected_tags" |
  grep -Ev '^I: taviko: script-in-usr-share-doc \[usr/share/doc/taviko/demo/run-demo\.sh\]$' |
  grep -Ev '^X: taviko: duplicate-files usr/share/doc/taviko/demo/files/welcome\.([a-z]+) usr/share/doc/taviko/demo/files/welcome1\.\1$' |
  grep .; then
  fail "lintian: a tag that docs/hacking.md does not name"
else
  pass
fi
overrides="$root/usr/share/lintian/overrides/taviko"
if [ -f "$overrides" ]; then
  check_eq "the one lintian override" "taviko: shared-library-lacks-prerequisites [usr/bin/taviko-command]" \
    "$(grep -v '^#' "$overrides")"
fi
# Owned by root, as dpkg would install them.
if grep -v ' root/root ' "$WORK/contents"; then fail "files not owned by root"; else pass; fi

# The installed programs rotate a copy of the installed demo: with COMSPEC
# naming the installed taviko-command, and without COMSPEC, when taviko
# finds the one installed beside it.
check_run() {
  local what=$1
  shift
  rm -rf "$WORK/demo"
  cp -R "$root/usr/share/doc/taviko/demo/files" "$WORK/demo"
  local live variant found
  for live in "$WORK"/demo/welcome.*; do echo stale >"$live"; done
  status=0
  (cd "$WORK/demo" && env -i PATH=/usr/bin:/bin "$@" "$root/usr/bin/taviko" </dev/null \
    >"$WORK/run.out" 2>"$WORK/run.err") || status=$?
  check_eq "$what: exit status" 0 "$status"
  check_eq "$what: standard error" "" "$(cat "$WORK/run.err")"
  for live in "$WORK"/demo/welcome.*; do
    found=
    for variant in "$WORK"/demo/welcome[0-9]."${live##*.}"; do
      cmp -s "$live" "$variant" && found=$variant
    done
    if [ -n "$found" ]; then pass; else fail "$what: $(basename "$live") is no variant after the run"; fi
  done
  copied=$(LC_ALL=C grep -c '1 file(s) copied' "$WORK/run.out" || true)
  check_eq "$what: copies reported by taviko-command" 4 "$copied"
}
check_run "COMSPEC set" COMSPEC="$root/usr/bin/taviko-command"
check_run "no COMSPEC"
if [ -x "$root/usr/bin/taviko-check" ]; then
  status=0
  (cd "$WORK/demo" && env -i "$root/usr/bin/taviko-check" >"$WORK/check.out") || status=$?
  check_eq "taviko-check: exit status" 0 "$status"
  if grep -q "$root/usr/bin/taviko-command" "$WORK/check.out"; then pass; else
    fail "taviko-check: does not name the installed interpreter"
  fi
fi

finish
