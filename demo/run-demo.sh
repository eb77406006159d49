#!/usr/bin/env bash
# Rotates a scratch copy of demo/files with taviko-command as the command
# interpreter, so the repository itself never changes. Runs taviko twice (a
# third time if the clock happened to give the same picks) and shows which
# variant each live file holds after each run.
#
#   demo/run-demo.sh [BUILD_DIR]     (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
for program in taviko taviko-command; do
  if [ ! -x "$build/$program" ]; then
    echo "run-demo: $build/$program not found; build first" >&2
    exit 1
  fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -R "$here/files/." "$scratch/"
cd "$scratch"
export COMSPEC="$build/taviko-command"

# picks: for every live file, the number of the variant whose bytes it now
# holds ("ans 2  txt 1 ...").
picks() {
  local live variant found
  for live in welcome.*; do
    found="-"
    for variant in welcome[0-9]*."${live##*.}"; do
      if cmp -s "$live" "$variant"; then
        found=${variant#welcome}
        found=${found%%.*}
      fi
    done
    printf '%s %s  ' "${live##*.}" "$found"
  done
}

# Each run clears the screen, so the picks are listed after the last one.
before=$(picks)
summary=()
previous=""
for run in 1 2 3; do
  "$build/taviko"
  current=$(picks)
  summary+=("== after run $run:    $current")
  if [ "$run" -ge 2 ] && [ "$current" != "$previous" ]; then break; fi
  [ "$run" -ge 2 ] && summary+=("   (the same picks by chance; once more)")
  previous=$current
  sleep 1.3
done
echo "== live files before: $before"
printf '%s\n' "${summary[@]}"

if command -v iconv >/dev/null; then
  echo "== the live welcome.ans now:"
  iconv -f CP437 -t UTF-8 welcome.ans | sed 's/\x1b\[2J\x1b\[H//'
fi
