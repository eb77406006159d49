#!/usr/bin/env bash
# cmake --install --strip into a scratch root, and the scheduling examples
# run from there as their schedulers would run them: the crontab line, the
# login snippet and the systemd units (checked by systemd-analyze verify
# against the installed programs, then their command run in the unit's
# environment).
source "$(dirname "$0")/lib.sh"

needs cmake cmake
needs readelf binutils
needs systemd-analyze systemd

build=$(dirname "$TAVIKO")
root="$WORK/root"
DESTDIR="$root" cmake --install "$build" --prefix /usr --strip >"$WORK/install.log" 2>&1 ||
  fail "cmake --install: $(cat "$WORK/install.log")"

programs=(taviko taviko-command)
[ -x "$build/taviko-check" ] && programs+=(taviko-check)
for program in "${programs[@]}"; do
  installed="$root/usr/bin/$program"
  if [ -x "$installed" ]; then pass; else fail "$program not installed in bin/"; continue; fi
  if readelf -S "$installed" | has_match '\.debug_\|\.symtab'; then
    fail "$program: not stripped"
  else
    pass
  fi
  page="$root/usr/share/man/man1/$program.1.gz"
  if [ -s "$page" ] && gzip -t "$page"; then pass; else fail "$program.1.gz not installed"; fi
done
doc="$root/usr/share/doc/taviko"
for file in README.md docs/guide.md docs/design.md copyright demo/run-demo.sh demo/files/TAVIKO.CFG demo/files/welcome1.ans \
  examples/TAVIKO.CFG examples/crontab examples/login.sh examples/login.cmd \
  examples/taviko-rotate.service examples/taviko-rotate.timer; do
  if [ -f "$doc/$file" ]; then pass; else fail "share/doc/taviko/$file not installed"; fi
done
if [ -x "$doc/demo/run-demo.sh" ]; then pass; else fail "run-demo.sh lost its execute bit"; fi

# screens: a fresh rotation directory at $WORK/screens from the demo's
# variants and the example configuration, with live files that match no
# variant.
screens="$WORK/screens"
fresh_screens() {
  rm -rf "$screens"
  cp -R "$doc/demo/files" "$screens"
  cp "$doc/examples/TAVIKO.CFG" "$screens/TAVIKO.CFG"
  local live
  for live in "$screens"/welcome.*; do echo stale >"$live"; done
}

# check_rotated WHAT: every live file now holds the bytes of one of its
# variants.
check_rotated() {
  local live variant found
  for live in "$screens"/welcome.*; do
    found=
    for variant in "$screens"/welcome[0-9]."${live##*.}"; do
      cmp -s "$live" "$variant" && found=$variant
    done
    if [ -n "$found" ]; then pass; else fail "$1: $(basename "$live") is no variant"; fi
  done
}

# installed TEXT: TEXT with the example paths moved into the scratch root.
installed() {
  local text=$1
  text=${text//\/srv\/bbs\/screens/$screens}
  printf '%s' "${text//\/usr\/bin\//$root/usr/bin/}"
}

# A scheduler's environment: no terminal, no input, nothing inherited.
scheduled() { env -i PATH=/usr/bin:/bin HOME="$WORK" setsid "$@" </dev/null; }

# The crontab lines: five time fields, then the command for sh; and the
# same command @reboot, so that a run after a power cut settles at once.
lines=$(grep -v '^#' "$doc/examples/crontab" | grep -v '^$')
check_eq "crontab: two lines" 2 "$(printf '%s\n' "$lines" | wc -l)"
read -r minute hour day month weekday command <<<"$(printf '%s\n' "$lines" | grep -v '^@')"
for field in "$minute" "$hour" "$day" "$month" "$weekday"; do
  if [[ "$field" =~ ^[0-9*,/-]+$ ]]; then pass; else fail "crontab: time field [$field]"; fi
done
read -r at_boot boot_command <<<"$(printf '%s\n' "$lines" | grep '^@')"
check_eq "crontab: the run after boot" "@reboot $command" "$at_boot $boot_command"
fresh_screens
status=0
scheduled sh -c "$(installed "$command")" >"$WORK/cron.out" 2>"$WORK/cron.err" || status=$?
check_eq "crontab: exit status" 0 "$status"
check_eq "crontab: standard error" "" "$(cat "$WORK/cron.err")"
check_rotated crontab

# The login snippet, sourced by a login shell: it rotates only for the
# account that owns the directory, never for root (nor for another user),
# and shows the current welcome.txt to all.
login() {
  installed "$(cat "$doc/examples/login.sh")" >"$WORK/login.sh"
  status=0
  scheduled "$@" sh -c ". '$WORK/login.sh'" >"$WORK/login.out" 2>"$WORK/login.err" || status=$?
  check_eq "login: exit status" 0 "$status"
  check_eq "login: standard error" "" "$(cat "$WORK/login.err")"
  check_file_eq "login: shows the welcome.txt" "$screens/welcome.txt" "$WORK/login.out"
}
if [ "$(id -u)" = 0 ]; then
  fresh_screens
  login
  check_eq "login as root: nothing rotated" stale "$(cat "$screens/welcome.txt")"
  # The directory's owner, an account of its own.
  owner=nobody
  chown -R "$owner:" "$screens"
  chmod o+rx "$WORK"  # the DOS view lists it for the case of "screens"
  login setpriv --reuid="$owner" --regid="$(id -g "$owner")" --clear-groups
  check_rotated "login as the owner"
  # Another account's login leaves it alone too.
  fresh_screens
  chown -R "$owner:" "$screens"
  login setpriv --reuid=daemon --regid=daemon --clear-groups
  check_eq "login as another user: nothing rotated" stale "$(cat "$screens/welcome.txt")"
else
  fresh_screens
  login
  check_rotated "login as the owner"
fi

# The systemd units, verified in the scratch root: the programs and manual
# pages they name as installed there, the system's own unit files beside
# them for the targets they name.
mkdir -p "$root/etc/systemd/system" "$root/usr/lib/systemd"
cp -a /lib/systemd/system "$root/usr/lib/systemd/"
cp "$doc/examples/taviko-rotate.service" "$doc/examples/taviko-rotate.timer" "$root/etc/systemd/system/"
output=$(MANPATH="$root/usr/share/man" systemd-analyze verify --root="$root" taviko-rotate.service taviko-rotate.timer 2>&1) ||
  fail "systemd-analyze verify: exit status $?"
check_eq "systemd-analyze verify" "" "$output"
# The service's sandbox: systemd rates its exposure SAFE or OK (or PERFECT).
exposure=$(systemd-analyze security --offline=yes --no-pager \
  "$root/etc/systemd/system/taviko-rotate.service" 2>&1 | grep 'Overall exposure level' || true)
if [[ "$exposure" =~ (PERFECT|SAFE|OK) ]]; then pass; else fail "systemd-analyze security: $exposure"; fi
if grep -q '^RandomizedDelaySec=[1-9]' "$doc/examples/taviko-rotate.timer"; then
  pass
else
  fail "the timer starts at the same second every day (no RandomizedDelaySec=)"
fi
# After a power cut the live files settle at the run after boot.
for setting in '^OnBootSec=[1-9]' '^Persistent=true$'; do
  if grep -q "$setting" "$doc/examples/taviko-rotate.timer"; then pass; else fail "the timer has no $setting"; fi
done

# The service's command, run as systemd would run it: in its working
# directory, with its environment and nothing else.
unit="$doc/examples/taviko-rotate.service"
environment=()
while IFS= read -r assignment; do environment+=("$(installed "$assignment")"); done \
  < <(sed -n 's/^Environment=//p' "$unit")
exec_start=$(installed "$(sed -n 's/^ExecStart=//p' "$unit")")
working_directory=$(installed "$(sed -n 's/^WorkingDirectory=//p' "$unit")")
check_eq "service: working directory" "$screens" "$working_directory"
fresh_screens
status=0
(cd "$working_directory" && env -i "${environment[@]}" setsid $exec_start </dev/null \
  >"$WORK/service.out" 2>"$WORK/service.err") || status=$?
check_eq "service: exit status" 0 "$status"
check_eq "service: standard error" "" "$(cat "$WORK/service.err")"
check_rotated service
if grep -q 'copied to WELCOME.ANS' "$WORK/service.out"; then pass; else fail "service: no table"; fi

finish
