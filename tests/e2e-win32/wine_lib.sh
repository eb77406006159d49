# Shared by the end-to-end tests of taviko.exe under wine: sources the
# helpers of the POSIX tests and prepares wine. $WINE is wine, $TAVIKO the
# Windows executable (from CTest's environment). Uses $WINEPREFIX when set,
# else a scratch prefix of its own.
TAVIKO_COMMAND=${TAVIKO_COMMAND:-none}
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"
: "${WINE:?the path of wine}"

export WINEDEBUG=-all
own_prefix=
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX="$WORK/wine"
  own_prefix=1
fi
wine_cleanup() {
  if [ -n "$own_prefix" ]; then timeout 20 wineserver -k >/dev/null 2>&1 || true; fi
  cleanup
}
trap wine_cleanup EXIT
if [ -n "$own_prefix" ]; then
  timeout 300 "$WINE" wineboot -i </dev/null >/dev/null 2>&1 || true
fi
# The wine server started here writes nowhere: one started by a run would
# keep that run's standard output and error.
timeout 20 wineserver -p 60 </dev/null >/dev/null 2>&1 || true

# windows_path HOST_PATH: the Windows form of HOST_PATH as wine gives it
# ("Z:\tmp\..."), or drive Z: and backslashes when winepath says nothing.
windows_path() {
  local path
  path=$("$WINE" winepath -w "$1" 2>/dev/null | tr -d '\r') || true
  [ -n "$path" ] || path="Z:${1//\//\\}"
  printf '%s\n' "$path"
}
