# The counting checks and the needs shared by the end-to-end tests here and
# in tests/e2e-dos. Sourced by their lib.sh.

failures=0
passes=0

# fail MESSAGE: records a failed check and goes on.
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

pass() { passes=$((passes + 1)); }

# needs COMMAND PACKAGE: ends the test as failed, naming the Debian package
# to install, when COMMAND is not there. A test never passes by skipping.
needs() {
  command -v "$1" >/dev/null 2>&1 && return 0
  echo "FAIL: $1 not found: needs package $2 (scripts/ensure-packages installs it)" >&2
  exit 1
}

# needs_faketime: sets FAKETIME_LIB to the preloadable libfaketime, or ends
# the test as failed: without it the clock would not be frozen.
needs_faketime() {
  local candidate
  for candidate in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1; do
    if [ -r "$candidate" ]; then
      FAKETIME_LIB=$candidate
      return 0
    fi
  done
  echo "FAIL: libfaketime.so.1 not found: needs package faketime (scripts/ensure-packages installs it)" >&2
  exit 1
}

# has_match GREP_ARGUMENTS...: whether a line of standard input matches, as
# grep with these options and pattern sees it. Reads its input to the end:
# a writer piped into grep -q can be killed by SIGPIPE when grep stops at
# the first match, and under pipefail a match then counts as a failure.
has_match() {
  local count
  count=$(grep -c "$@") || true
  [ "${count:-0}" -gt 0 ]
}

# check_eq WHAT EXPECTED ACTUAL
check_eq() {
  if [ "$2" == "$3" ]; then pass; else fail "$1: expected [$2], got [$3]"; fi
}

# check_file_eq WHAT EXPECTED_FILE ACTUAL_FILE: byte-for-byte comparison.
check_file_eq() {
  if cmp -s "$2" "$3"; then
    pass
  else
    fail "$1: files differ"
    cmp "$2" "$3" >&2 || true
  fi
}

# finish: prints the closing line and exits with the outcome.
finish() {
  echo "$passes passed, $failures failed"
  [ "$failures" -eq 0 ]
}
