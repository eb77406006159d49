#!/usr/bin/env bash
# A run whose copies cannot be written: a file size limit below the chosen
# variant, and a full disk (a small tmpfs, where the system lets root mount
# one). taviko-command says so, the run still ends normally with its
# message line, the variants are untouched and no temporary file is left.
# Changes the machine: as root, mounts a small tmpfs in the scratch
# directory, unmounted at exit.
source "$(dirname "$0")/lib.sh"

export COMSPEC="$TAVIKO_COMMAND"
# Slot 1 copies the large variant, slot 2 a small one.
setup() {
  local dir=$1
  printf 'r\r\n1\r\nLOGO\r\nBIN\r\n1\r\nTXT\r\n1\r\nN/A\r\n0\r\nN/A\r\n0\r\nN/A\r\n0\r\n' \
    >"$dir/TAVIKO.CFG"
  random_bytes 200000 logo1.bin >"$dir/logo1.bin"
  printf 'small' >"$dir/logo1.txt"
  printf 'old' >"$dir/logo.bin"
  cp "$dir/logo1.bin" "$WORK/variant.bin"
}

# check_run WHAT DIR: the outcome of a run whose large copy failed.
check_run() {
  local what=$1 dir=$2
  check_eq "$what: exit status" 0 "$status"
  local out
  out=$(tr -d '\r' <"$WORK/$what.out")
  if grep -q 'Insufficient disk space' <<<"$out"; then pass; else fail "$what: no disk message"; fi
  if grep -q '(LOGO1.BIN copied to LOGO.BIN)' <<<"$out"; then pass; else fail "$what: no run message"; fi
  check_file_eq "$what: variant untouched" "$WORK/variant.bin" "$dir/logo1.bin"
  check_eq "$what: no temporary file" "" "$(cd "$dir" && ls -A | grep '^\.' || true)"
  check_eq "$what: large live file not torn" "" \
    "$([ -e "$dir/logo.bin" ] && ! cmp -s "$dir/logo.bin" "$dir/logo1.bin" &&
      [ "$(cat "$dir/logo.bin")" != old ] && echo torn || true)"
}

# A file size limit of 20 KiB for the run and its interpreter.
dir="$WORK/limit"
mkdir -p "$dir"
setup "$dir"
status=0
(cd "$dir" && ulimit -f 20 && "$TAVIKO") </dev/null >"$WORK/limit.out" 2>&1 || status=$?
check_run limit "$dir"
check_eq "limit: the small copy is made" "small" "$(cat "$dir/logo.txt" 2>/dev/null)"
check_eq "limit: the old live file is kept" "old" "$(cat "$dir/logo.bin" 2>/dev/null)"

# A full disk.
dir="$WORK/full"
mkdir -p "$dir"
if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=512k tmpfs "$dir" 2>/dev/null; then
  trap 'umount "$WORK/full" 2>/dev/null || true; cleanup' EXIT
  setup "$dir"
  # What is left is less than the large variant.
  head -c $((512 * 1024)) /dev/zero >"$dir/filler" 2>/dev/null || true
  rm -f "$dir/logo.bin"
  status=0
  (cd "$dir" && "$TAVIKO") </dev/null >"$WORK/full.out" 2>&1 || status=$?
  check_run full "$dir"
  umount "$dir"
  trap cleanup EXIT
else
  echo "no tmpfs can be mounted here: the full disk is not tried"
fi

finish
