# shellcheck shell=bash
# Shared directories for the multi-node tests, on this machine alone: one
# directory seen through two or more FUSE mounts, each with caches of its
# own, as BBS nodes on several machines see a directory they share. Source
# it after lib.sh. Each setup starts its own daemons in the scratch
# directory, on loopback addresses only, and everything is unmounted and
# stopped again at the end of the test, whichever way it ends.
#
#   sshfs_share COUNT     sshd on a spare port of 127.0.0.1 with its own host
#                         key and authorized key; COUNT sshfs mounts
#   gluster_share COUNT   glusterd with its own working directory on an
#                         address of its own in 127.0.0.0/8; a replica
#                         volume of two bricks (GLUSTER_ARBITER set: two
#                         and an arbiter); COUNT FUSE mounts
#   smb_share COUNT       smbd on 127.0.0.1:445 with its own configuration;
#                         COUNT smbnetfs mounts (one SMB test at a time on
#                         this machine: they wait for each other)
#
# Each sets SHARE_DIR (the directory itself, as the server keeps it; for
# GlusterFS a mount of its own without caches) and
# NODE_DIRS (the same directory through each mount, node 1 first). These
# run as root: FUSE mounts for other users and the daemons need it.
# SSHFS_OPTIONS (sshfs -o) and GLUSTER_MOUNT_OPTIONS (glusterfs options) add
# mount options and GLUSTER_VOLUME_SETS volume settings (KEY=VALUE ...), for
# the soak script's runs with caches off.

SHARED_TIMEOUT=${SHARED_TIMEOUT:-30}
SHARED_MOUNTS=()
SHARED_PID_FILES=()
SHARED_STOPS=()
NODE_DIRS=()

shared_cleanup() {
  local mount stop pid_file pid i
  for mount in "${SHARED_MOUNTS[@]}"; do
    timeout 10 fusermount3 -u "$mount" 2>/dev/null || timeout 10 umount "$mount" 2>/dev/null ||
      fuse_abort "$mount"
  done
  # The FUSE daemons end once their mounts have gone.
  for i in $(seq 1 50); do pgrep -f -- "$WORK/m[0-9]" >/dev/null || break; sleep 0.1; done
  for stop in "${SHARED_STOPS[@]}"; do timeout 20 bash -c "$stop" >/dev/null 2>&1 || true; done
  for pid_file in "${SHARED_PID_FILES[@]}"; do
    pid=$(cat "$pid_file" 2>/dev/null) || continue
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  done
  for pid_file in "${SHARED_PID_FILES[@]}"; do
    pid=$(cat "$pid_file" 2>/dev/null) || continue
    for i in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  done
  SHARED_MOUNTS=()
  SHARED_PID_FILES=()
  SHARED_STOPS=()
}
trap 'shared_cleanup; cleanup' EXIT
# A test or soak stopped by a signal cleans up as well.
trap 'exit 130' INT
trap 'exit 143' TERM

# fuse_abort MOUNT: ends the FUSE connection of MOUNT, so that every
# request still waiting on its daemon fails at once (a run hung in the file
# system ends), and detaches the mount.
fuse_abort() {
  local device
  if device=$(mountpoint -d "$1" 2>/dev/null); then
    mountpoint -q /sys/fs/fuse/connections || mount -t fusectl none /sys/fs/fuse/connections ||
      true
    echo 1 >"/sys/fs/fuse/connections/${device#*:}/abort" 2>/dev/null || true
  fi
  umount -l "$1" 2>/dev/null || true
}

# running PID: whether the child PID has not ended yet.
running() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
  [[ $state != Z* ]]
}

# wait_runs SECONDS PID...: waits for the runs PID...; false, naming the
# one that hangs and where, when one has not ended within SECONDS.
wait_runs() {
  local deadline=$((SECONDS + $1)) pid
  shift
  for pid in "$@"; do
    while running "$pid"; do
      if [ "$SECONDS" -ge "$deadline" ]; then
        echo "run $pid has not ended; its kernel stack:" >&2
        head -n 5 "/proc/$pid/stack" >&2 2>/dev/null || true
        return 1
      fi
      sleep 0.05
    done
    wait "$pid" 2>/dev/null || true
  done
}

shared_needs_root() {
  if [ "$(id -u)" != 0 ]; then
    echo "FAIL: this test runs as root (FUSE mounts and the file servers it starts need it)" >&2
    exit 1
  fi
  [ -e /dev/fuse ] || { echo "FAIL: /dev/fuse is missing: needs the fuse kernel module" >&2; exit 1; }
  needs fusermount3 fuse3
}

# shared_fail MESSAGE LOG: ends the test as failed, with the tail of LOG.
shared_fail() {
  echo "FAIL: $1" >&2
  [ -n "${2:-}" ] && [ -r "$2" ] && tail -n 20 "$2" >&2
  exit 1
}

# port_free ADDRESS PORT: whether nothing listens on ADDRESS:PORT.
port_free() { ! ss -Hltn "src $1:$2" 2>/dev/null | grep -q .; }
port_taken() { ! port_free "$@"; }

sshfs_share() {
  local count=$1 dir="$WORK/ssh" port i
  shared_needs_root
  needs sshd openssh-server
  needs ssh-keygen openssh-client
  needs sshfs sshfs
  needs ss iproute2
  mkdir -p "$dir/share"
  chmod 700 "$dir"
  ssh-keygen -q -t ed25519 -N '' -f "$dir/host_key"
  ssh-keygen -q -t ed25519 -N '' -f "$dir/client_key"
  cp "$dir/client_key.pub" "$dir/authorized_keys"
  mkdir -p /run/sshd
  local sshd
  sshd=$(command -v sshd)
  for _ in 1 2 3 4 5; do
    random_below 30000
    port=$((20000 + RANDOM_PICK))
    port_free 127.0.0.1 "$port" || continue
    cat >"$dir/sshd_config" <<EOF
Port $port
ListenAddress 127.0.0.1
HostKey $dir/host_key
PidFile $dir/sshd.pid
AuthorizedKeysFile $dir/authorized_keys
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
Subsystem sftp internal-sftp
EOF
    rm -f "$dir/sshd.pid"
    "$sshd" -f "$dir/sshd_config" -E "$dir/sshd.log" </dev/null || continue
    SHARED_PID_FILES+=("$dir/sshd.pid")
    wait_until 5 test -s "$dir/sshd.pid" && break
  done
  [ -s "$dir/sshd.pid" ] || shared_fail "sshd did not start" "$dir/sshd.log"
  printf '[127.0.0.1]:%s %s\n' "$port" "$(cut -d' ' -f1,2 "$dir/host_key.pub")" >"$dir/known_hosts"
  SHARE_DIR="$dir/share"
  NODE_DIRS=()
  for ((i = 1; i <= count; i++)); do
    mkdir -p "$WORK/m$i"
    timeout "$SHARED_TIMEOUT" sshfs -p "$port" -o IdentityFile="$dir/client_key" \
      -o UserKnownHostsFile="$dir/known_hosts" -o StrictHostKeyChecking=yes -o BatchMode=yes \
      ${SSHFS_OPTIONS:+-o "$SSHFS_OPTIONS"} "root@127.0.0.1:$SHARE_DIR" "$WORK/m$i" </dev/null ||
      shared_fail "sshfs mount $i failed" "$dir/sshd.log"
    SHARED_MOUNTS+=("$WORK/m$i")
    NODE_DIRS+=("$WORK/m$i")
  done
}

gluster_share() {
  local count=$1 dir="$WORK/gluster" address="" i
  shared_needs_root
  needs glusterd glusterfs-server
  needs glusterfs glusterfs-client
  needs ss iproute2
  mkdir -p "$dir/work" "$dir/run" "$dir/log" "$dir/brick1" "$dir/brick2" "$dir/brick3"
  port_free 0.0.0.0 24007 && port_free '[::]' 24007 ||
    shared_fail "a glusterd of the system listens on port 24007 of every address: stop it (systemctl stop glusterd)"
  # An address of its own: the bricks learn glusterd's port 24007 from
  # nowhere else, so two tests at once each need another address.
  for _ in $(seq 1 10); do
    random_below 62500
    address="127.0.$((RANDOM_PICK / 250 + 1)).$((RANDOM_PICK % 250 + 2))"
    port_free "$address" 24007 && break
  done
  random_below 10000
  local base_port=$((50000 + RANDOM_PICK))
  cat >"$dir/glusterd.vol" <<EOF
volume management
    type mgmt/glusterd
    option working-directory $dir/work
    option run-directory $dir/run
    option glusterd-sockfile $dir/run/glusterd.socket
    option transport-type socket
    option transport.socket.bind-address $address
    option transport.socket.listen-port 24007
    option ping-timeout 0
    option event-threads 1
    option base-port $base_port
    option max-port $((base_port + 100))
end-volume
EOF
  glusterd -f "$dir/glusterd.vol" -p "$dir/run/glusterd.pid" -l "$dir/log/glusterd.log" </dev/null ||
    shared_fail "glusterd did not start" "$dir/log/glusterd.log"
  SHARED_PID_FILES+=("$dir/run/glusterd.pid")
  wait_until 10 test -S "$dir/run/glusterd.socket" ||
    shared_fail "glusterd did not open its socket" "$dir/log/glusterd.log"
  GLUSTER="gluster --mode=script --glusterd-sock=$dir/run/glusterd.socket --log-file=$dir/log/cli.log"
  GLUSTER_DIR=$dir
  # Two bricks on one host need "force"; glusterd refuses 127.0.0.1 itself.
  local -a layout=(replica 2 "$address:$dir/brick1/b" "$address:$dir/brick2/b")
  [ -n "${GLUSTER_ARBITER:-}" ] && layout=(replica 3 arbiter 1 "$address:$dir/brick1/b"
    "$address:$dir/brick2/b" "$address:$dir/brick3/b")
  wait_until 10 $GLUSTER volume create tv "${layout[@]}" force >"$dir/log/create.out" 2>&1 ||
    shared_fail "gluster volume create failed" "$dir/log/create.out"
  # The bricks log where glusterd tells them, under /var/log/glusterfs.
  local brick_log=${dir#/}
  brick_log=/var/log/glusterfs/bricks/${brick_log//\//-}
  SHARED_STOPS+=("$GLUSTER volume stop tv force; rm -f $brick_log-brick?-b.log")
  local setting
  for setting in ${GLUSTER_VOLUME_SETS:-}; do
    $GLUSTER volume set tv "${setting%=*}" "${setting#*=}" >/dev/null ||
      shared_fail "gluster volume set $setting failed" "$dir/log/cli.log"
  done
  $GLUSTER volume start tv >"$dir/log/start.out" 2>&1 ||
    shared_fail "gluster volume start failed" "$dir/log/start.out"
  for pid_file in "$dir"/run/vols/tv/*.pid "$dir"/run/shd/tv/*.pid; do
    [ -e "$pid_file" ] && SHARED_PID_FILES+=("$pid_file")
  done
  # The volume as a client with no caches sees it stands for the server:
  # a brick alone can be behind the others.
  mkdir -p "$WORK/server"
  timeout "$SHARED_TIMEOUT" glusterfs --volfile-server="$address" --volfile-id=tv \
    --entry-timeout=0 --attribute-timeout=0 --negative-timeout=0 \
    --log-file="$dir/log/server.log" "$WORK/server" </dev/null ||
    shared_fail "the checking gluster mount failed" "$dir/log/server.log"
  SHARED_MOUNTS+=("$WORK/server")
  wait_until 10 mountpoint -q "$WORK/server" || shared_fail "the checking mount is not there"
  SHARE_DIR="$WORK/server"
  NODE_DIRS=()
  for ((i = 1; i <= count; i++)); do
    mkdir -p "$WORK/m$i"
    timeout "$SHARED_TIMEOUT" glusterfs --volfile-server="$address" --volfile-id=tv \
      --log-file="$dir/log/mount$i.log" ${GLUSTER_MOUNT_OPTIONS:-} "$WORK/m$i" </dev/null ||
      shared_fail "gluster mount $i failed" "$dir/log/mount$i.log"
    SHARED_MOUNTS+=("$WORK/m$i")
    wait_until 10 mountpoint -q "$WORK/m$i" || shared_fail "gluster mount $i is not there" \
      "$dir/log/mount$i.log"
    NODE_DIRS+=("$WORK/m$i")
  done
}

# gluster_brick_kill N: kills brick N (1 or 2) as a crash would.
gluster_brick_kill() {
  local pid_file
  for pid_file in "$GLUSTER_DIR"/run/vols/tv/*brick$1-b.pid; do
    kill -9 "$(cat "$pid_file")" 2>/dev/null || true
  done
}

# gluster_bricks_restart: starts the bricks that are down again.
gluster_bricks_restart() {
  $GLUSTER volume start tv force >/dev/null 2>&1 || true
}

smb_share() {
  local count=$1 dir="$WORK/smb" i
  shared_needs_root
  needs smbd samba
  needs smbnetfs smbnetfs
  needs flock util-linux
  needs ss iproute2
  mkdir -p "$dir/share" "$dir/state"/{private,lock,state,cache,ncalrpc} "$dir/home/.smb"
  # libsmbclient knows no other port than 445, and smbd listens on one
  # address of lo only: one SMB test at a time.
  exec 8>"${TMPDIR:-/tmp}/taviko-e2e-smb.lock"
  flock -w 240 8 || shared_fail "another SMB test kept port 445 for four minutes"
  wait_until 10 port_free 127.0.0.1 445 || shared_fail "something else listens on 127.0.0.1:445"
  port_free 0.0.0.0 445 && port_free '[::]' 445 ||
    shared_fail "an smbd of the system listens on port 445 of every address: stop it (systemctl stop smbd)"
  cat >"$dir/smb.conf" <<EOF
[global]
  server role = standalone server
  interfaces = 127.0.0.1
  bind interfaces only = yes
  smb ports = 445
  disable netbios = yes
  private dir = $dir/state/private
  lock directory = $dir/state/lock
  state directory = $dir/state/state
  cache directory = $dir/state/cache
  pid directory = $dir/state
  ncalrpc dir = $dir/state/ncalrpc
  log file = $dir/state/log.%m
  map to guest = Bad User
  load printers = no
  printcap name = /dev/null
  disable spoolss = yes
  server min protocol = SMB2
[share]
  path = $dir/share
  read only = no
  guest ok = yes
  force user = root
EOF
  smbd -D -s "$dir/smb.conf" </dev/null || shared_fail "smbd did not start" "$dir/state/log.smbd"
  SHARED_PID_FILES+=("$dir/state/smbd.pid")
  wait_until 10 test -s "$dir/state/smbd.pid" || shared_fail "smbd wrote no pid" "$dir/state/log.smbd"
  wait_until 10 port_taken 127.0.0.1 445 ||
    shared_fail "smbd does not listen on 127.0.0.1:445" "$dir/state/log.smbd"
  printf '[global]\n  client min protocol = SMB2\n' >"$dir/home/.smb/smb.conf"
  printf 'auth "guest" ""\n' >"$dir/home/.smb/smbnetfs.conf"
  chmod 600 "$dir/home/.smb/smb.conf" "$dir/home/.smb/smbnetfs.conf"
  SHARE_DIR="$dir/share"
  NODE_DIRS=()
  for ((i = 1; i <= count; i++)); do
    mkdir -p "$WORK/m$i"
    HOME="$dir/home" timeout "$SHARED_TIMEOUT" smbnetfs "$WORK/m$i" \
      -o "config=$dir/home/.smb/smbnetfs.conf,log_file=$dir/smbnetfs$i.log,allow_other" </dev/null ||
      shared_fail "smbnetfs mount $i failed" "$dir/smbnetfs$i.log"
    SHARED_MOUNTS+=("$WORK/m$i")
    wait_until 10 test -d "$WORK/m$i/127.0.0.1/share" ||
      shared_fail "smbnetfs mount $i does not reach the share" "$dir/smbnetfs$i.log"
    NODE_DIRS+=("$WORK/m$i/127.0.0.1/share")
  done
  # The share lets every account write (its directories show as mode 0777),
  # so a run as root refuses to act in it, as it should: the nodes run as
  # an account of their own, as the docs tell a BBS to run them.
  chmod 0711 "$WORK"
  NODE_USER=nobody
}

# shared_share KIND COUNT: one of the setups above by name (sshfs, gluster,
# smb).
shared_share() {
  case $1 in
    sshfs) sshfs_share "$2" ;;
    gluster) gluster_share "$2" ;;
    smb) smb_share "$2" ;;
    *) shared_fail "no such shared directory kind: $1" ;;
  esac
}

# node_account: the command that makes a node's run one of NODE_USER, where
# a setup names an account (empty: the test's own).
node_account() {
  [ -n "${NODE_USER:-}" ] || return 0
  echo "setpriv --reuid=$(id -u "$NODE_USER") --regid=$(id -g "$NODE_USER") --clear-groups --"
}

# node_run N [TAVIKO_OPTION...]: one run of taviko on node N with
# taviko-command as the interpreter (COMSPEC may name another), in the
# shared directory as drive C: of that node, its stream and standard error
# in $WORK/node-N.out and .err. NODE_ENV may add assignments (env syntax).
node_run() {
  local node=$1 dir=${NODE_DIRS[$(($1 - 1))]}
  shift
  (cd "$dir" && $(node_account) env TAVIKO_DRIVES="C=$dir" COMSPEC="${COMSPEC:-$TAVIKO_COMMAND}" \
    ${NODE_ENV:-} "$TAVIKO" "$@") </dev/null >"$WORK/node-$node.out" 2>"$WORK/node-$node.err"
}

# node_start N TAG: as node_run, in the background and in a session of its
# own (so that node_kill ends the run and its interpreter together, as a
# node that goes down does), its output in $WORK/run-TAG.out and .err;
# NODE_PID is its process id.
node_start() {
  local dir=${NODE_DIRS[$(($1 - 1))]}
  (cd "$dir" && exec setsid $(node_account) env TAVIKO_DRIVES="C=$dir" COMSPEC="${COMSPEC:-$TAVIKO_COMMAND}" \
    ${NODE_ENV:-} "$TAVIKO") </dev/null >"$WORK/run-$2.out" 2>"$WORK/run-$2.err" &
  NODE_PID=$!
}

# node_kill PID: kills the run started by node_start, with its interpreter.
node_kill() { kill -9 -- "-$1" 2>/dev/null || kill -9 "$1" 2>/dev/null || true; }

# false_lines TAG: the lines on standard error of run TAG that cannot be
# true: a replacement said to have failed by a run whose copies all worked.
# (A kept file said to be beyond putting back for now is a doubt the run
# owns up to, not a false line, where another node's run can change the
# name between two looks; the end of the rounds shows it settled.)
false_lines() {
  local tag=$1
  if ! LC_ALL=C grep -aqE 'Write error|0 file\(s\) copied|not found|denied' "$WORK/run-$tag.out"; then
    grep -E 'replacement failed' "$WORK/run-$tag.err" || true
  fi
}

# whole_live EXT COUNT: whether the live file WELCOME.EXT in the share is
# byte for byte one of its COUNT variants.
whole_live() {
  local n
  for n in $(seq 1 "$2"); do cmp -s "$SHARE_DIR/welcome.$1" "$SHARE_DIR/welcome$n.$1" && return 0; done
  return 1
}

# shared_kill_rounds RUNS: about RUNS runs of taviko on the nodes, two to
# four at once, a third of them killed at a random moment, in a directory
# of two slots (WELCOME.ANS, WELCOME.TXT). After each round without kills,
# and after the run that follows each round with kills, every live file is
# a whole variant; no run says anything false; once one more run on each
# node has followed the rounds, nothing is left over. Every random choice
# comes from the test's seed (TAVIKO_TEST_SEED replays it).
shared_kill_rounds() {
  local runs=$1
  write_config "$SHARE_DIR/TAVIKO.CFG" WELCOME ANS 3 TXT 2 N/A 0 N/A 0 N/A 0
  local ext n
  for ext in ans txt; do
    for n in 1 2 3; do
      random_below 40000
      random_bytes $((40000 * n + RANDOM_PICK)) "welcome$n.$ext" >"$SHARE_DIR/welcome$n.$ext"
    done
  done
  cp "$SHARE_DIR/welcome1.ans" "$SHARE_DIR/welcome.ans"
  cp "$SHARE_DIR/welcome1.txt" "$SHARE_DIR/welcome.txt"
  local started=0 round=0 killed_runs=0 lost=0 false_count=0 lines=0
  local -a pids tags
  while [ "$started" -lt "$runs" ]; do
    round=$((round + 1))
    local together i kills=0
    random_below 3
    together=$((RANDOM_PICK + 2))
    pids=()
    tags=()
    for ((i = 0; i < together; i++)); do
      random_below ${#NODE_DIRS[@]}
      node_start $((RANDOM_PICK + 1)) "$round-$i"
      pids+=("$NODE_PID")
      tags+=("$round-$i")
      started=$((started + 1))
    done
    for ((i = 0; i < together; i++)); do
      random_below 3
      if [ "$RANDOM_PICK" -eq 0 ]; then
        random_below 400
        sleep "0.$(printf '%03d' "$RANDOM_PICK")"
        node_kill "${pids[$i]}"
        kills=$((kills + 1))
        tags[$i]=killed
      fi
    done
    if ! wait_runs 60 "${pids[@]}"; then
      fail "round $round: a run hangs in the file system"
      return
    fi
    killed_runs=$((killed_runs + kills))
    for ((i = 0; i < together; i++)); do
      [ "${tags[$i]}" = killed ] && continue
      local said
      said=$(false_lines "${tags[$i]}")
      if [ -n "$said" ]; then
        false_count=$((false_count + $(printf '%s\n' "$said" | wc -l)))
        printf 'round %s: %s\n' "$round" "$said" >&2
      fi
      lines=$((lines + $(grep -vc 'locks' "$WORK/run-${tags[$i]}.err" || true)))
      grep -h 'cannot be put back' "$WORK/run-${tags[$i]}.err" | sed "s/^/round $round, kept for now: /" || true
    done
    if [ "$kills" -gt 0 ]; then
      # The next run fills the names a kill left empty, once what the
      # killed runs had asked of the file system has landed (a FUSE daemon
      # finishes a request whose caller is gone).
      sleep 1
      node_start 1 "$round-settle"
      if ! wait_runs 60 "$NODE_PID"; then
        fail "round $round: the run after the kills hangs in the file system"
        return
      fi
      local said
      said=$(false_lines "$round-settle")
      [ -n "$said" ] && { false_count=$((false_count + 1)); printf 'round %s: %s\n' "$round" "$said" >&2; }
    fi
    for spec in ans:3 txt:2; do
      # The checking mount is a client too: GlusterFS's own metadata cache
      # (a second by default) can show it the old file's size, or a handle
      # of the file replaced, just after the last run. What the server holds
      # is what a look after that time shows; a file torn there stays torn.
      if ! whole_live "${spec%:*}" "${spec#*:}"; then
        sleep 2
        whole_live "${spec%:*}" "${spec#*:}" &&
          echo "round $round: WELCOME.${spec%:*} looked torn to the checking mount, then whole" >&2
      fi
      whole_live "${spec%:*}" "${spec#*:}" || {
        lost=$((lost + 1))
        local state="torn ($(stat -c %s "$SHARE_DIR/welcome.${spec%:*}" 2>/dev/null) bytes, the variants $(
          stat -c %s "$SHARE_DIR"/welcome[0-9]."${spec%:*}" | xargs); a second later: $(
          sleep 1; whole_live "${spec%:*}" "${spec#*:}" && echo whole || echo still torn))"
        [ -e "$SHARE_DIR/welcome.${spec%:*}" ] || state=missing
        echo "round $round ($kills killed): WELCOME.${spec%:*} $state;" \
          "beside it: $(cd "$SHARE_DIR" && ls -A | grep '^\.taviko' | xargs)" >&2
        cat "$WORK"/run-"$round"-*.err >&2 2>/dev/null || true
      }
    done
  done
  # What a killed copy left can land after the run that followed it has
  # looked: one more run on each node, a moment apart, clears it.
  local left node
  left=$(cd "$SHARE_DIR" && ls -A | grep '^\.taviko' | xargs || true)
  [ -n "$left" ] && echo "left over after the rounds (the next runs clear it): $left"
  for node in 1 2; do
    sleep 1
    node_run "$node" || fail "the run on node $node after the rounds did not end with status 0"
  done
  echo "$started runs in $round rounds, $killed_runs killed, $lines lines on standard error"
  check_eq "live files lost or torn" 0 "$lost"
  check_eq "false lines" 0 "$false_count"
  check_eq "left over" "" "$(cd "$SHARE_DIR" && ls -A | grep '^\.taviko' | xargs)"
}
