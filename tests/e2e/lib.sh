# Shared helpers of the end-to-end tests. Source it; it sets up a scratch
# directory ($WORK) that is removed at exit, and the paths of the built
# executables ($TAVIKO, $TAVIKO_COMMAND, from CTest's environment).
set -euo pipefail

: "${TAVIKO:?the path of the taviko executable}"
: "${TAVIKO_COMMAND:?the path of the taviko-command executable}"
: "${TAVIKO_SOURCE_DIR:?the source directory}"

# A valid 8.3 name, so that the DOS view sees the scratch directory as itself
# however many other entries come and go beside it in /tmp while tests run.
WORK=$(mktemp -d /tmp/TVXXXXXX)
TMUX_SOCKET="taviko-e2e-$$"
cleanup() {
  pty_pair_stop
  tmux -L "$TMUX_SOCKET" kill-server >/dev/null 2>&1 || true
  rm -rf "$WORK"
  remove_hostile_user
}
trap cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

# recording_interpreter: writes $WORK/interpreter.sh, a stand-in command
# interpreter that appends its argument text to the file $INTERPRETER_LOG
# ($WORK/interpreter.log unless set), and exports both for the runs.
recording_interpreter() {
  cat >"$WORK/interpreter.sh" <<'EOF'
#!/bin/sh
printf '%s\n' "$*" >>"$INTERPRETER_LOG"
EOF
  chmod +x "$WORK/interpreter.sh"
  export COMSPEC="$WORK/interpreter.sh"
  export INTERPRETER_LOG="${INTERPRETER_LOG:-$WORK/interpreter.log}"
}

# owner_part PID [SECONDS [HOST]]: the owner part that kept and temporary
# names carry ("host.pid.time-in-hex.random"), for process PID of this host
# (or of HOST) at SECONDS since 1970 (now unless given). Called in $(...)
# its random part may repeat: give each name its own PID, SECONDS or HOST.
owner_part_count=0
owner_part() {
  local host=${3:-$(uname -n | tr -c 'A-Za-z0-9\n-' '_' | cut -c1-63)}
  owner_part_count=$((owner_part_count + 1))
  printf '%s.%s.%x.R%05d' "$host" "$1" "${2:-$(date +%s)}" "$owner_part_count"
}

# ended_pid: the number of a process that has ended (no process has it now).
ended_pid() {
  sh -c 'exit 0' &
  local pid=$!
  wait "$pid"
  echo "$pid"
}

# rep COUNT BYTE: COUNT copies of a printf escape.
rep() { local i; for ((i = 0; i < $1; i++)); do printf '%s' "$2"; done; }

# frame_bytes: the twelve frame lines with an empty table, in code page 437,
# each ended by CR LF, as a run writes them to a redirected output.
frame_bytes() {
  local h='\xC4' v='\xB3' s='\xB1\xB1'
  printf "\xDA$(rep 34 "$h")\xBF\r\n"
  printf "$v$s TAVIKO v2.1 $s from MUNDRELL $s$v\r\n"
  printf "\xC0$(rep 34 "$h")\xD9\r\n"
  printf "\xDA$(rep 5 "$h")\xC2$(rep 7 "$h")\xC2$(rep 8 "$h")\xBF\r\n"
  printf "$v Ext $v Avail $v Chosen $v\r\n"
  printf "\xC3$(rep 5 "$h")\xC5$(rep 7 "$h")\xC5$(rep 8 "$h")\xB4\r\n"
  local i
  for i in 1 2 3 4 5; do printf "$v     $v       $v        $v\r\n"; done
  printf "\xC0$(rep 5 "$h")\xC1$(rep 7 "$h")\xC1$(rep 8 "$h")\xD9\r\n"
}

# report_bytes NAME: the configuration report naming NAME, as a redirected
# run writes it after the frame.
report_bytes() {
  printf "Error accessing Specified file '%s' Please check\r\n" "$1"
  printf " to see that it exists and contains the first Nine lines!\r\n"
}

# has_report NAME RUN: whether $WORK/RUN.out holds the report naming NAME.
has_report() { LC_ALL=C grep -qF "Error accessing Specified file '$1' Please check" "$WORK/$2.out"; }

# write_config FILE RECORD...: a configuration file of the records 1 and 2
# "TAVIKO" and 0 and then the given records (base path, extension, count,
# ...), each ended by CR LF.
write_config() {
  local file=$1
  shift
  printf '%s\r\n' "TAVIKO" "0" "$@" >"$file"
}

# tmux_start DIR COMMAND...: starts COMMAND in DIR in a new 80x25 tmux
# session (UTF-8, no status line; TMUX_COLUMNS and TMUX_ROWS set another
# size) and returns at once. The command's process
# id is left for tmux_pid (the command is exec'd from a shell that has
# written it), its exit status for tmux_status once tmux_wait has seen it end.
tmux_start() {
  needs tmux tmux
  local dir=$1
  shift
  local status_file="$WORK/tmux-status"
  rm -f "$status_file" "$WORK/tmux-pid"
  tmux_stop
  printf 'set -g status off\nset -g default-terminal screen\n' >"$WORK/tmux.conf"
  {
    printf 'cd %q\n' "$dir"
    printf 'bash -c %q taviko-e2e ' 'echo $$ > "$1"; shift; exec "$@"'
    printf '%q ' "$WORK/tmux-pid" "$@"
    printf '\necho $? > %q\nexec sleep 600\n' "$status_file"
  } >"$WORK/tmux-command.sh"
  local attempt
  for attempt in 1 2 3; do
    LANG=C.UTF-8 tmux -u -L "$TMUX_SOCKET" -f "$WORK/tmux.conf" new-session -d \
      -x "${TMUX_COLUMNS:-80}" -y "${TMUX_ROWS:-25}" \
      "bash --norc --noprofile $WORK/tmux-command.sh" && return 0
    tmux_stop
  done
  return 1
}

# tmux_stop: ends the tmux server of the tests, if any, and waits until it
# has gone (a server still shutting down refuses the next session).
tmux_stop() {
  local server i
  server=$(tmux -L "$TMUX_SOCKET" display-message -p '#{pid}' 2>/dev/null) || true
  tmux -L "$TMUX_SOCKET" kill-server >/dev/null 2>&1 || true
  [ -n "$server" ] || return 0
  for i in $(seq 1 100); do
    kill -0 "$server" 2>/dev/null || return 0
    sleep 0.02
  done
}

# wait_until SECONDS COMMAND [ARGUMENT...]: runs COMMAND every 50 ms until
# it succeeds; true once it has, false when SECONDS (whole seconds) have
# passed without.
wait_until() {
  local tries=$(($1 * 20)) try
  shift
  for ((try = 0; try < tries; try++)); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

# tmux_ended: whether the command started by tmux_start has ended.
tmux_ended() { [ -s "$WORK/tmux-status" ]; }

# tmux_wait: waits (up to 20 s) until the command started by tmux_start has
# ended. Never fails: the checks that follow tell what went wrong.
tmux_wait() {
  wait_until 20 tmux_ended || true
  sleep 0.1
}

# tmux_shows TEXT: whether the pane shows TEXT (a fixed string) now.
tmux_shows() { tmux_screen | has_match -F -- "$1"; }

# tmux_wait_for TEXT [SECONDS]: true once the pane shows TEXT, false when it
# has not within SECONDS (20 unless told).
tmux_wait_for() { wait_until "${2:-20}" tmux_shows "$1"; }

# tmux_run DIR COMMAND...: runs COMMAND in DIR in a new 80x25 tmux session
# (UTF-8, no status line) and waits until it has ended. The pane stays for
# capture; the command's exit status is left for tmux_status.
tmux_run() {
  tmux_start "$@"
  tmux_wait
}

# tmux_pid: the process id of the command started by tmux_start (waits up to
# 5 s for it).
tmux_pid() {
  local i
  for i in $(seq 1 100); do
    [ -s "$WORK/tmux-pid" ] && break
    sleep 0.05
  done
  cat "$WORK/tmux-pid"
}

# tmux_modes: the pane's terminal modes as "CURSOR_VISIBLE AUTO_WRAP
# SCROLL_TOP SCROLL_BOTTOM" (0-based rows), e.g. "1 1 0 24" for a terminal in
# its normal state.
tmux_modes() {
  tmux -L "$TMUX_SOCKET" display-message -p -t 0 \
    '#{cursor_flag} #{wrap_flag} #{scroll_region_upper} #{scroll_region_lower}'
}

# tmux_screen: the 25 rows of the pane, as UTF-8 text.
tmux_screen() {
  tmux -L "$TMUX_SOCKET" capture-pane -p -N -t 0
}

# tmux_row N: row N (1-based) of the pane, trailing blanks removed.
tmux_row() {
  tmux_screen | sed -n "${1}p" | sed 's/ *$//'
}

# tmux_cursor: "ROW COLUMN" (1-based) of the pane's cursor, and whether it
# is visible ("ROW COLUMN VISIBLE").
tmux_cursor() {
  tmux -L "$TMUX_SOCKET" display-message -p -t 0 '#{e|+:#{cursor_y},1} #{e|+:#{cursor_x},1} #{cursor_flag}'
}

# tmux_status: the exit status of the command run by tmux_run.
tmux_status() { cat "$WORK/tmux-status"; }

# hostile_user: makes the scratch directory one that a group can write (as a
# BBS directory of mode 2775 is: not sticky, so the kernel's rules for links
# in sticky directories do not step in) and sets
# HOSTILE_USER (and HOSTILE_UID, HOSTILE_GID) to an unprivileged account
# that plants files in it, creating the account when it is missing; an
# account made here is removed at exit (one that was there before stays).
# Ends the test as failed when not run as root: these tests show what a
# root run does in a directory that other users can write. Such a test
# changes the machine: CTest labels it root and runs one at a time.
HOSTILE_USER_MADE=
hostile_user() {
  if [ "$(id -u)" != 0 ]; then
    echo "FAIL: this test runs as root (it plays root's run against another user)" >&2
    exit 1
  fi
  HOSTILE_USER=taviko-hostile
  if ! id "$HOSTILE_USER" >/dev/null 2>&1; then
    if useradd --system --no-create-home --shell /usr/sbin/nologin \
      --comment "taviko end-to-end tests" "$HOSTILE_USER" 2>/dev/null; then
      HOSTILE_USER_MADE=yes
      echo "made the account $HOSTILE_USER (removed at exit)"
    else
      id "$HOSTILE_USER" >/dev/null 2>&1
    fi
  fi
  HOSTILE_UID=$(id -u "$HOSTILE_USER")
  HOSTILE_GID=$(id -g "$HOSTILE_USER")
  chgrp "$HOSTILE_GID" "$WORK"
  chmod 2775 "$WORK"
}

# remove_hostile_user: removes the account that hostile_user made, if it
# made one (at exit, by cleanup); says so when it cannot.
remove_hostile_user() {
  [ -n "$HOSTILE_USER_MADE" ] || return 0
  local attempt
  for attempt in 1 2 3 4 5; do
    userdel "$HOSTILE_USER" 2>/dev/null && HOSTILE_USER_MADE= && return 0
    sleep 0.2
  done
  echo "WARNING: the account $HOSTILE_USER made by this test could not be removed" >&2
}

# as_hostile COMMAND...: runs COMMAND as $HOSTILE_USER, without root's
# supplementary groups or capabilities.
as_hostile() {
  setpriv --reuid="$HOSTILE_UID" --regid="$HOSTILE_GID" --clear-groups --inh-caps=-all -- "$@"
}

# pty_pair LINK_A LINK_B [SOCAT_OPTION...]: joins two pseudo-terminals with
# socat (raw, no echo), reached through the links LINK_A and LINK_B, and
# waits (up to 5 s) until both links are there; false when they are not.
# The pair lasts until pty_pair_stop or the end of the test.
PTY_PAIR_PID=
pty_pair() {
  needs socat socat
  local link_a=$1 link_b=$2
  shift 2
  pty_pair_stop
  rm -f "$link_a" "$link_b"
  socat "$@" pty,raw,echo=0,link="$link_a" pty,raw,echo=0,link="$link_b" &
  PTY_PAIR_PID=$!
  wait_until 5 test -e "$link_a" -a -e "$link_b"
}

# pty_pair_stop: ends the pair of pty_pair, if any, and waits for it.
pty_pair_stop() {
  [ -n "$PTY_PAIR_PID" ] || return 0
  kill "$PTY_PAIR_PID" 2>/dev/null || true
  wait "$PTY_PAIR_PID" 2>/dev/null || true
  PTY_PAIR_PID=
}
