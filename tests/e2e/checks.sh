# The counting checks shared by the end-to-end tests here and in
# tests/e2e-dos. Sourced by their lib.sh.

failures=0
passes=0

# fail MESSAGE: records a failed check and goes on.
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

pass() { passes=$((passes + 1)); }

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
