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
  echo "$passes passed, $failures failed${TEST_SEED_USED:+ (seed $TEST_SEED)}"
  [ "$failures" -eq 0 ]
}

# Every random choice of a test (a moment to kill at, a port, the bytes of
# a file) comes from one seed: TAVIKO_TEST_SEED when set, to replay a run,
# else a fresh one. A test that uses it names it on standard error before
# the first choice and again in its closing line.
TEST_SEED=${TAVIKO_TEST_SEED:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}
if ! [[ "$TEST_SEED" =~ ^[0-9]{1,10}$ ]]; then
  echo "FAIL: TAVIKO_TEST_SEED must be a number, not [$TEST_SEED]" >&2
  exit 1
fi
TEST_SEED_USED=
test_random_state=$((TEST_SEED % 2147483648))

test_seed_used() {
  [ -z "$TEST_SEED_USED" ] || return 0
  TEST_SEED_USED=yes
  echo "random choices from seed $TEST_SEED (TAVIKO_TEST_SEED=$TEST_SEED replays them)" >&2
}

# random_below N: sets RANDOM_PICK to the next number, 0 to N-1, of the
# seeded sequence. Called in the test's own shell (not in $(...) or a
# pipeline, whose choices the shell would not keep).
random_below() {
  test_seed_used
  test_random_state=$(((test_random_state * 1103515245 + 12345) % 2147483648))
  RANDOM_PICK=$(((test_random_state >> 8) % $1))
}

# random_bytes COUNT NAME: writes COUNT bytes that look random and that the
# seed and NAME determine (a key stream of AES in counter mode).
random_bytes() {
  needs openssl openssl
  test_seed_used
  head -c "$1" /dev/zero |
    openssl enc -aes-128-ctr -nosalt -pbkdf2 -iter 1 -pass "pass:$TEST_SEED-$2" 2>/dev/null
}
