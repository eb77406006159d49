#!/usr/bin/env bash
# scripts/ensure-packages: reads a package list (comments, blank lines,
# blanks around names), is silent when everything is installed, and
# otherwise names the missing packages and stops with status 1 when it may
# not install them (not root, or no apt-get).
source "$(dirname "$0")/lib.sh"

# A copy in the scratch directory, which an ordinary user can reach
# wherever the sources are.
chmod 755 "$WORK"
script="$WORK/ensure-packages"
cp "$TAVIKO_SOURCE_DIR/scripts/ensure-packages" "$script"
chmod 755 "$script"

printf '# a comment\n\n  bash   # an installed package\ncoreutils\r\n' >"$WORK/present"
printf 'bash\ntaviko-no-such-package # missing\n\ncoreutils\ntaviko-nor-this-one\n' >"$WORK/missing"
chmod 644 "$WORK/present" "$WORK/missing"

# as_user COMMAND...: runs COMMAND as an ordinary user (nobody when this
# test runs as root).
as_user() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
  else
    "$@"
  fi
}

status=0
output=$(as_user "$script" "$WORK/present" 2>&1) || status=$?
check_eq "all installed: status" 0 "$status"
check_eq "all installed: output" "" "$output"

status=0
output=$(as_user "$script" "$WORK/missing" 2>&1 </dev/null) || status=$?
check_eq "missing, not root: status" 1 "$status"
if [[ "$output" == *"missing: taviko-no-such-package taviko-nor-this-one"* &&
  "$output" == *"apt-get install taviko-no-such-package taviko-nor-this-one"* ]]; then
  pass
else
  fail "missing, not root: output [$output]"
fi

# Root without apt-get (a PATH of the other tools only) names them too.
if [ "$(id -u)" -eq 0 ]; then
  mkdir "$WORK/bin"
  for tool in sh sed tr dirname id dpkg-query; do ln -s "$(command -v "$tool")" "$WORK/bin/$tool"; done
  status=0
  output=$(PATH="$WORK/bin" "$script" "$WORK/missing" 2>&1 </dev/null) || status=$?
  check_eq "missing, no apt-get: status" 1 "$status"
  if [[ "$output" == *"missing: taviko-no-such-package taviko-nor-this-one"* &&
    "$output" == *"no apt-get"* ]]; then
    pass
  else
    fail "missing, no apt-get: output [$output]"
  fi
fi

status=0
output=$("$script" "$WORK/nonexistent" 2>&1) || status=$?
check_eq "unreadable list: status" 1 "$status"
if [[ "$output" == *"cannot read the package list"* ]]; then pass; else fail "unreadable list: [$output]"; fi

# The project's own lists hold package names only.
for list in "$TAVIKO_SOURCE_DIR"/.ci/packages*; do
  bad=$(sed -e 's/#.*//' "$list" | tr -s ' \t' '\n\n' | grep -v '^$' | grep -v '^[a-z0-9][a-z0-9.+-]*$' || true)
  check_eq "$(basename "$list"): names" "" "$bad"
done

finish
