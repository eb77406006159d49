#!/usr/bin/env bash
# Rotates a scratch copy of the demo twice, with taviko-command as the
# command interpreter, so the repository itself never changes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -R "$here/files/." "$scratch/"
cd "$scratch"
export COMSPEC="$build/taviko-command"
for run in 1 2; do
  "$build/taviko"
  echo "== run $run: live files in $scratch"
  ls -l
  sleep 1
done
