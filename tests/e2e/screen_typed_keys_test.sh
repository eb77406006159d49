#!/usr/bin/env bash
# Keys typed while a run owns the terminal: an interactive shell in tmux at
# 80x25 starts a run whose interpreter is slow, and a command line is typed
# meanwhile. It is not echoed over the copy rows, and the shell runs it
# once the run has ended.
source "$(dirname "$0")/lib.sh"

dir="$WORK/run"
mkdir -p "$dir"
printf 'Taviko test\r\n1\r\nB\r\nGIF\r\n0\r\nN/A\r\n0\r\nN/A\r\n0\r\nN/A\r\n0\r\nN/A\r\n0\r\n' \
  >"$dir/TAVIKO.CFG"
cat >"$WORK/slow.sh" <<SCRIPT
#!/bin/sh
touch "$WORK/started"
sleep 2
SCRIPT
chmod +x "$WORK/slow.sh"

printf 'set -g status off\nset -g default-terminal screen\n' >"$WORK/tmux.conf"
cat >"$WORK/shell.sh" <<SCRIPT
cd $(printf %q "$dir")
export COMSPEC=$(printf %q "$WORK/slow.sh") PS1='$ '
exec bash --norc --noprofile -i
SCRIPT
LANG=C.UTF-8 tmux -u -L "$TMUX_SOCKET" -f "$WORK/tmux.conf" new-session -d -x 80 -y 25 \
  "bash $WORK/shell.sh"
send() { tmux -L "$TMUX_SOCKET" send-keys -t 0 "$@"; }
wait_for() { wait_until 10 eval "$1"; }

wait_for 'tmux_screen | has_match "^\$ "' || fail "no shell prompt"
send "clear; $(printf %q "$TAVIKO"); echo run-ended" Enter
wait_for '[ -e "$WORK/started" ]' || fail "the interpreter did not start"
send "echo typed-ahead" Enter
# Keys are put back with TIOCSTI: allowed on a program's own terminal unless
# the system has turned that off, then only with CAP_SYS_ADMIN.
put_back=yes
if [ "$(cat /proc/sys/dev/tty/legacy_tiocsti 2>/dev/null || echo 1)" = 0 ] &&
  ! (($(printf '%d' "0x$(awk '/^CapEff/ { print $2 }' /proc/self/status)") & (1 << 21))); then
  put_back=no
  echo "typed keys cannot be put back on this system; only their echo is checked"
fi
if [ "$put_back" = yes ]; then
  wait_for 'tmux_screen | has_match "^typed-ahead$"' || fail "the typed command did not reach the shell"
else
  wait_for 'tmux_screen | has_match "^run-ended$"'
fi

check_eq "copy row without the typed keys" "                           (B1.GIF copied to B.GIF)" \
  "$(tmux_row 15)"
screen=$(tmux_screen)
check_eq "the shell's line follows the run" "run-ended" "$(sed -n 21p <<<"$screen")"
if [ "$put_back" = yes ]; then
  check_eq "typed keys shown once, by the shell" 1 "$(grep -c 'echo typed-ahead' <<<"$screen")"
  check_eq "the shell ran it" "typed-ahead" "$(grep -x 'typed-ahead' <<<"$screen")"
else
  check_eq "typed keys not shown" 0 "$(grep -c 'echo typed-ahead' <<<"$screen" || true)"
fi
# The terminal's echo is back for the shell.
send "stty -a | grep -o -- ' -\?echo ' | head -1" Enter
wait_for 'tmux_screen | has_match "^ -\?echo $"'
check_eq "echo on after the run" " echo " "$(tmux_screen | grep -x -- ' -\?echo ' | tail -1)"

finish
