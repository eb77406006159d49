# Shared by the end-to-end tests of taviko.exe under wine: sources the
# helpers of the POSIX tests and prepares wine. $WINE is wine, $TAVIKO the
# Windows executable (from CTest's environment). Uses $WINEPREFIX when set,
# else a scratch prefix of its own.
TAVIKO_COMMAND=${TAVIKO_COMMAND:-none}
# Wine runs as an administrator, and shows /tmp to it as a directory where
# Everyone may add and delete names (it knows no sticky bit): an elevated
# run acts in nothing below it. The scratch directories go into the first
# directory of root's that others may not write, with a path of 8.3 names
# (the DOS view of a run sees it as itself).
for TAVIKO_E2E_TMP in /run /root; do
  [ -d "$TAVIKO_E2E_TMP" ] && [ -w "$TAVIKO_E2E_TMP" ] &&
    [ -z "$(find "$TAVIKO_E2E_TMP" -maxdepth 0 -perm /022)" ] && break
done
export TAVIKO_E2E_TMP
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
