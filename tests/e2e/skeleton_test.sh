#!/usr/bin/env bash
# The executable runs and ends with status 0 when its configuration is missing.
source "$(dirname "$0")/lib.sh"

cd "$WORK"
status=0
"$TAVIKO" >"$WORK/out.bin" </dev/null || status=$?
check_eq "exit status without a configuration" 0 "$status"

tmux_run "$WORK" "$TAVIKO"
check_eq "exit status in a terminal" 0 "$(tmux_status)"
finish
